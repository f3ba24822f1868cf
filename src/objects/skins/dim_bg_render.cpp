// Loading and cutting a skin's picture, and drawing the note picture.
#include "objects/skins/dim_bg.h"

#include "core/imaging/png_file.h"
#include "core/imaging/surface_bitmap.h"
#include "core/imaging/surface_ops.h"
#include "core/imaging/surface_resize.h"
#include "core/imaging/tga_file.h"
#include "platform/atomic_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kv {

namespace {

// Larger note pictures and skin pieces than this are refused.
constexpr int64_t kMaxSide = 8192;

constexpr uint32_t kRed = 0xFF, kGreen = 0xFF00, kBlue = 0xFF0000;

// Any decoded picture as 32 bits with alpha in the top byte.
SurfacePtr toPremultiplied32(SurfacePtr picture)
{
    // A picture already in this layout is handed on without a copy, and a null from a failed
    // decode passes through.
    if (!picture
        || (picture->depth() == 32 && picture->red_mask() == kRed && picture->green_mask() == kGreen
            && picture->blue_mask() == kBlue))
        return picture;
    // The source depth decides, because the converted surface has 32 bits in either case and no
    // longer tells whether the alpha came from the picture.
    const bool hasAlpha = picture->depth() == 32;
    SurfacePtr out = surface_create(picture->width(), picture->height(), 32, 0, kRed, kGreen, kBlue);
    if (!out)
        return nullptr;
    surface_blit(*out, 0, 0, *picture, 0, 0, picture->width(), picture->height());
    if (!hasAlpha)
        for (int y = 0; y < out->height(); ++y)
            for (int x = 0; x < out->width(); ++x)
                out->row(y)[x * 4 + 3] = 0xFF;
    return out;
}

SurfacePtr cut(const Surface& picture, const Rect& r)
{
    const int64_t w = std::abs(int64_t(r.right) - r.left), h = std::abs(int64_t(r.bottom) - r.top);
    // An empty rectangle gives no piece. Bounding the size by the picture keeps a wild rectangle
    // in a skin file from requesting a huge surface; the position is not checked here.
    if (w < 1 || h < 1 || w > picture.width() || h > picture.height())
        return nullptr;
    SurfacePtr piece = surface_create(uint16_t(w), uint16_t(h), picture.depth(), 0, picture.red_mask(),
        picture.green_mask(), picture.blue_mask());
    if (!piece)
        return nullptr;
    surface_fill_rect(*piece, 0, 0, int(w), int(h), 0);
    // The smaller edges give the top-left corner even for a mirrored rectangle: left 40 and right
    // 10 copy 30 columns starting at 10. The pixels are not flipped.
    surface_blit(*piece, 0, 0, picture, std::min(r.left, r.right), std::min(r.top, r.bottom), int(w), int(h));
    return piece;
}

} // namespace

void BArrow::CutImages(const Surface& picture)
{
    // A variant whose mode is zero is reset to null, so an image from an earlier cut does not
    // linger.
    for (size_t v = 0; v < 2; ++v)
        images[v] = modes[v] ? cut(picture, rects[v]) : nullptr;
}

SurfacePtr DimBg::LoadImage() const
{
    // The length test also protects the substr below, whose start would wrap around for a shorter
    // name. Refusing separators and dot names keeps the read inside the skin's folder.
    if (imgName.size() < 3 || imgName.find_first_of("/\\") != std::string::npos || imgName == ".."
        || imgName == ".")
        return nullptr;
    std::string ext = imgName.substr(imgName.size() - 3);
    std::transform(
        ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext != "png" && ext != "tga")
        return nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(folder / imgName, bytes))
        return nullptr;
    return toPremultiplied32(ext == "png" ? png_decode(bytes) : tga_decode(bytes));
}

