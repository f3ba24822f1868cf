/*
 * Checks a picture item and the picture object that shows it: GIF decoding, choosing and composing
 * frames, drawing, and the stored record. The helpers at the top build the inputs, either the GIF
 * fixture or a small generated picture whose four quarters differ. Most tests fill an SImageItem's
 * gif or packedImage directly and then call its methods. The later ones point an SImage at such an
 * item by a plain pointer, so the test keeps the item alive while the picture uses it. Expected
 * pixels and frame numbers follow from the fixture's frame sizes and durations.
 */
#include "objects/s_image_item.h"

#include "core/imaging/surface.h"
#include "objects/gif_animation.h"
#include "objects/object_dialogs.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/canvas.h"
#include "record_bytes.h"

#include "support/same_bytes.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::storeRecord;

using Bytes = std::vector<uint8_t>;

// A failed read is reported but does not stop the test, so the caller goes on with whatever bytes
// there are.
Bytes fixtureGif()
{
    Bytes bytes;
    EXPECT_TRUE(ReadWholeFile(std::filesystem::path(KV_TEST_DATA_DIR) / "objects" / "anim3.gif", bytes));
    return bytes;
}

// The name mixes upper and lower case so that the record test shows that case survives storing.
std::unique_ptr<SImageItem> namedGifItem()
{
    auto item = std::make_unique<SImageItem>();
    item->name = "/pictures/Anim3.gif";
    item->gif = GifAnimation::Decode(fixtureGif());
    EXPECT_NE(item->gif, nullptr);
    return item;
}

// A 24-bit picture with a distinct colour per quarter.
PackedImage quarters(int w, int h)
{
    SurfacePtr s = surface_alloc(w, h, 24, 0xFF0000, 0xFF00, 0xFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Three bytes per pixel, blue first. The top left quarter becomes red plus blue, the
            // top right red, the bottom left blue and the bottom right black.
            uint8_t* p = s->row(y) + x * 3;
            p[0] = x < w / 2 ? 0xFF : 0; // blue
            p[2] = y < h / 2 ? 0xFF : 0; // red
        }
    return lossless_encode(*s, PACK_ZLIB);
}

// Compares the three colour bytes one by one and allows each a difference of 4. The top byte is
// ignored, so alpha plays no part.
bool near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 4)
            return false;
    return true;
}

TEST(GifAnimation, DecodesTheFixtureFrames)
{
    const auto gif = GifAnimation::Decode(fixtureGif());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->screenWidth(), 8);
    EXPECT_EQ(gif->screenHeight(), 6);
    ASSERT_EQ(gif->frames().size(), 3u);
    EXPECT_EQ(gif->frames()[2].left, 2);
    EXPECT_EQ(gif->frames()[2].top, 1);
    EXPECT_EQ(gif->frames()[2].width, 4);
    // The animation keeps the file's bytes unchanged beside the decoded frames; the record and
    // clone tests below compare the same bytes.
    EXPECT_TRUE(kvtest::SameBytes(gif->bytes(), fixtureGif()));
}

TEST(GifAnimation, DamagedFilesGiveNothingOrFewerFrames)
{
    const Bytes good = fixtureGif();
    // Tries each proper prefix of the file, from no bytes to one byte short. Decode may return
    // null or an animation, but a cut file must not yield more than the fixture's three frames.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const auto gif = GifAnimation::Decode(std::span(good).first(cut));
        if (gif) {
            EXPECT_LE(gif->frames().size(), 3u);
        }
    }
    // The signature alone is not enough: these 10 bytes end inside the 13 that the GIF header and
    // screen descriptor take. The next case has no signature at all.
    EXPECT_EQ(GifAnimation::Decode(Bytes { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0 }), nullptr);
    EXPECT_EQ(GifAnimation::Decode(Bytes(40, 0x5A)), nullptr);
}

TEST(SImageItemGif, FrameDurationsAndFramesByTime)
{
    auto item = namedGifItem();
    EXPECT_EQ(item->GetFrameCount(), 3);
    std::vector<int> durations;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(item->SetFrame(i));
        durations.push_back(item->GetFrameDuration());
    }
    EXPECT_EQ(durations, (std::vector<int> { 110, 110, 210 }));

    struct Case {
        uint32_t ms;
        int frame;
    };
    // The loop above left the item on its last frame, so go back to the first before asking by
    // time.
    item->SetFrame(0);
    // Frames start at 0, 110 and 220 ms, and a time between two starts gives the later frame: 50
    // gives frame 1 and 150 gives frame 2. The durations add up to 430 ms, after which the time
    // wraps, so 430 counts as 0 and 480 as 50.
    for (const Case c :
        { Case { 0, 0 }, Case { 50, 1 }, Case { 150, 2 }, Case { 430 + 50, 1 }, Case { 430, 0 } }) {
        EXPECT_TRUE(item->SetFrameByTime(c.ms));
        EXPECT_EQ(item->GetCurrentFrame(), c.frame) << c.ms << " ms";
    }
    // Stepping wraps at both ends: -1 gives the last frame, and the frame after the last is the
    // first.
    EXPECT_TRUE(item->SetFrame(-1));
    EXPECT_EQ(item->GetCurrentFrame(), 2);
    EXPECT_TRUE(item->NextFrame());
    EXPECT_EQ(item->GetCurrentFrame(), 0);
}

