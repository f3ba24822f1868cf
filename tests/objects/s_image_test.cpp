// A picture object added to a stage movie, read back with the tests' own SWF
// reader, ImageMagick and the SWF player in the browser.
#include "objects/s_image.h"

#include "core/document/glimpser.h"
#include "core/imaging/act_palette.h"
#include "core/imaging/color_reduce.h"
#include "core/imaging/jpeg_encode.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface.h"
#include "objects/gif_animation.h"
#include "objects/s_image_item.h"
#include "platform/atomic_file.h"
#include "support/run_process.h"
#include "support/swf_display_list.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cmath>
#include <fstream>
#include <map>
#include <set>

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
    EXPECT_EQ(image.AddToMovie(5, 5, stage, &document, 7, 4), 1);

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
    EXPECT_EQ(image.AddToMovie(0, 0, stage, nullptr, 1, 0), 1);
    SImageItem gifless;
    gifless.PrepareExport(); // no picture: no bitmap
    EXPECT_EQ(gifless.exportBitmap, nullptr);
    image.item = &gifless;
    EXPECT_EQ(image.AddToMovie(0, 0, stage, nullptr, 1, 0), 1);
    EXPECT_EQ(stage.frameSlotCount(), 0u);
}

// The movie a stage writes, read back.
kvtest::SwfFile writeAndRead(HFStage& stage, const kvtest::TempDir& dir, const std::string& name)
{
    const auto path = dir / name;
    EXPECT_TRUE(stage.WriteMovie(path));
    return kvtest::readSwfFile(path.string());
}

// The bitmap tag that fills the shape a placement shows.
const kvtest::SwfTag* bitmapTagOf(const kvtest::SwfFile& swf, uint16_t shapeId)
{
    const kvtest::SwfTag* shapeTag = swf.definition(shapeId);
    const auto* shape = shapeTag ? shapeTag->as<kvtest::SwfShape>() : nullptr;
    if (!shape || shape->fillStyles.empty())
        return nullptr;
    return swf.definition(shape->fillStyles.back().bitmapId);
}

using Rgb = std::array<uint8_t, 3>;

// A 24-bit picture from a colour per pixel.
SurfacePtr picture24(int w, int h, const std::function<Rgb(int, int)>& colour)
{
    SurfacePtr s = surface_alloc(w, h, 24, 0xFF0000, 0xFF00, 0xFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            uint8_t* p = s->row(y) + x * 3;
            p[0] = c[2], p[1] = c[1], p[2] = c[0];
        }
    return s;
}

// The still picture of an item the image pass left in the given form, added
// to a movie and read back.
struct StillMovie {
    kvtest::SwfFile swf;
    const kvtest::SwfTag* bitmap = nullptr;
};

StillMovie stillMovie(SImageItem& item, const kvtest::TempDir& dir, const std::string& name)
{
    ResetCharacterIds();
    item.PrepareExport();
    EXPECT_NE(item.exportBitmap, nullptr);
    const Size size = item.GetSize();
    SImage image(0, 1000);
    image.item = &item;
    image.definesBitmap = 1;
    image.x2 = size.cx, image.y2 = size.cy;
    HFStage stage;
    EXPECT_EQ(image.AddToMovie(0, 0, stage, nullptr, 1, 0), 1);
    StillMovie movie { writeAndRead(stage, dir, name) };
    EXPECT_TRUE(movie.swf.ok());
    const auto places = movie.swf.all<kvtest::SwfPlace>();
    if (!places.empty() && places[0]->characterId)
        movie.bitmap = bitmapTagOf(movie.swf, *places[0]->characterId);
    return movie;
}

constexpr uint16_t kDefineBitsJpeg2 = 21, kDefineBitsLossless = 20, kDefineBitsLossless2 = 36;

