/*
 * Pins down the stored record of a cursor entry byte by byte: four 32-bit numbers, an optional
 * shape stored as a BMP file, and from version 18 on a flag byte that may announce a replacement
 * picture with two more numbers. Records are built by hand, read through an Archive, and written
 * again to compare the bytes. An entry read without a shape gets the standard arrow, while one
 * that still holds a recorded icon derives its bitmap from that icon when written. The remaining
 * tests cover damaged and shortened data, ImageMagick's view of a stored shape, and the comparison
 * of two entries.
 */
#include "core/document/cursor_item.h"

#include "core/document/archive_version.h"
#include "core/imaging/bitmap_serialize.h"
#include "core/imaging/magick.h"
#include "record_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

using kvtest::Bytes;

// Placed right after a record. If the reader takes a byte too many or too few, the next readInt32
// gives some other number.
constexpr int32_t kSentinel = 0x5EA7BEEF;

TEST(CursorItem, RecordLayoutAndVersionGates)
{
    const std::vector<uint8_t> shape = kvtest::storedDib32(4, 8, 3);
    const std::vector<uint8_t> picture = kvtest::storedDib32(2, 2, 9);
    struct Case {
        const char* what;
        int version;
        std::vector<uint8_t> stored;
        bool hasShape;
        bool hasReplacement;
        std::vector<uint8_t> written; // what writing the read entry gives
    };
    // What is written can differ from what was read. The first number comes back as 0 because an
    // entry read from a file holds no icon, and the version 17 records gain a replacement byte of
    // 0. A record without a shape is written with the arrow's shape and hotspot.
    const Case cases[] = {
        { "V17: no replacement byte", 17, Bytes().i32(1).i32(3).i32(5).i32(0).raw(shape), true, false,
            Bytes().i32(0).i32(3).i32(5).i32(0).raw(shape).u8(0) },
        { "V18 without replacement", 18, Bytes().i32(0).i32(3).i32(5).i32(1).raw(shape).u8(0), true, false,
            Bytes().i32(0).i32(3).i32(5).i32(1).raw(shape).u8(0) },
        { "V20 with replacement", 20,
            Bytes().i32(0).i32(3).i32(5).i32(0).raw(shape).u8(1).raw(picture).i32(1).i32(-2), true, true,
            Bytes().i32(0).i32(3).i32(5).i32(0).raw(shape).u8(1).raw(picture).i32(1).i32(-2) },
        { "V20 without shape: the arrow", 20,
            Bytes().i32(1).i32(9).i32(9).i32(1).u8(1).raw(picture).i32(0).i32(1), false, true,
            Bytes().i32(0).i32(0).i32(0).i32(0).raw(kvtest::arrowShape()).u8(1).raw(picture).i32(0).i32(1) },
        { "V17 without shape at the end of the data", 17, Bytes().i32(0).i32(9).i32(9).i32(1), false, false,
            Bytes().i32(0).i32(0).i32(0).i32(0).raw(kvtest::arrowShape()).u8(0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedArchiveVersion v(c.version);
        std::vector<uint8_t> stored = c.stored;
        Bytes sentinel;
        sentinel.i32(kSentinel);
        // The last case gets no sentinel on purpose: its data ends right after ibeam, so looking
        // for a shape there meets the end of the data and must still succeed.
        if (c.hasShape || c.hasReplacement) // what follows must still read correctly
            stored.insert(stored.end(), sentinel.bytes().begin(), sentinel.bytes().end());
        Archive in = Archive::forReading(stored);
        cursor_item e;
        // A value that no record holds, so a field left unset by the reader shows up below.
        e.ibeam = 7;
        ASSERT_TRUE(e.serialize(in));
        if (c.hasShape || c.hasReplacement) {
            EXPECT_EQ(in.readInt32(), kSentinel);
        }
        EXPECT_EQ(in.remaining(), 0u);
        ASSERT_TRUE(e.bitmap);
        ASSERT_TRUE(e.bitmap32);
        EXPECT_EQ(e.bitmap32->bitCount(), 32);
        EXPECT_EQ(e.icon, nullptr);
        EXPECT_EQ(e.source_cursor, kNoCursor);
        if (c.hasShape) {
            EXPECT_EQ(e.bitmap->width(), 4);
            EXPECT_EQ(e.bitmap->height(), 8);
            EXPECT_EQ(e.hotspot_x, 3);
            EXPECT_EQ(e.hotspot_y, 5);
        } else {
            // The stored hotspot of 9, 9 and the stored ibeam of 1 belong to a shape that is not
            // there. They are dropped, and the arrow brings its own hotspot.
            const CursorImage arrow = CursorImage::arrow();
            EXPECT_TRUE(*e.bitmap == *StackCursorBitmaps(arrow));
            EXPECT_EQ(e.hotspot_x, arrow.hotspot.x);
            EXPECT_EQ(e.hotspot_y, arrow.hotspot.y);
            EXPECT_EQ(e.ibeam, 0);
        }
        EXPECT_EQ(e.replacement != nullptr, c.hasReplacement);
        if (c.hasReplacement) {
            EXPECT_EQ(e.replacement->bitCount(), 32);
            EXPECT_EQ(e.replacement->width(), 2);
        }
        EXPECT_EQ(kvtest::written(e), c.written.empty() ? c.stored : c.written);
    }
}

TEST(CursorItem, ShapelessRecordsInARowStayAligned)
{
    // Two records without a shape, then one with: each reader's look-ahead
    // must go back to the byte after ibeam.
    ScopedArchiveVersion v(kCurrentFileVersion);
    const std::vector<uint8_t> shape = kvtest::storedDib32(2, 4, 1);
    // The first two records are 17 bytes each, four numbers and the flag, so the third starts at
    // byte 34. A look-ahead that left the reader even one byte off would spoil the hotspot 5, 6
    // and the sentinel.
    const std::vector<uint8_t> stored = Bytes()
                                            .i32(0)
                                            .i32(1)
                                            .i32(2)
                                            .i32(0)
                                            .u8(0)
                                            .i32(0)
                                            .i32(3)
                                            .i32(4)
                                            .i32(1)
                                            .u8(0)
                                            .i32(0)
                                            .i32(5)
                                            .i32(6)
                                            .i32(0)
                                            .raw(shape)
                                            .u8(0)
                                            .i32(kSentinel);
    Archive in = Archive::forReading(stored);
    cursor_item e[3];
    for (cursor_item& c : e)
        ASSERT_TRUE(c.serialize(in));
    EXPECT_EQ(in.readInt32(), kSentinel);
    // A width of 32 shows the arrow was put in; the third entry keeps its own shape, 2 wide.
    EXPECT_EQ(e[0].bitmap->width(), 32);
    EXPECT_EQ(e[1].bitmap->width(), 32);
    EXPECT_EQ(e[2].bitmap->width(), 2);
    EXPECT_EQ(e[2].hotspot_x, 5);
    EXPECT_EQ(e[2].hotspot_y, 6);
}

TEST(CursorItem, UnreadableReplacementIsADamagedFile)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    std::vector<uint8_t> picture = kvtest::storedDib32(2, 2, 9);
    // Byte 14 follows the 14-byte BMP file header and begins the information header with that
    // header's size. The flag byte before the picture promises one, so a picture that cannot be
    // read is an error here, whereas a missing shape is replaced by the arrow.
    picture[14] = 12; // not a 40-byte information header
    const std::vector<uint8_t> stored = Bytes()
                                            .i32(0)
                                            .i32(0)
                                            .i32(0)
                                            .i32(0)
                                            .raw(kvtest::storedDib32(2, 4, 1))
                                            .u8(1)
                                            .raw(picture)
                                            .i32(0)
                                            .i32(0);
    cursor_item e;
    kvtest::expectReadThrows(e, stored, ArchiveException::Cause::BadData);
}

// A picture cut short is the end of the file, not a record without picture:
// reading on from the picture's start would take its bytes for the fields
// that follow.
TEST(CursorItem, PictureCutShortIsTheEndOfTheFile)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    const std::vector<uint8_t> shape = kvtest::arrowShape(); // with a colour table
    const std::vector<uint8_t> picture = kvtest::storedDib32(2, 2, 9);
    // Bytes 10 and up of a BMP file hold the offset of the pixel bits, little-endian; the low two
    // bytes are enough for a picture this small.
    const uint32_t bitsAt = uint32_t(shape[10]) | uint32_t(shape[11]) << 8;
    // 54 is the file header plus the information header, 14 + 40. Only a larger offset leaves room
    // for the colour table that the first case cuts into.
    ASSERT_GT(bitsAt, 54u);
    const std::vector<uint8_t> head = Bytes().i32(0).i32(1).i32(2).i32(0).bytes();
    const std::vector<uint8_t> whole = Bytes().raw(head).raw(shape).u8(1).raw(picture).i32(0).i32(0).bytes();
    // The added 1 is the flag byte between the shape and the replacement.
    const size_t replacementAt = head.size() + shape.size() + 1;
    const struct {
        const char* what;
        size_t cut;
    } cases[] = {
        { "inside the shape's colour table", head.size() + 54 + 3 },
        { "inside the shape's bits", head.size() + bitsAt + 5 },
        { "before the shape's last byte", head.size() + shape.size() - 1 },
        { "inside the replacement's bits", replacementAt + picture.size() - 2 },
    };
    // A cut keeps the bytes before it, so the first case ends 3 bytes into the colour table and
    // the third lacks just one byte of the shape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cursor_item e;
        kvtest::expectReadThrows(e,
            std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(c.cut)),
            ArchiveException::Cause::EndOfFile);
    }
}

