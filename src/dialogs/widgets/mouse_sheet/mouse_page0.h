// The "Pointers" page of the mouse sheet: the project's recorded pointer
// shapes on the left, the pointer library on the right, and a preview of
// the chosen library picture whose hotspot a click sets. A thin page over
// PointerPageModel.
#pragma once

#include "dialogs/mouse_sheet/pointer_page_model.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace kv {

class PointerPreview;

class CMousePage0 : public QWidget {
    Q_OBJECT
public:
    CMousePage0(glimpser* document, MouseArrow& library, QWidget* parent = nullptr);
    PointerPageModel& model() { return m_model; }

    // For tests and the sheet: the library row of name, -1 when none.
    int libraryRowOf(const std::string& name) const;

private:
    void fillCursorRows();
    void fillLibraryRows();
    void updateButtons();
    void browse();

    PointerPageModel m_model;
    MouseArrow& m_library;
    glimpser* m_document;
    QListWidget* m_cursors = nullptr;
    QListWidget* m_libraryList = nullptr;
    PointerPreview* m_preview = nullptr;
    QPushButton* m_replace = nullptr;
    QPushButton* m_resume = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace kv