bool DimBg::EnsureLoaded()
{
    if (loaded)
        return true;
    if (SurfacePtr picture = LoadImage())
        CutPieces(*picture);
    // Set even when no picture was found, so a missing file is not read again at each rendering.
    // The result is therefore true either way, and RenderImage tests pieces[0] instead. Later
    // changes to the picture name or the rectangles show only after Reload.
    loaded = true;
    return true;
}

bool DimBg::Reload()
{
    for (SurfacePtr& p : pieces)
        p.reset();
    for (BArrow& a : sides)
        a.images = {};
    // Must be cleared before EnsureLoaded, which otherwise returns at once and leaves the skin
    // without the pieces just freed.
    loaded = false;
    return EnsureLoaded();
}

// The pieces are copies, so the caller may free the picture afterwards. A part that cannot be cut
// becomes null and is skipped when drawing.
void DimBg::CutPieces(const Surface& picture)
{
    for (int i = 0; i < 9; ++i) {
        Rect r;
        GetPartRect(i, r);
        pieces[size_t(i)] = cut(picture, r);
    }
    for (int side : { ARROW_TOP, ARROW_LEFT, ARROW_RIGHT, ARROW_BOTTOM })
        Side(side).CutImages(picture);
}

void DrawPiece(Surface& target, const Surface* piece, const Rect& band, int32_t tile)
{
    if (!piece || piece->width() < 1 || piece->height() < 1)
        return;
    const int64_t pw = piece->width(), ph = piece->height();
    const int64_t r = std::min<int64_t>(band.right, target.width());
    const int64_t b = std::min<int64_t>(band.bottom, target.height());
    if (tile) {
        // Rows and columns wholly before the target are stepped over at once.
        const int64_t y0 = band.top + std::max<int64_t>(0, -int64_t(band.top) / ph - 1) * ph;
        const int64_t x0 = band.left + std::max<int64_t>(0, -int64_t(band.left) / pw - 1) * pw;
        for (int64_t y = y0; y < b; y += ph) {
            // The last row is cut at the band's end: a band 70 high with a piece 30 high gets rows
            // of 30, 30 and 10.
            const int64_t rowH = std::min<int64_t>(ph, band.bottom - y);
            for (int64_t x = x0; x < r; x += pw) {
                const int64_t colW = std::min<int64_t>(pw, band.right - x);
                surface_blit(target, int(x), int(y), *piece, 0, 0, int(colW), int(rowH));
            }
        }
        return;
    }
    const int64_t w = int64_t(band.right) - band.left, h = int64_t(band.bottom) - band.top;
    // Stretching builds a copy as large as the whole band, so an oversized band draws nothing;
    // tiling makes no copy and needs no such limit.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
        return;
    SurfacePtr scaled = surface_resize_nearest(*piece, int(w), int(h));
    if (scaled)
        surface_blit(target, band.left, band.top, *scaled, 0, 0, int(w), int(h));
}

void DimBg::DrawFrame(Surface& target, const Rect& rect) const
{
    int64_t w[9], h[9];
    for (int i = 0; i < 9; ++i) {
        Rect r;
        GetPartRect(i, r);
        // Sizes come from the skin's rectangles, not from the cut pieces, so the layout holds when
        // a piece is null. Parts in one column share a width and parts in one row a height, which
        // is why the bands below may use either neighbour's index.
        w[i] = int64_t(r.right) - r.left;
        h[i] = int64_t(r.bottom) - r.top;
    }
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    auto whole = [&](int i, int64_t x, int64_t y) {
        if (const Surface* p = pieces[size_t(i)].get())
            surface_blit(target, int(std::clamp<int64_t>(x, -kMaxSide, kMaxSide)),
                int(std::clamp<int64_t>(y, -kMaxSide, kMaxSide)), *p, 0, 0, p->width(), p->height());
    };
    auto band = [&](int i, int64_t bl, int64_t bt, int64_t br, int64_t bb, int32_t tile) {
        auto c = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -kMaxSide, kMaxSide)); };
        DrawPiece(target, pieces[size_t(i)].get(), { c(bl), c(bt), c(br), c(bb) }, tile);
    };
    whole(0, l, t);
    whole(2, r - w[2], t);
    whole(6, l, b - h[6]);
    whole(8, r - w[8], b - h[8]);
    // In a 200 × 100 frame with 10 × 10 corners this band covers x 10 to 190 and y 0 to 10. When
    // the frame is narrower than its two corners the band is inverted and DrawPiece draws nothing.
    band(1, l + w[0], t, r - w[2], t + h[2], borderMode);
    band(3, l, t + h[0], l + w[0], b - h[6], borderMode);
    band(5, r - w[5], t + h[2], r, b - h[8], borderMode);
    band(7, l + w[6], b - h[6], r - w[8], b, borderMode);
    band(4, l + w[0], t + h[0], r - w[8], b - h[8], areaMode);
}