// Lossless forms: the colour-mapped one is the palette mapping of the picture
// (every pixel's table entry is its colour), the 32-bit one keeps the alpha
// of a 32-bit original, and a record the movie cannot take as it stands (a
// 16-bit one) goes in as 32-bit pixels of the same colours.
TEST(SImageExport, LosslessFormsCarryThePicture)
{
    const auto palette = act_palette_current();
    auto paletteColour = [&](int i) {
        return Rgb { palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2] };
    };
    auto mixed = [&](int x, int y) { return paletteColour((x * 7 + y * 13) % 256); };
    SurfacePtr colours = picture24(13, 5, mixed); // rows of 13 bytes are padded to 16
    SurfacePtr mapped = surface_reduce_colors(*colours, REDUCE_PALETTE, false);
    ASSERT_NE(mapped, nullptr);

    // 32-bit, alpha in the top byte (premultiplied, as the loaders leave it).
    SurfacePtr translucent = surface_alloc(4, 3, 32, 0xFF0000, 0xFF00, 0xFF);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t alpha = uint8_t(x * 85);
            uint8_t* p = translucent->row(y) + x * 4;
            p[0] = uint8_t(alpha / 2), p[1] = 0, p[2] = alpha, p[3] = alpha;
        }
    SurfacePtr argb = surface_reduce_colors(*translucent, REDUCE_ARGB32, false);
    ASSERT_NE(argb, nullptr);

    SurfacePtr rgb555 = surface_alloc(3, 2, 16, 0x7C00, 0x3E0, 0x1F);
    for (int x = 0; x < 3; ++x) {
        const uint16_t v = x == 0 ? 0x7C00 : x == 1 ? 0x03E0 : 0x001F; // red, green, blue
        std::memcpy(rgb555->row(0) + x * 2, &v, 2);
        std::memcpy(rgb555->row(1) + x * 2, &v, 2);
    }

    SurfacePtr opaque = surface_reduce_colors(
        *picture24(3, 2,
            [](int x, int) {
                return x == 0 ? Rgb { 255, 0, 0 } : x == 1 ? Rgb { 0, 255, 0 } : Rgb { 0, 0, 255 };
            }),
        REDUCE_ARGB32, true);
    ASSERT_NE(opaque, nullptr);

    struct Case {
        const char* name;
        const Surface* packed;
        std::array<int32_t, 5> format;
        uint16_t tag;
        uint8_t swfFormat;
    };
    const Case cases[] = {
        { "colour-mapped", mapped.get(), { 24, 13, 5, 1, 3 }, kDefineBitsLossless, 3 },
        { "32-bit with alpha", argb.get(), { 32, 4, 3, 1, 1 }, kDefineBitsLossless2, 5 },
        { "24-bit at high quality", opaque.get(), { 24, 3, 2, 1, 1 }, kDefineBitsLossless, 5 },
        { "16-bit record", rgb555.get(), { 16, 3, 2, 1, 1 }, kDefineBitsLossless, 5 },
    };
    kvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SImageItem item;
        item.packedImage = lossless_encode(*c.packed, PACK_ZLIB);
        item.exportFormat = c.format;
        const StillMovie movie = stillMovie(item, dir, std::string(c.name) + ".swf");
        ASSERT_NE(movie.bitmap, nullptr);
        EXPECT_EQ(movie.bitmap->code, c.tag);
        const auto* bitmap = movie.bitmap->as<kvtest::SwfBitmap>();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->format, c.swfFormat);
        EXPECT_EQ(bitmap->width, c.format[1]);
        EXPECT_EQ(bitmap->height, c.format[2]);
        const auto& px = bitmap->pixels;
        if (c.swfFormat == 3) {
            ASSERT_EQ(bitmap->colorTableSize, 256);
            const size_t stride = 16;
            ASSERT_EQ(px.size(), 256u * 3 + stride * 5);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 13; ++x) {
                    const size_t entry = px[256 * 3 + size_t(y) * stride + size_t(x)] * 3u;
                    EXPECT_EQ((Rgb { px[entry], px[entry + 1], px[entry + 2] }), mixed(x, y))
                        << x << "," << y;
                }
        } else if (c.tag == kDefineBitsLossless2) {
            // Alpha, red, green, blue, as the picture had them.
            ASSERT_EQ(px.size(), 4u * 3 * 4);
            for (int x = 0; x < 4; ++x) {
                const uint8_t alpha = uint8_t(x * 85);
                const std::vector<uint8_t> want { alpha, alpha, 0, uint8_t(alpha / 2) };
                EXPECT_EQ(std::vector<uint8_t>(px.begin() + x * 4, px.begin() + x * 4 + 4), want) << x;
            }
        } else {
            // Opaque red, green, blue (5-bit channels widened to 8 bits).
            ASSERT_EQ(px.size(), 3u * 2 * 4);
            const uint8_t want[12] = { 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF };
            for (size_t i = 0; i < 12; ++i)
                EXPECT_NEAR(px[i], want[i], 7) << i;
        }
    }
}

