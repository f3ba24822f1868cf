// What both X11 grabbers share: their own display connection, the screen
// format read when they were opened, and the copy of image rows into a
// caller's buffer. Names no Xlib type.
#pragma once

#include "platform/grabber.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_damage_watch.h"

#include <memory>
#include <string>

namespace kv::x11 {

class GrabberBase : public ScreenGrabber {
public:
    // Watches the screen's damage when the server reports it.
    GrabberBase(std::shared_ptr<Connection> connection, ScreenFormat format);
    ~GrabberBase() override;

    const ScreenFormat& format() const override { return m_format; }
    Rect drawnSince(const Rect& area) override;

protected:
    std::shared_ptr<Connection> m_connection;
    ScreenFormat m_format;

private:
    std::unique_ptr<DamageWatch> m_damage; // none: every area may have changed
    bool m_asked = false;
};

// Opens the display (empty name: $DISPLAY) and reads its screen format;
// false with a reason when either fails.
bool openScreen(const std::string& displayName, std::shared_ptr<Connection>& connection, ScreenFormat& format,
    std::string& error);

// Copies `rows` rows of `width` pixels from image data (rows bytesPerLine
// apart) to out, starting at out's image row firstRow.
void copyImageRows(const char* data, int bytesPerLine, int width, int rows, PixelBuffer& out, int firstRow);

} // namespace kv::x11
