// CFrameLabelDlg: the name of a frame label ("Frame Label", one edit). An
// empty name becomes the first free "Label%d" of the document. GUI thread.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

namespace kv {

class glimpser;

class CFrameLabelDlg : public QDialog {
    Q_OBJECT
public:
    // The document (not owned; may be null) names the labels already taken.
    explicit CFrameLabelDlg(const glimpser* document, QWidget* parent = nullptr);

    // Before exec: the name to show (empty: a default name is proposed).
    void SetName(const std::string& name);
    // After OK: the name, never empty.
    std::string GetName() const { return m_name; }

    void accept() override;

private:
    const glimpser* m_document;
    std::string m_name;
    QLineEdit* m_edit;
};

} // namespace kv