// The JPEG form goes in as the image pass wrote it, and ImageMagick decodes
// it to within 35 dB of the picture.
TEST(SImageExport, JpegFormIsThePictureWithin35dB)
{
    if (!kvtest::onPath("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const int w = 64, h = 48;
    auto colour = [](int x, int y) {
        const double d = std::hypot(x - 40, y - 20);
        const uint8_t light = uint8_t(std::clamp(240 - d * 6, 0.0, 240.0));
        return Rgb { uint8_t(std::max<int>(x * 3, light)), uint8_t(std::max<int>(y * 4, light)),
            uint8_t(128 + x - y) };
    };
    SurfacePtr original = picture24(w, h, colour);
    SImageItem item;
    item.packedImage = jpeg_encode(*original, 100);
    ASSERT_FALSE(item.packedImage.empty());
    item.exportFormat = { 24, w, h, 0, 1 };
    kvtest::TempDir dir;
    const StillMovie movie = stillMovie(item, dir, "jpeg.swf");
    ASSERT_NE(movie.bitmap, nullptr);
    ASSERT_EQ(movie.bitmap->code, kDefineBitsJpeg2);
    const auto* bitmap = movie.bitmap->as<kvtest::SwfBitmap>();
    ASSERT_NE(bitmap, nullptr);
    // The stream as the pass wrote it, between an empty table stream (FF D9
    // FF D8) and an end marker.
    std::span<const uint8_t> jpeg(bitmap->jpeg);
    ASSERT_EQ(jpeg.size(), item.packedImage.size() + 6);
    jpeg = jpeg.subspan(4, item.packedImage.size());
    EXPECT_TRUE(std::ranges::equal(jpeg, item.packedImage));
    ASSERT_TRUE(WriteFileAtomically(dir / "block.jpg", { jpeg }));

    const auto decoded = kvtest::runProcess(
        { "convert", (dir / "block.jpg").string(), "-depth", "8", "rgb:" + (dir / "block.rgb").string() });
    ASSERT_TRUE(decoded.ok()) << decoded.err;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(ReadWholeFile(dir / "block.rgb", rgb));
    ASSERT_EQ(rgb.size(), size_t(w * h * 3));
    double squares = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb want = colour(x, y);
            for (int c = 0; c < 3; ++c) {
                const double d = double(rgb[size_t(y * w + x) * 3 + size_t(c)]) - want[size_t(c)];
                squares += d * d;
            }
        }
    const double mse = squares / (w * h * 3);
    const double psnr = mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
    EXPECT_GE(psnr, 35.0);
}

// The GIF fixture (delays 10, 10, 20: 110, 110 and 210 ms): red 8 × 6, lime
// 8 × 6, then blue 4 × 3 at (2, 1).
std::unique_ptr<SImageItem> gifItemFromFixture()
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(std::filesystem::path(KV_TEST_DATA_DIR) / "objects" / "anim3.gif", bytes));
    auto item = std::make_unique<SImageItem>();
    item->gif = GifAnimation::Decode(bytes);
    EXPECT_NE(item->gif, nullptr);
    return item;
}

// Which GIF frame a placed character shows: by the colour of its first pixel.
int gifFrameOf(const kvtest::SwfFile& swf, uint16_t shapeId)
{
    const kvtest::SwfTag* tag = bitmapTagOf(swf, shapeId);
    const auto* bitmap = tag ? tag->as<kvtest::SwfBitmap>() : nullptr;
    if (!bitmap || bitmap->format != 3 || bitmap->pixels.size() <= bitmap->colorTableSize * 4u)
        return -1;
    const size_t entry = bitmap->pixels[bitmap->colorTableSize * 4u] * 4u;
    const Rgb c { bitmap->pixels[entry], bitmap->pixels[entry + 1], bitmap->pixels[entry + 2] };
    return c == Rgb { 255, 0, 0 } ? 0 : c == Rgb { 0, 255, 0 } ? 1 : c == Rgb { 0, 0, 255 } ? 2 : -1;
}