TEST(SImageItemGif, FramesComposeOverTheEarlierOnes)
{
    auto item = namedGifItem();
    // The bitmap has to exist before its pixels are read; the SetFrame calls below then change
    // what it shows.
    item->CreateBitmap();
    ASSERT_NE(item->bitmap, nullptr);
    EXPECT_EQ(item->bitmap->pixel(0, 0), 0xFFFF0000u); // red, opaque
    item->SetFrame(1);
    EXPECT_EQ(item->bitmap->pixel(7, 5), 0xFF00FF00u);
    item->SetFrame(2);
    // Frame 2 starts at (2, 1) and is 4 pixels wide, so its columns are 2 to 5. These two pixels
    // are its opposite corners.
    EXPECT_EQ(item->bitmap->pixel(2, 1), 0xFF0000FFu);
    EXPECT_EQ(item->bitmap->pixel(5, 3), 0xFF0000FFu);
    EXPECT_EQ(item->bitmap->pixel(1, 1), 0xFF00FF00u); // outside the small frame: still frame 1
    EXPECT_EQ(item->GetSize(), (Size { 8, 6 }));
}

// A frame without any colour table, its index 0 transparent: every index it
// uses gets an entry in its movie form, as it is drawn (transparent, or
// opaque black past the palette).
TEST(SImageItemGif, FrameBuffersGiveEveryIndexTheColourItIsDrawnIn)
{
    const Bytes bytes { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0, 0, 0, // 2 × 1, no global table
        0x21, 0xF9, 4, 1, 0, 0, 0, 0, // graphic control: index 0 transparent
        0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0, // image 2 × 1, no local table
        2, 2, 0xC4, 0x0A, 0, // LZW: clear, 0, 3, end
        0x3B };
    SImageItem item;
    item.gif = GifAnimation::Decode(bytes);
    ASSERT_NE(item.gif, nullptr);
    const GifFrame& frame = item.gif->frames().at(0);
    ASSERT_EQ(frame.indices, (Bytes { 0, 3 }));
    EXPECT_TRUE(frame.palette.empty());
    // The pixels use just 0 and 3, yet the count has to reach the highest index, so it is 3 + 1 =
    // 4.
    EXPECT_EQ(GifFrameColourCount(frame), 4);
    // Four entries of four bytes come first, the last byte being alpha: entry 0 is fully
    // transparent and entries 1 to 3 are opaque black. The row of two indices is then padded to
    // four bytes.
    EXPECT_EQ(GifFrameBuffer(*item.gif, 0),
        (Bytes { 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, /* rows */ 0, 3, 0, 0 }));
    item.CreateBitmap();
    EXPECT_EQ(item.bitmap->pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(item.bitmap->pixel(1, 0), 0xFF000000u);
    item.PrepareExport();
    EXPECT_EQ(item.frameBitmaps.size(), 1u);
}

TEST(SImageItem, WithoutGifTheFrameCallsDoNothing)
{
    SImageItem item;
    // A still picture counts as one frame of no duration, and its size comes from the packed
    // picture.
    item.packedImage = quarters(4, 4);
    EXPECT_FALSE(item.NextFrame());
    EXPECT_FALSE(item.SetFrame(1));
    EXPECT_FALSE(item.SetFrameByTime(100));
    EXPECT_EQ(item.GetFrameCount(), 1);
    EXPECT_EQ(item.GetCurrentFrame(), 0);
    EXPECT_EQ(item.GetFrameDuration(), 0);
    EXPECT_EQ(item.GetSize(), (Size { 4, 4 }));
}

TEST(SImageItemRecord, RoundTripsAcrossVersions)
{
    auto item = namedGifItem();
    item->packedImage = quarters(4, 4);
    const Bytes bytes = storeRecord(*item);
    SImageItem back;
    Archive ar = Archive::forReading(bytes);
    back.Serialize(ar, 20);
    // Nothing left over means that the reader took exactly what the writer stored. Storing the
    // copy again must then give the same bytes.
    EXPECT_EQ(ar.remaining(), 0u);
    EXPECT_EQ(back.name, "/pictures/Anim3.gif");
    ASSERT_NE(back.gif, nullptr);
    EXPECT_TRUE(kvtest::SameBytes(back.gif->bytes(), fixtureGif()));
    EXPECT_EQ(storeRecord(back), bytes);

    // A version-16 record has no GIF field; writing adds it.
    SImageItem still;
    still.name = "a.bmp";
    still.packedImage = quarters(2, 2);
    Bytes old = storeRecord(still);
    // Without a GIF the record ends in a four-byte size of zero. Cutting it off leaves the older
    // form, and the 0x77 added next is a marker: reading it back shows that Serialize stopped
    // right after the picture.
    old.resize(old.size() - 4);
    old.push_back(0x77);
    Archive ar16 = Archive::forReading(old);
    SImageItem read16;
    read16.Serialize(ar16, 16);
    EXPECT_EQ(ar16.readByte(), 0x77);
    EXPECT_EQ(read16.packedImage, still.packedImage);
    EXPECT_EQ(storeRecord(read16), storeRecord(still));
}

TEST(SImageItemRecord, BadSizesThrow)
{
    // Each record is a name length, the name, a 32-bit packed size with its bytes, then a 32-bit
    // GIF size with its bytes, low byte first. The second case asks for 9 bytes where 2 remain,
    // the last for 50 where 1 remains.
    const Bytes cases[] = {
        { 1, 'a', 0xFF, 0xFF, 0xFF, 0xFF }, // negative packed size
        { 1, 'a', 9, 0, 0, 0, 1, 2 }, // more packed bytes than remain
        { 1, 'a', 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF }, // negative GIF size
        { 1, 'a', 0, 0, 0, 0, 50, 0, 0, 0, 'G' }, // GIF cut short
    };
    for (const Bytes& bytes : cases) {
        Archive ar = Archive::forReading(bytes);
        SImageItem item;
        EXPECT_THROW(item.Serialize(ar, 20), ArchiveException);
    }
}

TEST(SImageItem, CloneCopiesThePictureButNoBitmaps)
{
    auto item = namedGifItem();
    item->useCount = 3;
    item->extraValue = 7;
    // Made before cloning, so that the null bitmap in the copy shows it was left out and not
    // merely never created.
    item->CreateBitmap();
    const auto copy = item->Clone();
    EXPECT_EQ(copy->name, item->name);
    EXPECT_EQ(copy->useCount, 3);
    EXPECT_EQ(copy->extraValue, 7);
    ASSERT_NE(copy->gif, nullptr);
    // The copy has an animation object of its own with equal bytes, so neither item depends on the
    // other's.
    EXPECT_NE(copy->gif.get(), item->gif.get());
    EXPECT_TRUE(kvtest::SameBytes(copy->gif->bytes(), item->gif->bytes()));
    EXPECT_EQ(copy->bitmap, nullptr);
}

TEST(SImageItem, DrawsAtItsSizeOrThroughOneScaledBitmap)
{
    SImageItem item;
    item.packedImage = quarters(4, 4);
    auto target = Dib::create(20, 20, 24);
    Canvas canvas(*target);
    EXPECT_TRUE(item.Draw(canvas, 1, 1, 4, 4));
    EXPECT_EQ(item.scaledBitmap, nullptr);
    EXPECT_EQ(target->pixel(1, 1), 0xFF00FFu); // red + blue
    // Drawn from (1, 1), the picture's last pixel (3, 3) lands here, in the black quarter.
    EXPECT_EQ(target->pixel(4, 4), 0u);

    EXPECT_TRUE(item.Draw(canvas, 10, 10, 8, 8));
    ASSERT_NE(item.scaledBitmap, nullptr);
    const Dib* scaled = item.scaledBitmap.get();
    // Same size again: the pointer must not change, which shows that the cached bitmap was reused.
    EXPECT_TRUE(item.Draw(canvas, 10, 10, 8, 8));
    EXPECT_EQ(item.scaledBitmap.get(), scaled) << "the scaled bitmap is built once";
    // The smooth scaler may round corner pixels by a step or two.
    EXPECT_TRUE(near(target->pixel(10, 10), 0xFF00FFu)) << std::hex << target->pixel(10, 10);
    EXPECT_TRUE(near(target->pixel(17, 17), 0u));
    EXPECT_TRUE(near(target->pixel(17, 10), 0xFF0000u));

    // Drawing at the picture's own size needs no scaling and also drops the bitmap kept for 8 × 8.
    EXPECT_TRUE(item.Draw(canvas, 0, 0, 4, 4));
    EXPECT_EQ(item.scaledBitmap, nullptr);
}

TEST(SImageItem, GifDrawsWithItsTransparency)
{
    auto item = namedGifItem();
    auto target = Dib::create(8, 6, 24);
    Canvas canvas(*target);
    // Twice the GIF's 8 × 6, yet no scaled bitmap is kept, unlike for a still picture.
    EXPECT_TRUE(item->Draw(canvas, 0, 0, 16, 12));
    EXPECT_EQ(target->pixel(0, 0), 0xFF0000u);
    EXPECT_EQ(item->scaledBitmap, nullptr);
}

TEST(SImage, RecordCloneAndRelease)
{
    SImage picture(100, 900);
    picture.fileName = "/Pictures/Logo.PNG";
    picture.x2 = 10;
    Archive out = Archive::forWriting();
    picture.Serialize(out, 20);
    const Bytes bytes = out.takeBytes();
    Archive in = Archive::forReading(bytes);
    SImage back(0, 0);
    back.Serialize(in, 20);
    EXPECT_EQ(back.type, SHAP_IMAGE);
    EXPECT_EQ(back.fileName, "/Pictures/Logo.PNG");
    EXPECT_EQ(in.remaining(), 0u);

    SImageItem item;
    // Setting the pointer by hand does not touch the count, so 2 stands for two users. The clone
    // starts without an item and takes no share, and releasing the picture brings the count to 1.
    item.useCount = 2;
    picture.item = &item;
    const auto clone = picture.Clone();
    EXPECT_EQ(static_cast<SImage&>(*clone).item, nullptr);
    EXPECT_EQ(static_cast<SImage&>(*clone).fileName, "/Pictures/Logo.PNG");
    picture.ReleaseResources();
    EXPECT_EQ(item.useCount, 1);
    EXPECT_EQ(picture.item, nullptr);
}

TEST(SImage, DrawsTheFrameOfTheTimeInsideItsSpan)
{
    auto item = namedGifItem();
    SImage picture(1000, 3000);
    picture.item = item.get();
    picture.x1 = 2;
    picture.y1 = 2;
    picture.x2 = 10;
    picture.y2 = 8;
    auto target = Dib::create(30, 30, 24);
    Canvas canvas(*target);
    picture.Draw(canvas, 10, 10, 100, DRAW_FULL, 500); // before the start: nothing
    EXPECT_EQ(target->pixel(12, 12), 0u);
    // 1050 is 50 ms after the start at 1000, which gives frame 1 as in the frame-by-time test.
    picture.Draw(canvas, 10, 10, 100, DRAW_FULL, 1050);
    EXPECT_EQ(item->GetCurrentFrame(), 1);
    // The origin 10 plus x1 and y1 of 2 puts the 8 × 6 picture at columns 12 to 19 and rows 12 to
    // 17. The next pixel checked is its far corner, and (20, 18) lies just outside.
    EXPECT_EQ(target->pixel(12, 12), 0x00FF00u);
    EXPECT_EQ(target->pixel(19, 17), 0x00FF00u);
    EXPECT_EQ(target->pixel(20, 18), 0u);
}

TEST(SImage, DrawsInAGroupAsItDoesAlone)
{
    // The group asks at its own times; the picture shows the frame of the
    // same distance from its start, as the exported movie does.
    auto item = namedGifItem();
    auto picture = std::make_unique<SImage>(1000, 3000);
    picture->item = item.get();
    picture->x1 = 2, picture->y1 = 2, picture->x2 = 10, picture->y2 = 8;
    SGroup group(1000, 3000);
    // The group owns the picture from here on, while the item still belongs to the test.
    group.AddChild(std::move(picture));
    auto target = Dib::create(30, 30, 24);
    Canvas canvas(*target);
    group.Draw(canvas, 10, 10, 100, DRAW_FULL, 1050);
    EXPECT_EQ(item->GetCurrentFrame(), 1);
    EXPECT_EQ(target->pixel(12, 12), 0x00FF00u);
    EXPECT_EQ(target->pixel(19, 17), 0x00FF00u);
    EXPECT_EQ(target->pixel(20, 18), 0u);
    group.ReleaseResources();
}

// Answers the image dialog at once, as if the user had confirmed a file and an item. The item is
// borrowed from the test.
class PictureDialog : public ObjectDialogs {
public:
    SImageItem* answerItem = nullptr;
    bool RunImageDialog(ImageDialogValues& values) override
    {
        values.fileName = "/Media/Chart.JPG";
        values.item = answerItem;
        return true;
    }
};

TEST(SImage, EditKeepsTheNameInItsOwnCase)
{
    SImageItem item;
    PictureDialog dialog;
    dialog.answerItem = &item;
    SImage picture(0, 100);
    // Edit takes over both the name and the item that the confirmed dialog left in its values,
    // with the capitals in the name kept.
    EXPECT_TRUE(picture.Edit(dialog));
    EXPECT_EQ(picture.fileName, "/Media/Chart.JPG");
    EXPECT_EQ(picture.item, &item);
}

} // namespace
} // namespace kv