// Builds a 6 by 6 pointer with every fourth pixel fully transparent and the rest opaque. Red,
// green and blue are 3, 5 and 7 times the index; the last pixel, 35, gives 105, 175 and 245, so no
// channel carries into its neighbour and each opaque pixel has its own colour. isIcon is set
// before the image is shared as const.
std::shared_ptr<const CursorImage> colourPointer(Point hotspot, bool isIcon)
{
    std::vector<uint32_t> argb(6 * 6);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = i % 4 == 0 ? 0 : 0xFF000000u | uint32_t(i * 0x030507);
    auto image = CursorImage::fromArgb32(6, 6, argb.data(), hotspot);
    image->isIcon = isIcon;
    return std::shared_ptr<const CursorImage>(std::move(image));
}

TEST(CursorItem, WritingARecordedEntryTakesItsIcon)
{
    for (bool isIcon : { false, true }) {
        cursor_item e;
        e.icon = colourPointer(Point { 3, 5 }, isIcon);
        e.hotspot_x = 30; // the icon's own hotspot is written
        e.ibeam = 1;
        const std::vector<uint8_t> record = kvtest::written(e);
        // Writing also changes the entry: it now holds the bitmap made from its icon.
        ASSERT_TRUE(e.bitmap);
        EXPECT_TRUE(*e.bitmap == *StackCursorBitmaps(*e.icon));
        // The expected shape bytes come from storing a freshly stacked bitmap, apart from the
        // entry under test. The first number of the record tells whether the pointer was an icon.
        Archive check = Archive::forWriting();
        std::unique_ptr<Dib> stacked = StackCursorBitmaps(*e.icon);
        ASSERT_TRUE(bitmap_store(*stacked, check));
        EXPECT_EQ(record, Bytes().i32(isIcon ? 1 : 0).i32(3).i32(5).i32(1).raw(check.bytes()).u8(0).bytes());
    }
}

