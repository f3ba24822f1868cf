// The "GDI" grabber: one XGetImage of the root window per grab. Its buffers
// are bottom-up, like the DIB sections this grabber's role was built around.
#include "platform/grabber.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_screen_format.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

class X11ImageGrabber : public ScreenGrabber {
public:
    X11ImageGrabber(std::shared_ptr<x11::Connection> connection, ScreenFormat format)
        : m_connection(std::move(connection))
        , m_format(std::move(format))
    {
    }

    const ScreenFormat& format() const override { return m_format; }
    RowOrder rowOrder() const override { return RowOrder::BottomUp; }

    std::unique_ptr<PixelBuffer> createBuffer(Size size) override
    {
        return std::make_unique<PixelBuffer>(size, m_format.bitsPerPixel, RowOrder::BottomUp);
    }

    GrabResult grab(const Rect& area, PixelBuffer& out) override
    {
        if (GrabResult r = checkRequest(area, out); !r)
            return r;
        GrabResult result;
        for (int attempt = 0; attempt < kGrabAttempts; ++attempt)
            if ((result = readStrips(area, out)))
                break;
        return result;
    }

private:
    // Replies of many megabytes are very slow to come through Xlib (a whole
    // 3840 x 2160 screen took a hundred times as long as the same pixels in
    // strips), so the area is read in strips of at most this many bytes.
    static constexpr size_t kStripBytes = 4 << 20;

    GrabResult readStrips(const Rect& area, PixelBuffer& out)
    {
        Display* d = m_connection->display();
        const size_t rowBytes = size_t(area.width()) * size_t(out.bytesPerPixel());
        const int stripRows = int(std::max<size_t>(1, kStripBytes / (rowBytes + 4)));
        for (int top = 0; top < area.height(); top += stripRows) {
            const int rows = std::min(stripRows, area.height() - top);
            x11::ErrorTrap trap(d);
            x11::ImagePtr image(XGetImage(d, DefaultRootWindow(d), area.left, area.top + top,
                unsigned(area.width()), unsigned(rows), AllPlanes, ZPixmap));
            if (!image)
                return GrabResult::failure(trap.errorName().empty() ? "XGetImage" : trap.errorName(),
                    "XGetImage of the screen failed");
            if (image->bits_per_pixel != m_format.bitsPerPixel || image->width < area.width()
                || image->height < rows)
                return GrabResult::failure("format", "the X server changed the screen's format");
            for (int y = 0; y < rows; ++y)
                std::memcpy(
                    out.scanLine(top + y), image->data + size_t(y) * size_t(image->bytes_per_line), rowBytes);
        }
        return {};
    }

    std::shared_ptr<x11::Connection> m_connection;
    ScreenFormat m_format;
};

} // namespace

GrabberOpenResult openX11ImageGrabber(const std::string& displayName)
{
    auto connection = x11::Connection::open(displayName);
    if (!connection)
        return { nullptr, "cannot open the X display" };
    ScreenFormat format;
    std::string error;
    if (!x11::readScreenFormat(connection->display(), format, error))
        return { nullptr, error };
    return { std::make_unique<X11ImageGrabber>(std::move(connection), std::move(format)), {} };
}

} // namespace kv