// The GIF frames on show after each movie frame, bottom first ("0 2": frame
// 2 over frame 0).
std::vector<std::string> framesOnShow(const kvtest::SwfFile& swf)
{
    std::vector<std::string> shown;
    kvtest::SwfDisplayList list(swf);
    while (list.step()) {
        std::string line;
        for (const auto& [depth, id] : list.ids()) {
            if (!line.empty())
                line += ' ';
            line += std::to_string(gifFrameOf(swf, id));
        }
        shown.push_back(line);
    }
    EXPECT_TRUE(list.problems().empty()) << list.problems().front();
    return shown;
}

// The frames take turns over the picture's time, each in a movie frame of its
// own and for its duration rounded to whole movie frames, looping; frame 0
// stays below the later ones (they draw over it), and everything goes one
// frame after the frame of the end. Each placement takes a depth of its own,
// and the count returned is the depths the movie uses.
TEST(SImageExport, GifFramesTakeTurnsOverThePicturesTime)
{
    struct Case {
        const char* name;
        uint32_t documentStart;
        double speed;
        int32_t start, end, frameOffset;
        std::vector<std::string> shown;
        int depths;
    };
    const Case cases[] = {
        { "100 ms frames", 0, 1.0, 0, 1000, 0,
            { "0", "0 1", "0 2", "0 2", "0", "0 1", "0 2", "0 2", "0", "0 1", "0 1", "" }, 6 },
        // 200 ms per movie frame: 110 ms frames take a movie frame each.
        { "200 ms frames, offset 4", 1000, 2.0, 1000, 2400, 4,
            { "", "", "", "", "0", "0 1", "0 2", "0", "0 1", "0 2", "0", "0", "" }, 5 },
    };
    kvtest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetCharacterIds();
        auto item = gifItemFromFixture();
        item->PrepareExport();
        ASSERT_EQ(item->frameBitmaps.size(), 3u);
        glimpser document;
        document.start_time = c.documentStart;
        document.play_speed = c.speed;
        SImage image(c.start, c.end);
        image.item = item.get();
        image.definesBitmap = 1;
        image.x1 = 10, image.y1 = 20, image.x2 = 26, image.y2 = 32; // twice the GIF's 8 × 6
        HFStage stage;
        const int taken = image.AddToMovie(4, 5, stage, &document, 30, c.frameOffset);
        const kvtest::SwfFile swf = writeAndRead(stage, dir, "gif.swf");
        ASSERT_TRUE(swf.ok()) << swf.problems.front();
        EXPECT_EQ(framesOnShow(swf), c.shown);

        std::set<uint16_t> depths;
        for (const kvtest::SwfPlace* place : swf.all<kvtest::SwfPlace>()) {
            depths.insert(place->depth);
            ASSERT_TRUE(place->matrix && place->characterId);
            EXPECT_EQ(place->matrix->scaleX, 2 * 65536);
            EXPECT_EQ(place->matrix->scaleY, 2 * 65536);
            // Frame 2 lies at (2, 1) in the GIF: (4, 2) in the picture.
            const bool small = gifFrameOf(swf, *place->characterId) == 2;
            EXPECT_EQ(place->matrix->translateX, (10 - 4 + (small ? 4 : 0)) * 20 - 2);
            EXPECT_EQ(place->matrix->translateY, (20 - 5 + (small ? 2 : 0)) * 20 - 2);
        }
        EXPECT_EQ(int(depths.size()), taken);
        EXPECT_EQ(*depths.begin(), 30);
        EXPECT_EQ(*depths.rbegin(), 30 + taken - 1);
    }
}

