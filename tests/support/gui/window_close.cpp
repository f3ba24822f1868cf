/*
 * Opens its own short connection to the X server, sends the window a close request as a client
 * message, and drops the connection on return.
 */
#include "support/gui/window_close.h"

#include <X11/Xlib.h>

#include <memory>

namespace kvtest::xdo {

bool requestClose(const std::string& display, WindowId window)
{
    const std::unique_ptr<Display, int (*)(Display*)> x(XOpenDisplay(display.c_str()), &XCloseDisplay);
    if (!x)
        return false;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const bool sent = XSendEvent(x.get(), window, False, NoEventMask, &event) != 0;
    // Waits until the server has processed the request before the connection closes.
    XSync(x.get(), False);
    return sent;
}

} // namespace kvtest::xdo
