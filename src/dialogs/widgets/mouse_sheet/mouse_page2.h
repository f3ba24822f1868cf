// A further page of the "Mouse" sheet, built but never added to it: three
// check boxes, three texts, a black picture frame and a list, all without
// behaviour. Its texts are the placeholders of its layout. GUI thread only.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;

namespace kv {

class glimpser;

class CMousePage2 : public QWidget {
    Q_OBJECT
public:
    // document may be null; the page keeps it (not owned) and uses nothing of it.
    explicit CMousePage2(glimpser* document, QWidget* parent = nullptr);

    glimpser* document() const { return m_document; }

private:
    glimpser* m_document;
    QCheckBox* m_checks[3] = {};
    QLabel* m_picture = nullptr;
    QListWidget* m_list = nullptr;
};

} // namespace kv
