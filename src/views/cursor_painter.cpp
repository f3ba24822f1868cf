/*
 * Places the recorded pointer between two samples and draws it onto a composed view picture. Draw
 * works in a fixed order: put back the pixels under the last pointer, choose the picture, work out
 * its client rectangle, save the pixels there, then draw. Saving before the old pixels are back
 * would store the old pointer as background. The saved rectangle and its flag carry over from one
 * call to the next, and only at zoom 100 are they used.
 */
#include "views/cursor_painter.h"

#include "core/document/glimpser.h"
#include "platform/dib.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

enum class Op { And, Xor, Alpha };

// Draws source area (picture rows counted from the top) stretched onto dest
// (nearest pixel), clipped to the target and to bounds.
void drawScaled(
    QImage& target, const Rect& dest, const Rect& bounds, const Dib& source, const Rect& area, Op op)
{
    // Returning here also keeps the divisions by dest's height and width below from dividing by
    // zero.
    if (dest.isEmpty() || area.isEmpty())
        return;
    const Rect clip
        = dest.intersected(bounds).intersected(Rect::fromSize(0, 0, target.width(), target.height()));
    for (int y = clip.top; y < clip.bottom; ++y) {
        // Measured from dest.top, not from the clip, so a pointer cut off at an edge keeps its
        // scale and alignment. With 32 source rows on 16 target rows, target row 5 takes source
        // row 5 * 32 / 16 = 10, counted from area.top. The product is 64-bit so that it cannot
        // overflow.
        const int sy = area.top + int(int64_t(y - dest.top) * area.height() / dest.height());
        if (sy < 0 || sy >= source.height())
            continue;
        auto* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = clip.left; x < clip.right; ++x) {
            const int sx = area.left + int(int64_t(x - dest.left) * area.width() / dest.width());
            if (sx < 0 || sx >= source.width())
                continue;
            const uint32_t s = source.pixel(sx, sy);
            QRgb& d = row[x];
            switch (op) {
            case Op::And:
                d = 0xFF000000u | (d & s & 0xFFFFFF);
                break;
            case Op::Xor:
                d = 0xFF000000u | ((d ^ s) & 0xFFFFFF);
                break;
            case Op::Alpha: {
                // Premultiplied source over an opaque destination.
                const uint32_t a = source.bitCount() == 32 ? (s >> 24) : 255;
                // One channel, put back at its own bit position. With a = 128, source 100 and
                // destination 200 the result is 100 + 200 * 127 / 255 = 199. The limit of 255
                // keeps a source brighter than its alpha allows from spilling into the next
                // channel.
                auto ch = [&](int shift) {
                    const uint32_t sc = (s >> shift) & 0xFF;
                    const uint32_t dc = (d >> shift) & 0xFF;
                    return std::min<uint32_t>(255, sc + dc * (255 - a) / 255) << shift;
                };
                d = 0xFF000000u | ch(16) | ch(8) | ch(0);
                break;
            }
            }
        }
    }
}

Rect scaledRect(Point pictureCorner, Size size, const ViewTransform& t)
{
    const Point s = t.PictureShift();
    return Rect::fromSize(ScaleByZoom(pictureCorner.x, t.zoom) + ViewTransform::kMargin - s.x,
        ScaleByZoom(pictureCorner.y, t.zoom) + ViewTransform::kMargin - s.y, ScaleByZoom(size.cx, t.zoom),
        ScaleByZoom(size.cy, t.zoom));
}

} // namespace

// t counts from the movie start while the sample times are absolute, so a's time is made relative
// first. With start 1000, samples at 1200 and 1300 and t = 250, f is (250 - 200) / 100 = 0.5; x
// from 10 to 21 gives 15.5, cut to 15. Both end points count as direct.
PointerPlace InterpolatedPointer(const mouse_item& a, const mouse_item& b, uint32_t t, uint32_t start)
{
    const double span = double(int64_t(b.time) - int64_t(a.time));
    // Two samples at the same time: the later one stands.
    const double f = span > 0 ? (double(t) - (double(a.time) - double(start))) / span : 1.0;
    if (f < 0)
        return { a.x, a.y, false };
    if (f > 1)
        return { b.x, b.y, false };
    return { int(std::trunc(a.x + f * (b.x - a.x))), int(std::trunc(a.y + f * (b.y - a.y))), true };
}

