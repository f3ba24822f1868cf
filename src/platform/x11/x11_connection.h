// Owners for the X11 grabbers: a display connection, and a trap that turns X
// protocol errors on that connection into values instead of ending the
// process (Xlib's default). Only src/platform/x11/*.cpp use this header; it
// names no Xlib type beyond the opaque display.
#pragma once

#include <memory>
#include <string>

struct _XDisplay;
struct _XImage;

namespace kv::x11 {

class Connection {
public:
    // Opens the display (empty name: $DISPLAY); none when it cannot.
    static std::shared_ptr<Connection> open(const std::string& name);
    ~Connection(); // closes the display

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    _XDisplay* display() const { return m_display; }

private:
    explicit Connection(_XDisplay* display)
        : m_display(display)
    {
    }
    _XDisplay* m_display;
};

// Frees an XImage and the pixels Xlib allocated for it.
struct ImageDeleter {
    void operator()(_XImage* image) const;
};
using ImagePtr = std::unique_ptr<_XImage, ImageDeleter>;

// While a trap lives, protocol errors on its display are recorded in it. Make
// one around a request and call sync() (or check after a round trip) before
// reading the error. One trap per display at a time.
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* display);
    ~ErrorTrap();

    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far.
    void sync();
    // The last request sent was answered (a reply or its error has come
    // back): every error of earlier requests has arrived too, so the trap
    // ends without another round trip. No request may follow before it ends.
    void answered() { m_answered = true; }
    // The first error code since the trap was made, 0 for none.
    int errorCode() const;
    // Its name as Xlib spells it ("BadMatch"), or empty.
    std::string errorName() const;

private:
    _XDisplay* m_display;
    bool m_answered = false;
};

} // namespace kv::x11
