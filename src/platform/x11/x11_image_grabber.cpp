// The "GDI" grabber: one XGetImage of the root window per grab. Its buffers
// are bottom-up, like the DIB sections this grabber's role was built around.
#include "platform/x11/x11_grabber_base.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace kv {

namespace {

class X11ImageGrabber : public x11::GrabberBase {
public:
    using GrabberBase::GrabberBase;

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
            x11::copyImageRows(image->data, image->bytes_per_line, area.width(), rows, out, top);
        }
        return {};
    }
};

} // namespace

GrabberOpenResult openX11ImageGrabber(const std::string& displayName)
{
    std::shared_ptr<x11::Connection> connection;
    ScreenFormat format;
    std::string error;
    if (!x11::openScreen(displayName, connection, format, error))
        return { nullptr, error };
    return { std::make_unique<X11ImageGrabber>(std::move(connection), std::move(format)), {} };
}

} // namespace kv