// Pictures sharing one item define its bitmaps once, in the frame where the
// earliest-starting one (the one the export marks) starts, whatever order
// they are added in; the others place the same characters.
TEST(SImageExport, SharedBitmapIsDefinedWhereItIsFirstShown)
{
    for (const bool gif : { false, true }) {
        SCOPED_TRACE(gif ? "GIF" : "still");
        ResetCharacterIds();
        std::unique_ptr<SImageItem> item;
        if (gif) {
            item = gifItemFromFixture();
        } else {
            item = std::make_unique<SImageItem>();
            item->packedImage = picture();
        }
        item->PrepareExport();
        // The early picture is too short to reach the GIF's frame 2.
        SImage late(3000, 3500), early(1000, 1150);
        for (SImage* image : { &late, &early }) {
            image->item = item.get();
            image->x2 = 8, image->y2 = 6;
        }
        early.definesBitmap = 1;
        HFStage stage;
        late.AddToMovie(0, 0, stage, nullptr, 1, 0);
        early.AddToMovie(0, 0, stage, nullptr, 10, 0);
        kvtest::TempDir dir;
        const kvtest::SwfFile swf = writeAndRead(stage, dir, "shared.swf");
        ASSERT_TRUE(swf.ok());
        kvtest::SwfDisplayList list(swf);
        while (list.step()) { }
        EXPECT_TRUE(list.problems().empty()) << list.problems().front();
        const auto frames = swf.frames();
        std::map<uint16_t, size_t> definedIn;
        for (size_t f = 0; f < frames.size(); ++f)
            for (const kvtest::SwfTag* tag : frames[f])
                if (const auto* shape = tag->as<kvtest::SwfShape>()) {
                    EXPECT_TRUE(definedIn.emplace(shape->id, f).second) << "defined twice: " << shape->id;
                }
        for (size_t f = 0; f < frames.size(); ++f)
            for (const kvtest::SwfTag* tag : frames[f])
                if (const auto* place = tag->as<kvtest::SwfPlace>()) {
                    ASSERT_TRUE(place->characterId);
                    ASSERT_TRUE(definedIn.count(*place->characterId)) << "frame " << f;
                    EXPECT_EQ(definedIn[*place->characterId], 10u) << "frame " << f;
                }
    }
}

// The gifsicle fixture placed as a picture, ten times its size, plays in the
// browser player frame after frame: red, lime, the blue box over red (frame
// 0 stays below), and round again. The movie runs at 2 frames per second so
// that each 100 ms movie frame shows for half a second; screenshots every
// 250 ms must show those pictures in that order (the exact frame of each
// GIF frame is checked on the file itself above).
TEST(SImageExport, GifPlaysFrameByFrameInTheBrowserPlayer)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    ResetCharacterIds();
    auto item = gifItemFromFixture();
    item->PrepareExport();
    SImage image(0, 3000);
    image.item = item.get();
    image.definesBitmap = 1;
    image.x1 = 10, image.y1 = 10, image.x2 = 90, image.y2 = 70;
    HFStage stage;
    stage.rate = 2;
    stage.width = 100 * 20;
    stage.height = 80 * 20;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    image.AddToMovie(0, 0, stage, nullptr, 1, 0);
    kvtest::TempDir dir;
    const auto path = dir / "gif.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(path);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.tagCounts.at("DefineBitmap"), 3);

    std::vector<int> times;
    for (int t = 0; t <= 3500; t += 250)
        times.push_back(t);
    const kvtest::SwfPlayResult run = kvtest::playSwf(path, { 100, 80 }, times);
    ASSERT_TRUE(run.ok) << run.error;
    ASSERT_EQ(run.images.size(), times.size());
    auto colourAt = [&](size_t shot, int x, int y) {
        const QColor c(run.images[shot].pixel(x, y));
        auto is = [&](int r, int g, int b) {
            return std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 && std::abs(c.blue() - b) < 40;
        };
        return is(255, 0, 0)    ? 'r'
            : is(0, 255, 0)     ? 'l'
            : is(0, 0, 255)     ? 'b'
            : is(255, 255, 255) ? 'w'
                                : '?';
    };
    // (65, 45) lies in the blue box (30..70, 20..50 on the stage), (25, 25)
    // outside it, (5, 5) outside the picture. Pictures: R red, L lime, B the
    // blue box over red.
    std::string seen;
    for (size_t shot = 0; shot < run.images.size(); ++shot) {
        SCOPED_TRACE(run.pngs[shot].string());
        EXPECT_EQ(colourAt(shot, 5, 5), 'w');
        const std::string look { colourAt(shot, 65, 45), colourAt(shot, 25, 25) };
        const char picture = look == "rr" ? 'R' : look == "ll" ? 'L' : look == "br" ? 'B' : '?';
        EXPECT_NE(picture, '?') << look;
        if (seen.empty() || seen.back() != picture)
            seen += picture;
    }
    EXPECT_NE(seen.find('B'), std::string::npos) << seen;
    EXPECT_NE(std::string("RLBRLBRLBRLB").find(seen), std::string::npos) << seen;
    EXPECT_GE(seen.size(), 4u) << seen; // round at least once
}

} // namespace
} // namespace kv
