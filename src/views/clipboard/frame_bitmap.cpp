/*
 * Builds the picture in layers: the screen image is copied into a 24-bit Dib, the composer draws
 * the objects on that, and the result becomes a QImage on which the pointer is drawn last, above
 * the objects. DibOfImage and ImageOfDib24 are the two directions of the conversion. Saving goes
 * through DibOfImage again and then packs the bitmap for the file.
 */
#include "views/clipboard/frame_bitmap.h"

#include "core/document/glimpser.h"
#include "core/imaging/bmp_file.h"
#include "core/imaging/packed_dib.h"
#include "platform/dib.h"
#include "views/cursor_painter.h"
#include "views/view_composer.h"
#include "views/view_core.h"

namespace kv {

namespace {

// The Dib stores each pixel as blue, green, red; qRgb puts them in order and sets the alpha to
// opaque.
QImage ImageOfDib24(const Dib& dib)
{
    QImage image(dib.width(), dib.height(), QImage::Format_RGB32);
    for (int y = 0; y < dib.height(); ++y) {
        const uint8_t* in = dib.scanLine(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < dib.width(); ++x)
            out[x] = qRgb(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]);
    }
    return image;
}

} // namespace

std::unique_ptr<Dib> DibOfImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    // After this conversion each row can be read as QRgb values, whatever format the picture came
    // in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::unique_ptr<Dib> dib = Dib::create(rgb.width(), rgb.height(), 24);
    if (!dib)
        return nullptr;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uint8_t* out = dib->scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            out[x * 3] = uint8_t(qBlue(in[x]));
            out[x * 3 + 1] = uint8_t(qGreen(in[x]));
            out[x * 3 + 2] = uint8_t(qRed(in[x]));
        }
    }
    return dib;
}

QImage FrameBitmap(ViewCore& core)
{
    glimpser* doc = core.document();
    if (!doc || !core.IsReady())
        return {};
    std::unique_ptr<Dib> picture = DibOfImage(core.screen().image());
    if (!picture)
        return {};
    const int zoom = core.zoom();
    // Keep the drawing between the two SetZoom calls free of early returns, or the view would stay
    // at 100.
    core.SetZoom(100);
    ViewComposer composer;
    composer.DrawObjectsOnScreenImage(core, *picture);
    core.SetZoom(zoom);
    QImage image = ImageOfDib24(*picture);

    const mouse_item* sample = core.sample(core.currentSample());
    if (sample && core.scene == kSceneMovie && doc->track.visible && core.showCursor) {
        // Recorded point (capture left, capture top) at picture pixel (0, 0).
        ViewTransform at100;
        // Using the capture rectangle for both leaves no canvas border to shift the pointer, and
        // the scroll of one margin cancels the margin around the movie.
        at100.capture = doc->capture_rect;
        at100.movie = doc->capture_rect;
        at100.scroll = { ViewTransform::kMargin, ViewTransform::kMargin };
        CursorPainter pointer;
        pointer.Draw(image, *doc, *sample, sample->x, sample->y, at100, false);
    }
    return image;
}

bool SaveImageAsBitmapFile(const QImage& image, const std::filesystem::path& path)
{
    std::unique_ptr<Dib> dib = DibOfImage(image);
    if (!dib)
        return false;
    const std::optional<PackedDib> packed = dib_from_bitmap(*dib, 0, 24);
    return packed && dib_save_file(path, *packed);
}

} // namespace kv
