// Skin geometry and the note picture: where frame, text and arrow tip lie,
// how a drag distance turns back into an arrow position, and the pixels of
// the nine-part frame and the arrow.
#include "objects/skins/dim_bg.h"

#include "core/imaging/surface.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

std::unique_ptr<DimBg> fixtureSkin()
{
    auto skin = std::make_unique<DimBg>(std::string(KV_TEST_DATA_DIR) + "/dims", "fixture.dim");
    EXPECT_TRUE(skin->Load());
    return skin;
}

TEST(DimBgGeometry, PictureFrameTextAndTip)
{
    auto skin = fixtureSkin();
    const Rect box { 300, 200, 200, 120 }; // 100 × 80, given reversed
    struct Case {
        int side, mode;
        int32_t position;
        Rect image, frame;
        ArrowTip tip;
    };
    const std::vector<Case> cases = {
        { ARROW_BOTTOM, 1, 10, { 0, 0, 100, 94 }, { 0, 0, 100, 80 }, { 78, 94, 58, 20 } },
        { ARROW_BOTTOM, 0, 10, { 0, 0, 100, 94 }, { 0, 0, 100, 80 }, { 58, 94, 58, 20 } },
        { ARROW_BOTTOM, 0, 500, { 0, 0, 100, 94 }, { 0, 0, 100, 80 }, { 12, 94, 12, 20 } },
        { ARROW_BOTTOM, 0, -5, { 0, 0, 100, 94 }, { 0, 0, 100, 80 }, { 68, 94, 68, 20 } },
        { ARROW_TOP, 0, 10, { 0, 0, 100, 92 }, { 0, 12, 100, 92 }, { 78, 0, 58, 20 } },
        { ARROW_TOP, 1, 10, { 0, 0, 100, 92 }, { 0, 12, 100, 92 }, { 58, 0, 58, 20 } },
        { ARROW_RIGHT, 0, 100, { 0, 0, 97, 80 }, { 0, 0, 100, 80 }, { 97, 30, 10, 20 } },
        { ARROW_RIGHT, 3, 0, { 0, 0, 100, 80 }, { 0, 0, 100, 80 }, { 0, 0, 0, 0 } },
        // The left side offers no arrows: the picture is the box.
        { ARROW_LEFT, 0, 0, { 0, 0, 100, 80 }, { 0, 0, 100, 80 }, { 0, 68, 68, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " mode " << c.mode << " pos " << c.position);
        EXPECT_EQ(skin->GetImageSize(box, c.side, c.mode), c.image);
        EXPECT_EQ(skin->GetFrameRect(box, c.side, c.mode), c.frame);
        EXPECT_EQ(skin->GetArrowTip(box, c.side, c.mode, c.position), c.tip);
        EXPECT_EQ(skin->GetTextArea(c.image, c.side, c.mode).bottom - c.image.bottom,
            c.side == ARROW_TOP || c.side == ARROW_BOTTOM ? c.frame.height() - c.image.height() : 0);
    }
    EXPECT_EQ(skin->GetTextRect(box, ARROW_BOTTOM, 1), (Rect { 14, 11, 86, 65 }));
    EXPECT_EQ(skin->GetTextRect(box, ARROW_TOP, 0), (Rect { 14, 23, 86, 77 }));
    EXPECT_EQ(skin->GetMinSize(), (Rect { 0, 0, 24, 38 }));
}

// The nine frame parts of the picture: corners, edges and centre, row by
// row; a number outside 0..8 leaves the rectangle alone.
TEST(DimBgGeometry, NinePartsOfThePicture)
{
    auto skin = fixtureSkin();
    skin->bg0 = { 0, 0, 30, 40 };
    skin->bg1 = { 5, 6, 20, 31 };
    const Rect parts[] = {
        { 0, 0, 5, 6 }, { 5, 0, 20, 6 }, { 20, 0, 30, 6 }, //
        { 0, 6, 5, 31 }, { 5, 6, 20, 31 }, { 20, 6, 30, 31 }, //
        { 0, 31, 5, 40 }, { 5, 31, 20, 40 }, { 20, 31, 30, 40 }, //
    };
    for (int part = 0; part < 9; ++part) {
        Rect r;
        skin->GetPartRect(part, r);
        EXPECT_EQ(r, parts[part]) << "part " << part;
    }
    for (int part : { -1, 9 }) {
        Rect r { 1, 2, 3, 4 };
        skin->GetPartRect(part, r);
        EXPECT_EQ(r, (Rect { 1, 2, 3, 4 })) << "part " << part;
    }
}

TEST(DimBgGeometry, DragDistanceGivesBackThePosition)
{
    auto skin = fixtureSkin();
    const Rect box { 0, 0, 100, 80 };
    for (int side : { ARROW_BOTTOM, ARROW_TOP, ARROW_RIGHT })
        for (int mode : { 0, 1 })
            for (int32_t position : { 0, 7, 30 }) {
                SCOPED_TRACE(
                    testing::Message() << "side " << side << " mode " << mode << " pos " << position);
                if (!skin->Side(side).modes[mode == 1 ? 1 : 0])
                    continue;
                const ArrowTip tip = skin->GetArrowTip(box, side, mode, position);
                const bool horizontal = side == ARROW_BOTTOM || side == ARROW_TOP;
                const int32_t back = horizontal ? skin->ArrowPosFromX(side, mode, box.right - tip.x)
                                                : skin->ArrowPosFromY(side, mode, box.bottom - tip.y);
                EXPECT_EQ(back, position);
            }
}

// A 32-bit picture whose every pixel tells where it came from: red = x,
// green = y, opaque; arrows (bottom side) at (6, 0, 8, 3) and (8, 0, 10, 3).
SurfacePtr codedPicture()
{
    SurfacePtr s = surface_create(12, 6, 32, 0, 0xFF, 0xFF00, 0xFF0000);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            uint8_t* p = s->row(y) + x * 4;
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = 255;
        }
    return s;
}

