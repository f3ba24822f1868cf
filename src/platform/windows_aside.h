// WindowsAside: a program's own top-level windows taken off the screen for a
// moment, so that a picture of the screen shows what lies under them, and
// put back. The toolkit is not told: for it the windows stay shown (a modal
// dialog's loop goes on), and they come back as they were. On X11 each
// window is withdrawn as a program withdraws it (unmapped, and the window
// manager told), and is off the screen once its frame (the manager's, or
// the window itself where none framed it) is unmapped or gone and, where the
// server keeps no picture of covered windows (no compositing manager), once
// what the frame showed has been drawn anew, by the server or by the
// programs it told to. Screen windows as ScreenWindows names them. One
// connection of its own; use an instance on one thread at a time.
#pragma once

#include "platform/screen_windows.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

class WindowsAside {
public:
    // Withdraws `windows` (shown top-level windows of this program); null
    // when the display (empty: $DISPLAY) cannot be opened.
    static std::unique_ptr<WindowsAside> open(
        const std::vector<ScreenWindowId>& windows, const std::string& display = {});
    // Puts the windows back unless Restore did.
    ~WindowsAside();
    WindowsAside(const WindowsAside&) = delete;
    WindowsAside& operator=(const WindowsAside&) = delete;

    // A descriptor that turns readable when the server tells something:
    // time to ask Gone() again.
    int fd() const;
    // Reads what the server told; true once no window taken aside is on
    // the screen.
    bool Gone();
    // Maps the windows again, with the window manager's states they had
    // (modal, above the others...). Once.
    void Restore();

    struct Impl;

private:
    explicit WindowsAside(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace kv
