// CSelectWnd: "Select an area", a dialog holding the selection tool alone.
// Window mode: OK closes only once a window was picked that still exists,
// and the dialog keeps it; area mode: the tool's area is kept as drawn. The
// program itself opens it nowhere yet. GUI thread only.
#pragma once

#include "platform/screen_windows.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace kv {

class CCaptureButton;

class CSelectWnd : public QDialog {
    Q_OBJECT
public:
    // toolMode: CCaptureButton::kWindowMode or kAreaMode.
    explicit CSelectWnd(int toolMode, QWidget* parent = nullptr);

    CCaptureButton* tool() const { return m_tool; }
    QLabel* instruction() const { return m_instruction; }
    QPushButton* okButton() const { return m_ok; }
    // The window picked last (0 before any); the area as drawn (x1, y1, x2, y2).
    ScreenWindowId pickedWindow() const { return m_picked; }
    std::array<int, 4> area() const;

    void accept() override;

private:
    CCaptureButton* m_tool = nullptr;
    QLabel* m_instruction = nullptr;
    QPushButton* m_ok = nullptr;
    ScreenWindowId m_picked = 0;
};

} // namespace kv