std::vector<Rect> CursorPainter::Draw(QImage& target, const glimpser& document, const mouse_item& sample,
    int x, int y, const ViewTransform& transform, bool direct)
{
    std::vector<Rect> changed;
    const bool at100 = transform.zoom == 100;
    if (direct && at100 && m_saved) {
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(m_savedRect.left, m_savedRect.top), m_saveUnder,
            QRect(0, 0, m_savedRect.width(), m_savedRect.height()));
        changed.push_back(m_savedRect);
        // Cleared at once: if no picture is found below, the next call must not put the same
        // pixels back again.
        m_saved = false;
    }

    const bool shadow = (document.record_flags & 1) != 0;
    const Dib* picture = nullptr;
    Point hotspot;
    enum class Kind { Style, Replacement, Invert, Shape } kind = Kind::Shape;
    // A cursor number beyond the table gives no item; then only the document's pointer style can
    // still be drawn.
    const cursor_item* item
        = sample.cursor < document.track.cursor_count ? &document.track.cursors[sample.cursor] : nullptr;
    if (document.cursor_style != 0 && document.cursor_style_bitmap) {
        picture = document.cursor_style_bitmap.get();
        hotspot = kStyleHotspot;
        kind = Kind::Style;
    } else if (item && item->replacement) {
        picture = item->replacement.get();
        hotspot = { item->replacement_hotspot_x, item->replacement_hotspot_y };
        kind = Kind::Replacement;
    } else if (item && item->bitmap) {
        picture = item->bitmap.get();
        hotspot = { item->hotspot_x, item->hotspot_y };
        kind = item->ibeam ? Kind::Invert : Kind::Shape;
    }
    if (!picture)
        return changed;

    const int w = picture->width();
    // Recorded shapes stack two masks, so a 32 x 64 bitmap is a 32 x 32 pointer with the AND mask
    // in rows 0 to 31 and the XOR mask in rows 32 to 63.
    const int h = (kind == Kind::Invert || kind == Kind::Shape) ? picture->height() / 2 : picture->height();
    // From screen pixels to picture pixels: with x = 500, a hotspot 5 pixels in and a capture area
    // starting at 100, the left edge is at 395.
    const Point corner { x - hotspot.x - document.capture_rect.left,
        y - hotspot.y - document.capture_rect.top };
    const Size size { w, kind == Kind::Style ? w : h };
    const Rect dest = scaledRect(corner, size, transform);
    // The pointer shows only over the movie, as in the exported movies; a
    // track recorded beyond a cropped movie's edge stays inside it.
    const Rect movie = transform.MovieOnClient();

    if (at100) {
        // The farthest shadow pass lies 3 pixels right and down at zoom 100; without this room its
        // edge would stay behind when the pointer moves.
        const int extra = shadow ? 3 : 0;
        // A pointer picture larger than the usual save-under gets a larger
        // one, so that moving it never leaves a part behind.
        const Rect save = Rect::fromSize(dest.left, dest.top, w + extra, size.cy + extra);
        if (m_saveUnder.isNull() || m_saveUnder.width() < save.width()
            || m_saveUnder.height() < save.height())
            m_saveUnder = QImage(std::max(kSaveUnderSide, save.width()),
                std::max(kSaveUnderSide, save.height()), target.format());
        QPainter p(&m_saveUnder);
        // Source mode copies the pixels as they are, without blending them with what an earlier
        // pointer left in the buffer.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), target, QRect(save.left, save.top, save.width(), save.height()));
        m_savedRect = save;
        m_saved = true;
    }

    switch (kind) {
    case Kind::Style:
        drawScaled(target, dest, movie, *picture, Rect::fromSize(0, 0, w, std::min(w, picture->height())),
            Op::Alpha);
        break;
    case Kind::Replacement:
        drawScaled(target, dest, movie, *picture, Rect::fromSize(0, 0, w, h), Op::Alpha);
        break;
    case Kind::Invert:
        drawScaled(target, dest, movie, *picture, Rect::fromSize(0, h, w, h), Op::Xor);
        break;
    case Kind::Shape:
        if (shadow && item->bitmap32) {
            const Dib& s = *item->bitmap32;
            // The shadow is laid down from the farthest offset to the nearest, and before the
            // pointer itself, which must end up on top.
            for (int d = 3; d >= 1; --d) {
                const Rect sd
                    = dest.translated(ScaleByZoom(d, transform.zoom), ScaleByZoom(d, transform.zoom));
                drawScaled(target, sd, movie, s,
                    Rect::fromSize(0, 0, std::min(w, s.width()), std::min(h, s.height())), Op::Alpha);
            }
        }
        // The AND pass must come first: it clears the pixels that the XOR pass then colours. AND
        // white with XOR black leaves the picture alone, AND black with XOR white gives white, and
        // white in both inverts.
        drawScaled(target, dest, movie, *picture, Rect::fromSize(0, 0, w, h), Op::And);
        drawScaled(target, dest, movie, *picture, Rect::fromSize(0, h, w, h), Op::Xor);
        break;
    }
    changed.push_back(shadow ? Rect { dest.left, dest.top, dest.right + 3, dest.bottom + 3 } : dest);
    return changed;
}

} // namespace kv
