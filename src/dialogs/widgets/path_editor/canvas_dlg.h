// CCanvasDlg: the vector path editor's dialog: the canvas window under two
// mode buttons, "Edit" (select, drag and reshape paths) and "Draw" (draw a
// new path). The paths live as long as the dialog; nothing is saved.
// GUI thread only.
#pragma once

#include <QDialog>

class QPushButton;

namespace kv {

class CCanvasWnd;

class CCanvasDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCanvasDlg(QWidget* parent);

    CCanvasWnd* canvas() const { return m_canvas; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* drawButton() const { return m_draw; }

private:
    CCanvasWnd* m_canvas = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_draw = nullptr;
};

// Opens the path editor modally over the parent.
void RunPathEditor(QWidget* parent);

} // namespace kv
