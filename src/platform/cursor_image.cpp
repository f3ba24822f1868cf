/*
 * Builds and copies pointer pictures made of an AND mask and an optional colour bitmap. Built-in
 * pointers are turned from rows of text into a double-height monochrome mask, while ARGB pixels
 * become a colour bitmap with a mask of single height. Whether the colour bitmap is null decides
 * how the mask is read, and both size() and StackCursorBitmaps depend on that.
 */
#include "platform/cursor_image.h"

#include <span>
#include <string_view>

namespace kv {

namespace {

std::unique_ptr<Dib> cloneDib(const std::unique_ptr<Dib>& d)
{
    // A null bitmap stays null, so a copied monochrome pointer remains monochrome.
    return d ? std::make_unique<Dib>(*d) : nullptr;
}

// The arrow: 'B' black (opaque), 'W' white (opaque), anything else transparent.
constexpr std::string_view kArrow[] = {
    "B",
    "BB",
    "BWB",
    "BWWB",
    "BWWWB",
    "BWWWWB",
    "BWWWWWB",
    "BWWWWWWB",
    "BWWWWWWWB",
    "BWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWBBBBB",
    "BWWWBWWB",
    "BWWBBWWB",
    "BWB  BWWB",
    "BB   BWWB",
    "B     BWWB",
    "      BWWB",
    "       BB",
};

// Makes a monochrome pointer from rows of art: the AND mask is 0 under 'B',
// 'W' and 'X', the XOR image white under 'W' and 'X'; 'X' alone (with an AND
// mask of 1) inverts the screen.
CursorImage fromArt(std::span<const std::string_view> rows, bool inverting, Point hotspot)
{
    constexpr int32_t kSide = 32;
    CursorImage c;
    c.hotspot = hotspot;
    c.mask = Dib::create(kSide, kSide * 2, 1);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            // Short or missing rows read as blank, so the art needs no padding to 32 × 32.
            char ch = (size_t(y) < rows.size() && size_t(x) < rows[y].size()) ? rows[y][x] : ' ';
            // Written as AND and XOR bits, 'B' gives 0 and 0, 'W' gives 0 and 1, 'X' gives 1 and
            // 1, and a blank gives 1 and 0. With inverting set, the AND bit is 1 everywhere.
            bool opaque = !inverting && (ch == 'B' || ch == 'W');
            bool white = ch == 'W' || ch == 'X';
            c.mask->setPixel(x, y, opaque ? 0 : 0xFFFFFF);
            c.mask->setPixel(x, y + kSide, white ? 0xFFFFFF : 0);
        }
    return c;
}

} // namespace

CursorImage::CursorImage(const CursorImage& other)
    : isIcon(other.isIcon)
    , hotspot(other.hotspot)
    , mask(cloneDib(other.mask))
    , colour(cloneDib(other.colour))
{
}

CursorImage& CursorImage::operator=(const CursorImage& other)
{
    if (this != &other) {
        isIcon = other.isIcon;
        hotspot = other.hotspot;
        mask = cloneDib(other.mask);
        colour = cloneDib(other.colour);
    }
    return *this;
}

Size CursorImage::size() const
{
    if (!mask)
        return {};
    // A monochrome mask of 32 × 64 is a 32 × 32 pointer, as its lower half is the XOR image.
    return { mask->width(), colour ? mask->height() : mask->height() / 2 };
}

CursorImage CursorImage::arrow()
{
    return fromArt(kArrow, false, { 0, 0 });
}

CursorImage CursorImage::ibeam()
{
    std::string_view rows[32];
    static const std::string_view serif = "             XXX XXX";
    static const std::string_view stem = "                X";
    // Serifs lie on rows 8 and 24 and the stem on rows 9 to 23, in column 16, so the hotspot (16,
    // 16) falls on the middle of the stem.
    for (int y = 0; y < 32; ++y)
        rows[y] = (y == 8 || y == 24) ? serif : (y > 8 && y < 24) ? stem : std::string_view {};
    return fromArt(rows, true, { 16, 16 });
}

std::unique_ptr<CursorImage> CursorImage::fromArgb32(
    int32_t width, int32_t height, const uint32_t* pixels, Point hotspot)
{
    auto c = std::make_unique<CursorImage>();
    c->hotspot = hotspot;
    c->colour = CreateDib32(width, height);
    c->mask = Dib::create(width, height, 1);
    if (!c->colour || !c->mask || !pixels)
        return nullptr;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = pixels[size_t(y) * size_t(width) + size_t(x)];
            c->colour->setPixel(x, y, v);
            // Only an alpha of exactly 0 sets the mask. A pixel with alpha 1 already gets mask 0,
            // and its partial transparency lives in the colour bitmap alone.
            c->mask->setPixel(x, y, (v >> 24) == 0 ? 0xFFFFFF : 0);
        }
    return c;
}

std::unique_ptr<Dib> StackCursorBitmaps(const CursorImage& info)
{
    if (!info.mask)
        return nullptr;
    // A monochrome mask already holds its two halves one above the other, so a copy is enough.
    if (!info.colour)
        return std::make_unique<Dib>(*info.mask);
    const Dib& colour = *info.colour;
    auto out = CreateDib32(colour.width(), colour.height() * 2);
    if (!out)
        return nullptr;
    for (int32_t y = 0; y < colour.height(); ++y)
        for (int32_t x = 0; x < colour.width(); ++x) {
            // Where the mask is smaller than the colour bitmap, the uncovered pixels count as 0,
            // meaning the image replaces the screen.
            uint32_t m = (x < info.mask->width() && y < info.mask->height()) ? info.mask->pixel(x, y) : 0;
            out->setPixel(x, y, m);
            out->setPixel(x, y + colour.height(), colour.pixel(x, y));
        }
    return out;
}

} // namespace kv
