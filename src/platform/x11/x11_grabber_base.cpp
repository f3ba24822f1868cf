#include "platform/x11/x11_grabber_base.h"

#include "platform/x11/x11_screen_format.h"

#include <cstring>

namespace kv::x11 {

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