// Lists the pixels row by row as red, green, blue and drops the top byte, so that the result
// compares directly with magickPixels.
std::vector<uint8_t> rgbOf(const Dib& d)
{
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < d.height(); ++y)
        for (int32_t x = 0; x < d.width(); ++x) {
            const uint32_t p = d.pixel(x, y);
            out.insert(out.end(), { uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p) });
        }
    return out;
}

TEST(CursorItem, StoredShapeOpensAsABmpFileInImageMagick)
{
    if (!kvtest::haveConvert())
        GTEST_SKIP() << "ImageMagick is not installed";
    kvtest::TempDir dir;
    cursor_item colour;
    colour.icon = colourPointer(Point { 1, 1 }, false);
    cursor_item mono = cursor_item::arrow();
    for (cursor_item* e : { &colour, &mono }) {
        const std::vector<uint8_t> record = kvtest::written(*e);
        // The shape starts at byte 16, after the four numbers, and a BMP file keeps its own size
        // from its byte 2 on, hence 18. Three of the four size bytes are read, which covers sizes
        // below 16 MiB.
        const uint32_t size = uint32_t(record[18]) | uint32_t(record[19]) << 8 | uint32_t(record[20]) << 16;
        ASSERT_LE(16 + size, record.size());
        const auto file = dir / (e == &mono ? "mono.bmp" : "colour.bmp");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the programs below open it.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(record.data() + 16), size);
        // BMP3: a Windows bitmap with the 40-byte information header.
        auto format = kvtest::programOutput({ "identify", "-format", "%m %w %h", file.string() });
        ASSERT_TRUE(format);
        EXPECT_EQ(std::string(format->begin(), format->end()),
            "BMP3 " + std::to_string(e->bitmap->width()) + " " + std::to_string(e->bitmap->height()));
        auto theirs = kvtest::magickPixels(file.string());
        ASSERT_TRUE(theirs);
        // The entry's bitmap can be used here because writing the record above has already set it
        // for the entry that began with only an icon.
        EXPECT_EQ(*theirs, rgbOf(*e->bitmap));
    }
}

