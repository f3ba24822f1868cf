// The main frame: the program's top-level window with its menus, toolbars,
// status bar, workspace and tray icon. Lives on the GUI thread.
#pragma once

#include <QMainWindow>

#include <string>

#include "platform/message_bus.h"

namespace kv {

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // The id under which the frame receives window messages (WM_KV_*).
    WindowId windowId() const { return m_windowId; }

    // The program's message box, captioned with the product name; the text
    // is translated. Returns IDOK, IDYES or IDNO. GUI thread only.
    int ShowMainMessageBox(const std::string& text, unsigned style);

private:
    void OnMessage(const Message& message);

    WindowId m_windowId = 0;
};

} // namespace kv