std::unique_ptr<Dib> DimBg::RenderImage(const Rect& box, int side, int mode, int32_t position)
{
    if (side < 0 || side > 3 || mode < 0 || mode > 3)
        return nullptr;
    EnsureLoaded();
    const Surface* p0 = pieces[0].get();
    if (!p0)
        return nullptr;
    const bool arrow = ArrowShown(side, mode);
    const Rect size = GetImageSize(box, side, mode);
    // Has to precede the casts to uint16_t below, which would silently cut a larger size. It also
    // refuses an empty box.
    if (size.right < 1 || size.bottom < 1 || size.right > kMaxSide || size.bottom > kMaxSide)
        return nullptr;
    SurfacePtr s = surface_create(uint16_t(size.right), uint16_t(size.bottom), p0->depth(), 0, p0->red_mask(),
        p0->green_mask(), p0->blue_mask());
    if (!s)
        return nullptr;
    // Clearing to zero leaves the strip beside the arrow, which the frame does not cover,
    // transparent.
    surface_fill_rect(*s, 0, 0, s->width(), s->height(), 0);
    DrawFrame(*s, GetFrameRect(box, side, mode));
    if (arrow) {
        const int v = mode == 1 ? 1 : 0;
        if (const Surface* image = Side(side).images[size_t(v)].get()) {
            const int64_t W = std::abs(int64_t(box.right) - box.left),
                          H = std::abs(int64_t(box.bottom) - box.top);
            const int64_t u = Side(side).places[size_t(v)];
            const int64_t aw = image->width(), ah = image->height();
            const int64_t R = std::abs(int64_t(bg0.right) - bg1.right);
            const int64_t B = std::abs(int64_t(bg0.bottom) - bg1.bottom);
            const int64_t g = ClampedPosition(box, side, mode, position);
            int64_t x = 0, y = 0;
            switch (side) {
            case ARROW_BOTTOM:
                // The arrow goes over the finished frame and may overlap its edge: with H 100, a
                // reach of 20 and an image 26 high, y is 94, so 6 rows cover the frame. The x
                // matches the start that GetArrowTip reports.
                x = W - R - aw - g, y = H + u - ah;
                break;
            case ARROW_TOP:
                x = W - R - aw - g, y = 0;
                break;
            case ARROW_LEFT:
                x = 0, y = H - B - ah - g;
                break;
            default:
                x = W + u - aw, y = H - B - ah - g;
                break;
            }
            // Extreme skin values can put the arrow far outside; it is then left out, the casts to
            // int stay in range, and the frame is still returned.
            if (x > -kMaxSide && x < kMaxSide && y > -kMaxSide && y < kMaxSide)
                surface_blit(*s, int(x), int(y), *image, 0, 0, int(aw), int(ah));
        }
    }
    // Tinting comes last so that frame and arrow are coloured alike and the skin's cut pieces stay
    // untinted for the next note.
    if (darkTint != 0 || lightTint != 0xFFFFFF)
        surface_colorize(*s, darkTint, lightTint);
    return surface_to_bitmap(*s);
}

} // namespace kv
