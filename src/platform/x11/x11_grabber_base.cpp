/*
 * Gives the X11 grabbers their setup and row copy, and answers what was drawn since the last
 * question, with the whole area as the answer to the first one or when there is no damage watch.
 */
#include "platform/x11/x11_grabber_base.h"

#include "platform/x11/x11_screen_format.h"

#include <cstring>

namespace kv::x11 {

// The watch gets the member, since the parameter is already moved from; this relies on
// m_connection being declared before m_damage.
GrabberBase::GrabberBase(std::shared_ptr<Connection> connection, ScreenFormat format)
    : m_connection(std::move(connection))
    , m_format(std::move(format))
    , m_damage(DamageWatch::open(m_connection))
{
}

GrabberBase::~GrabberBase() = default;

Rect GrabberBase::drawnSince(const Rect& area)
{
    if (!m_damage)
        return area;
    // The first answer also starts the watch afresh: what was drawn before
    // the caller's first grab does not count.
    const Rect drawn = m_damage->takeDamage(area);
    const bool first = !m_asked;
    m_asked = true;
    return first ? area : drawn;
}

bool openScreen(const std::string& displayName, std::shared_ptr<Connection>& connection, ScreenFormat& format,
    std::string& error)
{
    connection = Connection::open(displayName);
    if (!connection) {
        error = "cannot open the X display";
        return false;
    }
    return readScreenFormat(connection->display(), format, error);
}

void copyImageRows(const char* data, int bytesPerLine, int width, int rows, PixelBuffer& out, int firstRow)
{
    const size_t rowBytes = size_t(width) * size_t(out.bytesPerPixel());
    for (int y = 0; y < rows; ++y)
        std::memcpy(out.scanLine(firstRow + y), data + size_t(y) * size_t(bytesPerLine), rowBytes);
}

} // namespace kv::x11
