/*
 * Draws into small bitmaps through a Canvas and reads the pixels back from the bitmap, since the
 * canvas works on the Dib it is given and not on a copy. Inverting, blending and scaled copying
 * are checked against values that can be worked out by hand. The expectations rely on a new bitmap
 * being black.
 */
#include "platform/canvas.h"

#include "platform/dib.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Canvas, InvertedLinesLeaveTheEndPointAndRunDotsAcrossCorners)
{
    auto dib = Dib::create(10, 10, 24);
    Canvas canvas(*dib);
    canvas.InvertLine({ 1, 1 }, { 5, 1 }, false);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(dib->pixel(x, 1), 0xFFFFFFu) << x;
    EXPECT_EQ(dib->pixel(5, 1), 0u);
    canvas.InvertLine({ 1, 1 }, { 5, 1 }, false); // inverting twice restores
    EXPECT_EQ(*dib, *Dib::create(10, 10, 24));

    const Point square[] = { { 2, 2 }, { 5, 2 }, { 5, 5 }, { 2, 5 } };
    // Each edge leaves its end point to the next edge, so the 4 edges give 3 pixels each and no
    // corner is inverted twice. Along the top, x = 2 and 4 are inverted and 3 is not; the right
    // edge then begins at (5, 2) with a gap.
    canvas.InvertPolygon(square, true);
    // 12 outline pixels, every other one inverted, the pattern running on at the corners.
    int lit = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            lit += dib->pixel(x, y) != 0;
    EXPECT_EQ(lit, 6);
    EXPECT_EQ(dib->pixel(2, 2), 0xFFFFFFu);
    EXPECT_EQ(dib->pixel(3, 2), 0u);
    EXPECT_EQ(dib->pixel(5, 2), 0u); // the right edge goes on with the pattern
    EXPECT_EQ(dib->pixel(5, 3), 0xFFFFFFu);
    canvas.InvertLine({ -5, -5 }, { 20, 20 }, false); // clipped, no bad access
}

TEST(Canvas, BlendsPremultipliedPixelsSourceOver)
{
    auto source = Dib::create(2, 1, 32);
    source->setPixel(0, 0, 0x80402000); // alpha 0x80, premultiplied colour
    source->setPixel(1, 0, 0x00000000); // transparent
    for (const int bits : { 24, 32 }) {
        auto target = Dib::create(2, 1, bits);
        Canvas canvas(*target);
        canvas.FillRect({ 0, 0, 2, 1 }, Colour::fromRgb(200, 100, 50));
        // The products are rounded, not cut off: 200 × 127 / 255 is 99.6 and counts as 100.
        canvas.AlphaBlend({ 0, 0, 2, 1 }, *source, { 0, 0, 2, 1 });
        // 0x40 + 200 × 127 / 255 = 64 + 100, 0x20 + 50, 0 + 25.
        EXPECT_EQ(target->pixel(0, 0) & 0xFFFFFF, 0xA45219u) << bits;
        EXPECT_EQ(target->pixel(1, 0) & 0xFFFFFF, 0xC86432u) << bits;
    }
}

TEST(Canvas, StretchesByNearestPixelAndClips)
{
    auto source = Dib::create(2, 2, 24);
    source->setPixel(0, 0, 0x0000FF);
    source->setPixel(1, 0, 0x00FF00);
    source->setPixel(0, 1, 0xFF0000);
    source->setPixel(1, 1, 0xFFFFFF);
    auto target = Dib::create(5, 5, 24);
    Canvas canvas(*target);
    // Right and bottom are exclusive, so 4 × 4 pixels are filled and each source pixel covers 2 ×
    // 2: x = 1 and 2 take source column 0, x = 3 and 4 column 1.
    canvas.StretchCopy({ 1, 1, 5, 5 }, *source, { 0, 0, 2, 2 });
    EXPECT_EQ(target->pixel(1, 1), 0x0000FFu);
    EXPECT_EQ(target->pixel(2, 2), 0x0000FFu);
    EXPECT_EQ(target->pixel(3, 1), 0x00FF00u);
    EXPECT_EQ(target->pixel(1, 4), 0xFF0000u);
    EXPECT_EQ(target->pixel(4, 4), 0xFFFFFFu);
    EXPECT_EQ(target->pixel(0, 0), 0u);
    // Target pixel 0 lies 100 into an area 200 wide, which is source column 1, and rows go the
    // same way: the whole target turns white.
    canvas.StretchCopy({ -100, -100, 100, 100 }, *source, { 0, 0, 2, 2 });
    canvas.StretchCopy({ 0, 0, 5, 5 }, *source, { 0, 0, 3, 3 }); // a source area outside the source: nothing
    EXPECT_EQ(target->pixel(4, 4), 0xFFFFFFu);
}

} // namespace
} // namespace kv
