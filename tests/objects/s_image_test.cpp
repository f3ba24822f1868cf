// A picture object added to a stage movie, read back with the tests' own SWF
// reader.
#include "objects/s_image.h"

#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"
#include "objects/s_image_item.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

template <class T> const T* firstIn(const std::vector<const kvtest::SwfTag*>& tags)
{
    for (const kvtest::SwfTag* tag : tags)
        if (const T* body = tag->as<T>())
            return body;
    return nullptr;
}

// A 4 × 2 picture: blue left half, red top half.
PackedImage picture()
{
    SurfacePtr s = surface_alloc(4, 2, 24, 0xFF0000, 0xFF00, 0xFF);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = s->row(y) + x * 3;
            p[0] = x < 2 ? 0xFF : 0;
            p[1] = 0;
            p[2] = y < 1 ? 0xFF : 0;
        }
    return lossless_encode(*s, PACK_ZLIB);
}

TEST(SImageExport, StillPictureIsPlacedScaledFromItsStartToItsEnd)
{
    ResetCharacterIds();
    glimpser document;
    document.start_time = 1000;
    document.play_speed = 0.5; // twice as fast: 50 ms of recording per movie frame
    SImageItem item;
    item.packedImage = picture();
    item.PrepareExport();
    ASSERT_NE(item.exportBitmap, nullptr);

    SImage image(1500, 2020);
    image.item = &item;
    image.definesBitmap = 1;
    image.x1 = 10, image.y1 = 20, image.x2 = 18, image.y2 = 24; // twice the picture's size
    HFStage stage;
    stage.rate = 10;
    EXPECT_TRUE(image.AddToMovie(5, 5, stage, &document, 7, 4));

    kvtest::TempDir dir;
    ASSERT_TRUE(stage.WriteMovie(dir / "m.swf"));
    const kvtest::SwfFile swf = kvtest::readSwfFile((dir / "m.swf").string());
    ASSERT_TRUE(swf.ok());
    const auto frames = swf.frames();
    const size_t placeFrame = 4 + 500 / 50, removeFrame = 4 + 1020 / 50 + 1;
    ASSERT_GT(frames.size(), removeFrame);
    for (size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(firstIn<kvtest::SwfPlace>(frames[f]) != nullptr, f == placeFrame);
        EXPECT_EQ(firstIn<kvtest::SwfRemove>(frames[f]) != nullptr, f == removeFrame);
    }
    const kvtest::SwfPlace* place = firstIn<kvtest::SwfPlace>(frames[placeFrame]);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->depth, 7);
    ASSERT_TRUE(place->matrix && place->characterId);
    EXPECT_EQ(place->matrix->translateX, (10 - 5) * 20 - 2);
    EXPECT_EQ(place->matrix->translateY, (20 - 5) * 20 - 2);
    EXPECT_EQ(place->matrix->scaleX, 2 * 65536);
    EXPECT_EQ(place->matrix->scaleY, 2 * 65536);
    EXPECT_EQ(firstIn<kvtest::SwfRemove>(frames[removeFrame])->depth, 7);

    // The shape is a 4 × 2 picture's rectangle in twips, filled with a 32-bit
    // lossless bitmap of the picture's pixels (alpha, red, green, blue).
    const kvtest::SwfTag* shapeTag = swf.definition(*place->characterId);
    ASSERT_NE(shapeTag, nullptr);
    const auto* shape = shapeTag->as<kvtest::SwfShape>();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->bounds, (kvtest::SwfRect { -2, 4 * 20 - 2, -2, 2 * 20 - 2 }));
    ASSERT_FALSE(shape->fillStyles.empty());
    const kvtest::SwfTag* bitmapTag = swf.definition(shape->fillStyles.back().bitmapId);
    ASSERT_NE(bitmapTag, nullptr);
    const auto* bitmap = bitmapTag->as<kvtest::SwfBitmap>();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->format, 5);
    EXPECT_EQ(bitmap->width, 4);
    EXPECT_EQ(bitmap->height, 2);
    ASSERT_EQ(bitmap->pixels.size(), 4u * 2u * 4u);
    const std::vector<uint8_t> topLeft { 0xFF, 0xFF, 0, 0xFF }, bottomRight { 0xFF, 0, 0, 0 };
    EXPECT_EQ(std::vector<uint8_t>(bitmap->pixels.begin(), bitmap->pixels.begin() + 4), topLeft);
    EXPECT_EQ(std::vector<uint8_t>(bitmap->pixels.end() - 4, bitmap->pixels.end()), bottomRight);
}

TEST(SImageExport, NothingWithoutItemOrBitmap)
{
    SImage image(0, 1000);
    HFStage stage;
    EXPECT_TRUE(image.AddToMovie(0, 0, stage, nullptr, 1, 0));
    SImageItem gifless;
    gifless.PrepareExport(); // no picture: no bitmap
    EXPECT_EQ(gifless.exportBitmap, nullptr);
    image.item = &gifless;
    EXPECT_TRUE(image.AddToMovie(0, 0, stage, nullptr, 1, 0));
    EXPECT_EQ(stage.frameSlotCount(), 0u);
}

} // namespace
} // namespace kv
