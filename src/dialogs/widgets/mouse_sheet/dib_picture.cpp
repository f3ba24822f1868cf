/*
 * Copies a Dib pixel by pixel into a new QImage of the same size, which shares no memory with its
 * source.
 */
#include "dialogs/widgets/mouse_sheet/dib_picture.h"

namespace kv {

QImage QImageOfDib32(const Dib& picture)
{
    QImage image(picture.width(), picture.height(), QImage::Format_ARGB32);
    for (int32_t y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < picture.width(); ++x)
            row[x] = picture.pixel(x, y);
    }
    return image;
}

} // namespace kv
