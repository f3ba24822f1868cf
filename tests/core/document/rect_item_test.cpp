/*
 * Checks how a rect_item goes to and from its stored record, and how it copies, drops and
 * validates its blocks. The layout tests pair frameOf, which fills a frame in memory, with
 * blocksOf, which spells out the bytes of the same blocks, so the two must change together. A
 * ScopedArchiveVersion sets the file version and has to stay in scope around the serialize calls.
 * Counts out of range are refused with false and a log entry, impossible block sizes with an
 * exception, and check_bug reports through a message box.
 */
#include "core/document/rect_item.h"

#include "core/document/archive_version.h"
#include "core/imaging/packed_image.h"
#include "core/util/msglog.h"
#include "record_bytes.h"
#include "support/fake_app_services.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::Bytes;

// A frame of n blocks; block i holds i + 1 bytes of value i.
std::unique_ptr<rect_item> frameOf(int n, uint32_t time)
{
    // stored_blocks keeps its initial 255, which makes the record hold as many blocks as count
    // says. The caller must keep n within the frame's slots, since nothing here checks it.
    auto f = std::make_unique<rect_item>();
    f->count = uint8_t(n);
    f->time = time;
    for (int i = 0; i < n; ++i) {
        f->kinds[i] = uint8_t(i % 2 ? BLOCK_JPEG : BLOCK_PACKED);
        f->rects[i] = Rect { i, 2 * i, 10 + i, 20 + i };
        f->data[i].assign(size_t(i + 1), uint8_t(i));
    }
    return f;
}

// The block part of a record for frameOf.
Bytes& blocksOf(Bytes& b, int n)
{
    for (int i = 0; i < n; ++i) {
        // The kinds are literal numbers, so a changed BLOCK_ constant would show up as a mismatch.
        // Block 1 is kind 1, rectangle 1, 2, 11, 21, size 2 and the bytes 01 01: 23 bytes with its
        // 16-byte rectangle and 4-byte size.
        b.u8(i % 2 ? 1 : 2).rect(i, 2 * i, 10 + i, 20 + i).i32(i + 1);
        for (int k = 0; k <= i; ++k)
            b.u8(uint32_t(i));
    }
    return b;
}

TEST(RectItem, NewFrameIsEmpty)
{
    rect_item f;
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.stored_blocks, 255);
    for (int i = 0; i < rect_item::kSlots; ++i) {
        EXPECT_EQ(f.kinds[i], BLOCK_PACKED);
        EXPECT_TRUE(f.data[i].empty());
    }
}

TEST(RectItem, RecordLayoutByVersion)
{
    // Reading each older form gives the same frame; writing always gives the
    // current form.
    const std::vector<uint8_t> current = blocksOf(Bytes().u8(2).u8(255).i32(1200), 2);
    struct Case {
        int version;
        std::vector<uint8_t> stored;
    };
    // Versions 1 and 3 have a 16-bit field after the count, versions 4 and 5 have stored_blocks
    // before that field, and these four end with a string; from version 6 on, both the field and
    // the string are gone. The times 1234, 1299 and 1250 must all be read as 1200, rounded down to
    // a multiple of 100.
    const Case cases[] = {
        { 1, blocksOf(Bytes().u8(2).u16(0xBEEF).i32(1234), 2).text("old") }, // reserved, no stored_blocks
        { 3, blocksOf(Bytes().u8(2).u16(0).i32(1299), 2).text("") },
        { 4, blocksOf(Bytes().u8(2).u8(255).u16(7).i32(1200), 2).text("xyz") },
        { 5, blocksOf(Bytes().u8(2).u8(255).u16(7).i32(1250), 2).text("x") },
        { 6, current },
        { 20, current },
        { 21, current },
    };
    auto expected = frameOf(2, 1200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ScopedArchiveVersion v(c.version);
        Archive in = Archive::forReading(c.stored);
        rect_item f;
        ASSERT_TRUE(f.serialize(in));
        // Nothing may remain, which shows that the trailing string of the older forms is consumed;
        // otherwise the next frame in a file would start at the wrong byte.
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(f.count, 2);
        EXPECT_EQ(f.stored_blocks, 255);
        EXPECT_EQ(f.time, 1200u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(f.kinds[i], expected->kinds[i]);
            EXPECT_EQ(f.rects[i], expected->rects[i]);
            EXPECT_EQ(f.data[i], expected->data[i]);
        }
        // The version under test is still in scope here, so this proves that writing ignores it.
        EXPECT_EQ(kvtest::written(f), current);
    }
}