TEST(CursorItem, SameShape)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    cursor_item recorded;
    recorded.icon = colourPointer(Point { 2, 2 }, false);
    // The record takes its hotspot from the icon, so the entry needs the same 2, 2 to match what
    // is loaded back from it.
    recorded.hotspot_x = 2;
    recorded.hotspot_y = 2;
    std::vector<uint8_t> record = kvtest::written(recorded);
    Archive in = Archive::forReading(record);
    cursor_item loaded;
    loaded.serialize(in);

    cursor_item otherHotspot = loaded;
    otherHotspot.hotspot_x = 3;
    cursor_item noBitmap = loaded;
    noBitmap.bitmap.reset();
    cursor_item withReplacement = loaded;
    withReplacement.replacement = CreateDib32(2, 2);
    cursor_item otherPixels = loaded;
    // The pixel is changed in a new Dib, so the bitmap of loaded, the reference for all the cases,
    // stays as it was read.
    auto changed = std::make_unique<Dib>(*loaded.bitmap);
    changed->setPixel(0, 7, 0x123456);
    otherPixels.bitmap = std::move(changed);
    cursor_item arrow = cursor_item::arrow();

    struct Case {
        const char* what;
        const cursor_item* other;
        bool same;
    };
    const Case cases[] = {
        { "itself", &loaded, true },
        { "the recorded entry it was saved from", &recorded, true },
        { "no other", nullptr, false },
        { "another hotspot", &otherHotspot, false },
        { "no bitmap", &noBitmap, false },
        { "a replacement picture", &withReplacement, false },
        { "one pixel differs", &otherPixels, false },
        { "another size", &arrow, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loaded.same_shape(c.other), c.same);
        if (c.other) {
            // The answer must not depend on which entry is asked, so each pair is also compared
            // the other way round; the null case has no entry to ask.
            EXPECT_EQ(c.other->same_shape(&loaded), c.same);
        }
    }
}

} // namespace
} // namespace kv