std::unique_ptr<DimBg> codedSkin()
{
    auto skin = std::make_unique<DimBg>("/nowhere", "coded.dim");
    skin->bg0 = { 0, 0, 6, 6 };
    skin->bg1 = { 2, 2, 4, 4 };
    BArrow& bottom = skin->Side(ARROW_BOTTOM);
    bottom.rects = { Rect { 6, 0, 8, 3 }, Rect { 8, 0, 10, 3 } };
    bottom.places = { 2, 2 };
    bottom.modes = { 1, 1 };
    bottom.flag = 1;
    skin->CutPieces(*codedPicture());
    skin->loaded = true;
    return skin;
}

// Source column of a tiled frame: the 2-pixel corner bands, then the 2-pixel
// middle piece repeated and cut at the far corner.
int tiledSource(int v, int size)
{
    if (v < 2)
        return v;
    if (v >= size - 2)
        return 4 + (v - (size - 2));
    return 2 + (v - 2) % 2;
}

TEST(DimBgPicture, TiledFrameCutsTheLastPieceAndArrowOverlays)
{
    auto skin = codedSkin();
    const int W = 9, H = 7;
    std::unique_ptr<Dib> plain = skin->RenderImage({ 0, 0, W, H }, ARROW_BOTTOM, kNoArrowMode, 0);
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->width(), W);
    ASSERT_EQ(plain->height(), H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint32_t p = plain->pixel(x, y);
            ASSERT_EQ(
                p, 0xFF000000u | uint32_t(tiledSource(x, W)) << 16 | uint32_t(tiledSource(y, H)) << 8 | 7u)
                << x << "," << y;
        }

    // Bottom arrow variant 1 at position 1: 2 × 3 pixels at (W - R - aw - g,
    // H + u - ah) = (4, 6); the rows below the frame are transparent elsewhere.
    std::unique_ptr<Dib> arrow = skin->RenderImage({ 0, 0, W, H }, ARROW_BOTTOM, 1, 1);
    ASSERT_TRUE(arrow);
    ASSERT_EQ(arrow->height(), H + 2);
    EXPECT_EQ(arrow->pixel(4, 6), 0xFF000000u | 8u << 16 | 0u << 8 | 7u);
    EXPECT_EQ(arrow->pixel(5, 8), 0xFF000000u | 9u << 16 | 2u << 8 | 7u);
    EXPECT_EQ(arrow->pixel(0, 8), 0u);
    EXPECT_EQ(arrow->pixel(8, 7), 0u);

    EXPECT_FALSE(skin->RenderImage({ 0, 0, W, H }, 4, 0, 0));
    EXPECT_FALSE(skin->RenderImage({ 0, 0, W, H }, 0, -1, 0));
}

TEST(DimBgPicture, SmallBoxAndStretchedCentre)
{
    auto skin = codedSkin();
    // Smaller than the margins: the corners overlap, nothing is left uncovered.
    std::unique_ptr<Dib> tiny = skin->RenderImage({ 0, 0, 3, 3 }, ARROW_BOTTOM, kNoArrowMode, 0);
    ASSERT_TRUE(tiny);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(tiny->pixel(x, y) >> 24, 0xFFu);
    // A stretched centre repeats its pixels by nearest sampling.
    skin->areaMode = 0;
    std::unique_ptr<Dib> wide = skin->RenderImage({ 0, 0, 10, 6 }, ARROW_BOTTOM, kNoArrowMode, 0);
    ASSERT_TRUE(wide);
    EXPECT_EQ((wide->pixel(2, 2) >> 16) & 0xFF, 2u);
    EXPECT_EQ((wide->pixel(4, 2) >> 16) & 0xFF, 2u);
    EXPECT_EQ((wide->pixel(7, 2) >> 16) & 0xFF, 3u);
}

TEST(DimBgPicture, PictureFileIsLoadedOnlyFromTheSkinFolder)
{
    auto skin = fixtureSkin();
    for (const char* bad : { "../fixture.tga", "sub/x.png", "x.bmp", "ga" }) {
        skin->imgName = bad;
        EXPECT_FALSE(skin->LoadImage()) << bad;
    }
    // A skin whose picture is missing still loads and draws nothing.
    skin->imgName = "missing.tga";
    EXPECT_TRUE(skin->Reload());
    EXPECT_TRUE(skin->IsLoaded());
    EXPECT_FALSE(skin->RenderImage({ 0, 0, 50, 50 }, 0, 0, 0));
}

} // namespace
} // namespace kv