TEST(RectItem, StoredBlocksDecidesHowManyBlocksTheRecordHolds)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    auto f = frameOf(3, 500);
    // The count stays 3 while the record carries block 0 alone: 6 header bytes and 22 block bytes.
    // A reader must therefore take the number of blocks from stored_blocks and leave the other
    // slots empty.
    f->stored_blocks = 1;
    const std::vector<uint8_t> bytes = kvtest::written(*f);
    EXPECT_EQ(bytes, blocksOf(Bytes().u8(3).u8(1).i32(500), 1).bytes());
    Archive in = Archive::forReading(bytes);
    rect_item back;
    ASSERT_TRUE(back.serialize(in));
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.stored_blocks, 1);
    EXPECT_EQ(back.data[0], f->data[0]);
    EXPECT_TRUE(back.data[1].empty());
}

TEST(RectItem, SevenBlocksAtMost)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    auto seven = frameOf(7, 100);
    const std::vector<uint8_t> bytes = kvtest::written(*seven);
    EXPECT_EQ(bytes, blocksOf(Bytes().u8(7).u8(255).i32(100), 7).bytes());

    // Emptying the log first makes entry 0 the message of the refusal that follows.
    msglog_free();
    auto eight = frameOf(7, 100);
    // Raising the count is enough to be refused, and the empty output below shows that the check
    // comes before the first byte is written.
    eight->count = 8;
    Archive out = Archive::forWriting();
    EXPECT_FALSE(eight->serialize(out));
    EXPECT_TRUE(out.bytes().empty());
    EXPECT_EQ(msglog_entry(0), "rect_item::serialize ERROR[0]");

    // The first record goes on with the kind byte of an eighth block, so it is the count that must
    // stop the reader. In the second, 9 is neither the special 255 nor a number of blocks that a
    // frame can hold.
    const std::vector<std::vector<uint8_t>> refused = {
        blocksOf(Bytes().u8(8).u8(255).i32(100), 7).u8(2), // count 8
        blocksOf(Bytes().u8(2).u8(9).i32(100), 2), // 9 stored blocks
    };
    for (const auto& record : refused) {
        msglog_free();
        Archive in = Archive::forReading(record);
        rect_item f;
        EXPECT_FALSE(f.serialize(in));
        EXPECT_EQ(msglog_entry(0), "rect_item::serialize ERROR[1]");
        // A refused record must leave no block behind in the frame.
        for (const auto& d : f.data)
            EXPECT_TRUE(d.empty());
    }
}

TEST(RectItem, DamagedBlockSizesAreRefused)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        ArchiveException::Cause cause;
    };
    // A size is compared with the bytes that remain, so an impossible one is BadData: in the third
    // case 5 are announced and 4 follow. Running out inside a fixed field is EndOfFile instead, as
    // in the last case, where 4 of the 16 rectangle bytes are there.
    const Case cases[] = {
        { "negative size", Bytes().u8(1).u8(255).i32(0).u8(2).rect(0, 0, 1, 1).i32(-5).i32(0),
            ArchiveException::Cause::BadData },
        { "size past the end", Bytes().u8(1).u8(255).i32(0).u8(2).rect(0, 0, 1, 1).i32(0x7FFFFFFF).i32(0),
            ArchiveException::Cause::BadData },
        { "one byte short", Bytes().u8(1).u8(255).i32(0).u8(2).rect(0, 0, 1, 1).i32(5).i32(0),
            ArchiveException::Cause::BadData },
        { "cut in the rectangle", Bytes().u8(1).u8(255).i32(0).u8(2).i32(0),
            ArchiveException::Cause::EndOfFile },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rect_item f;
        kvtest::expectReadThrows(f, c.record, c.cause);
    }
}

TEST(RectItem, CloneCopiesTheStoredBlocksAndFreeDataDropsThem)
{
    auto f = frameOf(3, 700);
    // Two of the three blocks count as stored, so Clone must copy slots 0 and 1 and leave slot 2
    // empty, although the copy still reports a count of 3.
    f->stored_blocks = 2;
    auto copy = f->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->count, 3);
    EXPECT_EQ(copy->stored_blocks, 2);
    EXPECT_EQ(copy->time, 700u);
    EXPECT_EQ(copy->data[1], f->data[1]);
    EXPECT_EQ(copy->rects[1], f->rects[1]);
    EXPECT_EQ(copy->kinds[1], f->kinds[1]);
    EXPECT_TRUE(copy->data[2].empty());

    // The result is 3 and not 2, so FreeData does not stop at stored_blocks.
    EXPECT_EQ(f->FreeData(), 3);
    for (const auto& d : f->data)
        EXPECT_TRUE(d.empty());
    // The copy owns its bytes, so freeing the source must not touch them.
    EXPECT_EQ(copy->data[0].size(), 1u);
}

PackedImage packedBlock(int seed)
{
    // Four pixels of 3 bytes make a 12-byte row, and three rows make the 36 bytes filled below.
    SurfacePtr s = Surface::make(4, 3, 24, 12, 0, 0xFF0000, 0xFF00, 0xFF);
    for (size_t i = 0; i < 36; ++i)
        s->data()[i] = uint8_t(seed + i);
    return lossless_encode(*s, PACK_ZLIB);
}

