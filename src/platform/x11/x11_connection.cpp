#include "platform/x11/x11_connection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <map>
#include <mutex>

namespace kv::x11 {

std::shared_ptr<Connection> Connection::open(const std::string& name)
{
    Display* d = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!d)
        return nullptr;
    return std::shared_ptr<Connection>(new Connection(d));
}

Connection::~Connection()
{
    XCloseDisplay(m_display);
}

void ImageDeleter::operator()(XImage* image) const
{
    XDestroyImage(image);
}

namespace {

// Xlib has one error handler per process. Ours records errors of trapped
// displays and hands every other error to the handler it replaced.
std::mutex g_trapMutex;
std::map<Display*, int> g_trapped; // display -> first error code
XErrorHandler g_previous = nullptr;

int recordError(Display* display, XErrorEvent* event)
{
    XErrorHandler previous;
    {
        std::lock_guard lock(g_trapMutex);
        auto it = g_trapped.find(display);
        if (it != g_trapped.end()) {
            if (it->second == 0)
                it->second = event->error_code;
            return 0;
        }
        previous = g_previous;
    }
    return previous ? previous(display, event) : 0;
}

} // namespace

ErrorTrap::ErrorTrap(Display* display)
    : m_display(display)
{
    std::lock_guard lock(g_trapMutex);
    g_trapped[display] = 0;
    // Someone may have installed a handler of their own since; put ours back
    // in front of it.
    XErrorHandler previous = XSetErrorHandler(recordError);
    if (previous != recordError)
        g_previous = previous;
}

ErrorTrap::~ErrorTrap()
{
    // Errors of our requests must not reach the next handler.
    if (!m_answered)
        XSync(m_display, False);
    std::lock_guard lock(g_trapMutex);
    g_trapped.erase(m_display);
}

void ErrorTrap::sync()
{
    XSync(m_display, False);
}

int ErrorTrap::errorCode() const
{
    std::lock_guard lock(g_trapMutex);
    auto it = g_trapped.find(m_display);
    return it == g_trapped.end() ? 0 : it->second;
}

std::string ErrorTrap::errorName() const
{
    const int code = errorCode();
    if (code == 0)
        return {};
    char text[128] = {};
    XGetErrorText(m_display, code, text, sizeof text);
    return text;
}

} // namespace kv::x11