// The first bytes of a JFIF file: read as a PackedImage they announce an
// unpacked size of 0x464A1000.
const std::vector<uint8_t> kJfifStart = { 0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00,
    0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06,
    0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09 };

TEST(RectItem, CheckBug)
{
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped(services);

    PackedImage huge = packedBlock(3);
    huge[4] = 0x01; // unpacked size 0x01000025: above 16 MiB
    huge[7] = 0x01;
    PackedImage broken = packedBlock(4);
    // The header stays intact, so the size checks let this block through and the failure comes
    // from unpacking.
    broken[30] ^= 0xFF; // inside the packed stream

    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> blocks;
        std::string box; // empty: the frame passes
    };
    // The JPEG bytes would announce far more than 16 MiB if taken for a packed record, so the
    // second case shows that the size limit depends on the kind. A bad size or an empty block
    // gives the general text, while content that does not fit its kind gives the text with block
    // index and kind.
    const Case cases[] = {
        { "packed blocks", { { 2, packedBlock(1) }, { 2, packedBlock(2) } }, "" },
        { "JPEG block beside a packed one", { { 2, packedBlock(1) }, { 1, kJfifStart } }, "" },
        { "second block empty", { { 2, packedBlock(1) }, { 2, {} } }, "Corrupt frame,disable" },
        { "unpacked size above 16 MiB", { { 2, huge } }, "Corrupt frame,disable" },
        { "packed record shorter than its header", { { 2, { 9, 24, 0, 0 } } }, "Corrupt frame,disable" },
        { "stream does not unpack", { { 2, packedBlock(1) }, { 2, broken } },
            "rect_item::check_bug i=1,type=2" },
        { "JPEG block that is not JPEG", { { 1, packedBlock(1) } }, "rect_item::check_bug i=0,type=1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fake service that collects the boxes, so each case compares with the
        // number found at its start.
        const size_t boxesBefore = services.boxTexts().size();
        rect_item f;
        f.time = 900;
        f.count = uint8_t(c.blocks.size());
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            f.kinds[i] = c.blocks[i].first;
            f.data[i] = c.blocks[i].second;
        }
        const bool ok = f.check_bug();
        const auto boxes = services.boxTexts();
        EXPECT_EQ(ok, c.box.empty());
        if (c.box.empty()) {
            EXPECT_EQ(f.count, c.blocks.size());
            EXPECT_EQ(boxes.size(), boxesBefore);
        } else {
            // A rejected frame loses its blocks but keeps its time, and one box appears however
            // many blocks it had.
            EXPECT_EQ(f.count, 0);
            EXPECT_EQ(f.time, 900u);
            ASSERT_EQ(boxes.size(), boxesBefore + 1);
            EXPECT_EQ(boxes.back(), c.box);
        }
    }
}

TEST(RectItem, ReadsTheFramesOfStoredProjects)
{
    for (const kvtest::KvrFixture& fx : kvtest::loadKvrFixtures()) {
        SCOPED_TRACE(fx.name);
        ScopedArchiveVersion v(fx.version);
        const QJsonArray frames = fx.document.value("frames").toArray();
        // This must hold before the loop, which indexes frameEnds by frame number.
        ASSERT_EQ(size_t(frames.size()), fx.frameEnds.size());
        Archive in = Archive::forReading(fx.file);
        in.seek(fx.framesStart);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QJsonObject want = frames[i].toObject();
            rect_item f;
            ASSERT_TRUE(f.serialize(in));
            // The records are read back to back without seeking, so each must end exactly where
            // the next begins.
            EXPECT_EQ(in.tell(), fx.frameEnds[size_t(i)]);
            // The document repairs the order of frame times; a frame keeps
            // what its record holds, rounded down.
            EXPECT_EQ(f.time % 100, 0u);
            EXPECT_EQ(f.stored_blocks, want.value("stored_blocks").toInt());
            const QJsonArray blocks = want.value("blocks").toArray();
            ASSERT_EQ(f.count, blocks.size());
            for (qsizetype b = 0; b < blocks.size(); ++b) {
                const QJsonObject wb = blocks[b].toObject();
                const QJsonArray r = wb.value("rect").toArray();
                EXPECT_EQ(f.kinds[b], wb.value("kind").toInt());
                EXPECT_EQ(f.rects[b], (Rect { r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt() }));
                EXPECT_EQ(f.data[b], kvtest::fromHex(wb.value("data").toString()));
            }
            // This comes last because a rejected frame has its count set to 0, which would spoil
            // the comparisons above.
            EXPECT_TRUE(f.check_bug());
        }
    }
}

} // namespace
} // namespace kv
