/*
 * Checks mouse_track, which holds a table of pointer pictures and a list of timed samples that
 * refer to the table by index. Some tests build stored records byte by byte and read them under a
 * chosen archive version; others feed the live sampler or edit tracks by merging, splitting,
 * assigning and removing. Stored projects serve as a further check of both reading and writing.
 * The serializer takes the version from a ScopedArchiveVersion, so that guard has to be in place
 * before an archive is read or written.
 */
#include "core/document/mouse_track.h"

#include "core/document/archive_version.h"
#include "core/document/merge_clicks.h"
#include "core/imaging/bitmap_serialize.h"
#include "record_bytes.h"
#include "support/same_bytes.h"
#include "support/scoped_profile.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

using kvtest::Bytes;

// Time and kind come first so that most cases can leave out the position and the pointer;
// mouse_item has another order, which fill puts right.
struct S {
    uint32_t time;
    uint8_t kind;
    int16_t x = 0;
    int16_t y = 0;
    uint8_t cursor = 0;
};

void fill(mouse_track& t, const std::vector<S>& samples)
{
    t.samples.clear();
    for (const S& s : samples)
        t.samples.push_back(mouse_item { s.x, s.y, s.cursor, s.kind, s.time });
}

std::vector<std::pair<uint32_t, int>> timesAndKinds(const mouse_track& t)
{
    std::vector<std::pair<uint32_t, int>> out;
    for (const mouse_item& s : t.samples)
        out.emplace_back(s.time, s.kind);
    return out;
}

TEST(MouseTrack, MergeClicks)
{
    struct Case {
        const char* what;
        std::vector<S> samples;
        std::vector<std::pair<uint32_t, int>> expected;
    };
    // Releases, kinds 10 and 11, turn into a click (1) or a double click (2). Repeated samples are
    // dropped first, so releases meant to pair up differ in x by at least 1. The limit is strict:
    // 1300 - 1000 = 300 is below 500 and merges, while 1500 - 1000 = 500 does not. A release used
    // up by a double click cannot start another, so of 1000, 1100 and 1200 the last stays a single
    // click.
    const Case cases[] = {
        { "two releases 300 ms apart: one double click at the first", { { 1000, 11 }, { 1300, 11, 1 } },
            { { 1000, 2 } } },
        { "600 ms apart: two clicks", { { 1000, 11 }, { 1600, 10, 1 } }, { { 1000, 1 }, { 1600, 1 } } },
        { "exactly the double-click time apart: two clicks", { { 1000, 10 }, { 1500, 10, 1 } },
            { { 1000, 1 }, { 1500, 1 } } },
        { "three releases 100 ms apart: a double click and a click",
            { { 1000, 11 }, { 1100, 11, 1 }, { 1200, 11, 2 } }, { { 1000, 2 }, { 1200, 1 } } },
        { "moves between releases stay", { { 900, 0 }, { 1000, 10, 1 }, { 1100, 0, 2 }, { 1200, 11, 3 } },
            { { 900, 0 }, { 1000, 2 }, { 1100, 0 } } },
        { "releases early on the clock", { { 300, 11 }, { 600, 11, 1 } }, { { 300, 2 } } },
        { "a repeat goes when the pointer stays for the next sample",
            { { 100, 0, 10, 10 }, { 200, 0, 10, 10 }, { 300, 0, 10, 10 } }, { { 100, 0 }, { 300, 0 } } },
        { "a repeat stays when the pointer moves on",
            { { 100, 0, 10, 10 }, { 200, 0, 10, 10 }, { 300, 0, 20, 20 } },
            { { 100, 0 }, { 200, 0 }, { 300, 0 } } },
        { "another kind at the same place is no repeat",
            { { 100, 0, 10, 10 }, { 200, 3, 10, 10 }, { 300, 0, 10, 10 } },
            { { 100, 0 }, { 200, 3 }, { 300, 0 } } },
        { "another pointer at the same place is no repeat",
            { { 100, 0, 10, 10, 0 }, { 200, 0, 10, 10, 1 }, { 300, 0, 10, 10, 1 } },
            { { 100, 0 }, { 200, 0 }, { 300, 0 } } },
        { "repeated releases merge after the repeats went",
            { { 1000, 11, 5, 5 }, { 1100, 11, 5, 5 }, { 1200, 0, 5, 5 } }, { { 1000, 1 }, { 1200, 0 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mouse_track t;
        fill(t, c.samples);
        t.merge_clicks(500);
        EXPECT_EQ(timesAndKinds(t), c.expected);
    }
}

TEST(MouseTrack, DoubleClickTimeComesFromTheProfile)
{
    kvtest::ScopedProfile scoped;
    // With nothing set in the profile the default of 500 applies.
    EXPECT_EQ(double_click_time(), 500u);
    mouse_track t;
    fill(t, { { 1000, 11 }, { 1300, 11, 1 } });
    t.merge_clicks();
    EXPECT_EQ(timesAndKinds(t), (std::vector<std::pair<uint32_t, int>> { { 1000, 2 } }));

    scoped.profile().WriteProfileInt("config", "double_click_time", 200);
    // The merge has rewritten the samples, so the same releases are filled in again. They are 300
    // apart, which is now more than the limit of 200, and stay two clicks.
    fill(t, { { 1000, 11 }, { 1300, 11, 1 } });
    t.merge_clicks();
    EXPECT_EQ(timesAndKinds(t), (std::vector<std::pair<uint32_t, int>> { { 1000, 1 }, { 1300, 1 } }));
    scoped.profile().WriteProfileInt("config", "double_click_time", -3);
    // A negative setting is not used as a limit; the default takes its place.
    EXPECT_EQ(double_click_time(), 500u);
}

// A track record: one shapeless cursor (read as the arrow; written as the
// arrow when asked), the samples, visible, locked and, from V18, the sound
// names; samples carry a short text up to V2.
std::vector<uint8_t> trackRecord(int version, const std::vector<S>& samples, bool arrowWritten = false)
{
    Bytes b;
    // One cursor entry: the table count of 1, then four zero numbers, then, from version 18, one
    // more byte. The arrow's shape goes between them when asked for.
    b.i32(1).i32(0).i32(0).i32(0).i32(0);
    if (arrowWritten)
        b.raw(kvtest::arrowShape());
    if (version >= 18)
        b.u8(0);
    b.i32(int64_t(samples.size()));
    for (const S& s : samples) {
        // Coordinates are stored as 16 bits, so a y of -20 goes in as 65516 and has to come back
        // as -20.
        b.u8(s.kind).u8(s.cursor).i32(s.time).u16(uint16_t(s.x)).u16(uint16_t(s.y));
        if (version <= 2)
            b.text("junk");
    }
    // Visible 0 and locked 1 are the opposite of a new track's values, so a reader that skipped
    // them would be noticed.
    b.i32(0).i32(1);
    if (version >= 18)
        b.text("click.wav").text("").text("key.wav");
    return b.bytes();
}

TEST(MouseTrack, RecordLayoutByVersion)
{
    const std::vector<S> samples = { { 1000, 0, 10, -20 }, { 1250, 3, 300, 400 } };
    // The stored time 1250 is rounded down to 1200 on reading, so the record written back differs
    // from the one read in that time as well as in the arrow's shape.
    const std::vector<uint8_t> current
        = trackRecord(20, { { 1000, 0, 10, -20 }, { 1200, 3, 300, 400 } }, true);
    // The versions lie on both sides of each layout change: 2 and 3 for the text in a sample, 17
    // and 18 for the extra cursor byte and the sound names. Version 25 is newer than the current
    // 20 and is read in the same layout.
    for (int version : { 1, 2, 3, 17, 18, 20, 25 }) {
        SCOPED_TRACE(version);
        ScopedArchiveVersion v(version);
        const std::vector<uint8_t> stored = trackRecord(version, samples);
        Archive in = Archive::forReading(stored);
        mouse_track t;
        t.click_sound = "before.wav";
        ASSERT_TRUE(t.serialize(in));
        // Nothing may be left over: a field read in the wrong version would leave bytes here or
        // run past the end.
        EXPECT_EQ(in.remaining(), 0u);
        EXPECT_EQ(t.cursor_count, 1);
        EXPECT_EQ(t.cursors[0].hotspot_x, CursorImage::arrow().hotspot.x);
        EXPECT_EQ(timesAndKinds(t), (std::vector<std::pair<uint32_t, int>> { { 1000, 0 }, { 1200, 3 } }));
        EXPECT_EQ(t.samples.back().x, 300);
        EXPECT_EQ(t.samples.front().y, -20);
        EXPECT_EQ(t.visible, 0);
        EXPECT_EQ(t.locked, 1);
        // Before V18 the names stay what they were; writing always adds them.
        EXPECT_EQ(t.click_sound, version >= 18 ? "click.wav" : "before.wav");
        if (version >= 18) {
            EXPECT_EQ(t.double_click_sound, "");
            EXPECT_EQ(t.key_sound, "key.wav");
            // Writing gives the current layout whichever of these versions was read. Older
            // versions are left out because their track still has the name before.wav, which the
            // expected record does not.
            EXPECT_EQ(kvtest::written(t), current);
        }
    }
}

TEST(MouseTrack, ReadRepairsSampleTimes)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    struct Case {
        std::vector<uint32_t> stored;
        std::vector<uint32_t> loaded;
    };
    // Each time is rounded down to a multiple of 100, and one that is not later than its
    // predecessor becomes the predecessor plus 100. So 500, 500, 400 gives 500, 600, 700. The
    // first is compared with 0, which moves a stored 0 to 100. In the last case 4294967200 + 100
    // wraps round to 4.
    const Case cases[] = {
        { { 500, 500, 400 }, { 500, 600, 700 } }, { { 0, 50, 199 }, { 100, 200, 300 } },
        { { 4294967295u, 10 },
            { 4294967200u, 4294967300u - 4294967296u } }, // the unsigned clock wraps like the file's
    };
    for (const Case& c : cases) {
        std::vector<S> samples;
        for (size_t i = 0; i < c.stored.size(); ++i)
            samples.push_back({ c.stored[i], 0, int16_t(i), 0 });
        const std::vector<uint8_t> stored = trackRecord(20, samples);
        Archive in = Archive::forReading(stored);
        mouse_track t;
        t.serialize(in);
        std::vector<uint32_t> times;
        for (const mouse_item& s : t.samples)
            times.push_back(s.time);
        EXPECT_EQ(times, c.loaded);
    }
}

TEST(MouseTrack, DamagedCountsAreRefused)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    // The smallest cursor entry in the current layout: four zero numbers and a zero byte, with no
    // shape.
    const std::vector<uint8_t> shapeless = Bytes().i32(0).i32(0).i32(0).i32(0).u8(0);
    auto cursors = [&](int n) {
        Bytes b;
        b.i32(n);
        for (int i = 0; i < n; ++i)
            b.raw(shapeless);
        return b;
    };
    // Each record breaks one rule: at most 64 cursors, no negative counts, a sample's cursor below
    // the cursor count, and a sample count that the remaining bytes can hold. With two cursors the
    // valid indexes are 0 and 1, so 2 is refused. The huge sample count is followed by a single
    // sample and must be reported as bad data too.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        { "65 cursors", cursors(65).i32(0).i32(1).i32(0).u8(0).u8(0).u8(0) },
        { "negative cursor count", Bytes().i32(-1).i32(0).i32(1).i32(0).u8(0).u8(0).u8(0) },
        { "sample cursor at the count",
            cursors(2).i32(1).u8(0).u8(2).i32(100).u16(0).u16(0).i32(1).i32(0).u8(0).u8(0).u8(0) },
        { "sample count beyond the data", cursors(1).i32(0x10000000).u8(0).u8(0).i32(100).u16(0).u16(0) },
        { "negative sample count", cursors(1).i32(-2).i32(1).i32(0).u8(0).u8(0).u8(0) },
    };
    for (const auto& [what, record] : cases) {
        SCOPED_TRACE(what);
        mouse_track t;
        kvtest::expectReadThrows(t, record, ArchiveException::Cause::BadData);
        // Even after a refused read the count must not reach past the fixed table, since other
        // code uses it as a loop limit.
        EXPECT_LE(t.cursor_count, mouse_track::kMaxCursors);
    }
    // 64 cursors are a full table, not a damaged one.
    const std::vector<uint8_t> full
        = cursors(64).i32(1).u8(0).u8(63).i32(100).u16(0).u16(0).i32(1).i32(0).u8(0).u8(0).u8(0);
    Archive in = Archive::forReading(full);
    mouse_track t;
    ASSERT_TRUE(t.serialize(in));
    EXPECT_EQ(t.cursor_count, 64);
    EXPECT_EQ(t.samples.front().cursor, 63);
}

// The track record of a stored project ends where the frame count begins; it is
// found by trying each earlier start until one reads up to exactly there.
bool readStoredTrack(const kvtest::KvrFixture& fx, mouse_track& t)
{
    // The four bytes before the first frame are the frame count, so the track ends just ahead of
    // them.
    const uint64_t end = fx.framesStart - 4;
    for (uint64_t start = end - 14; start > 0; --start) {
        // The archive is cut off at the end of the track, so having nothing remaining means that
        // the read stopped at exactly the right place.
        std::span<const uint8_t> bytes(fx.file.data(), end);
        Archive in = Archive::forReading(bytes);
        in.seek(start);
        try {
            // Unrelated bytes can happen to parse as a track of the right length, so the cursor
            // count must also match the fixture. A start that throws is simply a wrong guess, and
            // the search goes on.
            if (t.serialize(in) && in.remaining() == 0
                && t.cursor_count == fx.document["track"].toObject()["cursors"].toArray().size())
                return true;
        } catch (const ArchiveException&) {
        }
    }
    return false;
}

TEST(MouseTrack, ReadsTheTracksOfStoredProjects)
{
    for (const kvtest::KvrFixture& fx : kvtest::loadKvrFixtures()) {
        SCOPED_TRACE(fx.name);
        ScopedArchiveVersion v(fx.version);
        mouse_track t;
        ASSERT_TRUE(readStoredTrack(fx, t));
        // The project's read gives the first sample the project's start time.
        if (!t.samples.empty())
            t.samples.front().time = uint32_t(fx.document["start_time"].toInteger());
        // The fixture marks a default pointer with the word "arrow" in place of its bytes, so it
        // is compared with a freshly made arrow.
        const cursor_item arrow = cursor_item::arrow();
        const QJsonObject want = fx.document["track"].toObject();
        const QJsonArray cursors = want["cursors"].toArray();
        for (qsizetype i = 0; i < cursors.size(); ++i) {
            const QJsonObject wc = cursors[i].toObject();
            // The index stays within the table, because readStoredTrack accepts a track only if
            // its cursor count equals the size of this list.
            const cursor_item& c = t.cursors[size_t(i)];
            if (wc["bitmap"].toString() == "arrow") {
                EXPECT_TRUE(*c.bitmap == *arrow.bitmap);
                EXPECT_EQ(c.hotspot_x, arrow.hotspot_x);
                EXPECT_EQ(c.hotspot_y, arrow.hotspot_y);
            } else {
                EXPECT_EQ(c.hotspot_x, wc["hotspot_x"].toInt());
                EXPECT_EQ(c.hotspot_y, wc["hotspot_y"].toInt());
                Archive shape = Archive::forWriting();
                // Other shapes are compared in their stored form, since the fixture keeps them as
                // hexadecimal bytes.
                ASSERT_TRUE(bitmap_store(*c.bitmap, shape));
                EXPECT_TRUE(kvtest::SameBytes(shape.bytes(), kvtest::fromHex(wc["bitmap"].toString())));
            }
            EXPECT_EQ(c.ibeam, wc["ibeam"].toInt());
            const QJsonObject wr = wc["replacement"].toObject();
            // A pointer without a replacement has no object under this key, or an empty one; both
            // read as empty. The assertion stops the test before a missing picture could be used.
            ASSERT_EQ(c.replacement != nullptr, !wr.isEmpty());
            if (c.replacement) {
                Archive picture = Archive::forWriting();
                ASSERT_TRUE(bitmap_store(*c.replacement, picture));
                EXPECT_TRUE(kvtest::SameBytes(picture.bytes(), kvtest::fromHex(wr["dib"].toString())));
                EXPECT_EQ(c.replacement_hotspot_x, wr["hotspot_x"].toInt());
                EXPECT_EQ(c.replacement_hotspot_y, wr["hotspot_y"].toInt());
            }
        }
        std::vector<mouse_item> expected;
        for (const QJsonValue& v : want["samples"].toArray()) {
            const QJsonObject s = v.toObject();
            expected.push_back(mouse_item { int16_t(s["x"].toInt()), int16_t(s["y"].toInt()),
                uint8_t(s["cursor"].toInt()), uint8_t(s["kind"].toInt()), uint32_t(s["time"].toInteger()) });
        }
        EXPECT_EQ(std::vector<mouse_item>(t.samples.begin(), t.samples.end()), expected);
        EXPECT_EQ(t.visible, want["visible"].toInt());
        EXPECT_EQ(t.locked, want["locked"].toInt());
        EXPECT_EQ(t.click_sound, want["click_sound"].toString().toStdString());
        EXPECT_EQ(t.double_click_sound, want["double_click_sound"].toString().toStdString());
        EXPECT_EQ(t.key_sound, want["key_sound"].toString().toStdString());
        // Saving writes the record that the fixture program expects.
        const std::vector<uint8_t> record = kvtest::written(t);
        // The position of the track in the saved file is not known here, so its bytes are searched
        // for as one unbroken run. The first sample's time set above is part of that run.
        EXPECT_NE(
            std::search(fx.saved.begin(), fx.saved.end(), record.begin(), record.end()), fx.saved.end());
    }
}

// A new track is not empty: the arrow already takes index 0, so the first other pointer sampled
// gets index 1. The last position of -1, -1 stands for none yet.
TEST(MouseTrack, NewTrack)
{
    mouse_track t;
    EXPECT_EQ(t.cursor_count, 1);
    EXPECT_EQ(t.cursors[0].source_cursor, kArrowCursor);
    EXPECT_EQ(t.cursors[0].hotspot_x, CursorImage::arrow().hotspot.x);
    EXPECT_TRUE(t.cursors[0].bitmap && t.cursors[0].icon);
    EXPECT_EQ(t.cursors[1].bitmap, nullptr);
    EXPECT_EQ(t.visible, 1);
    EXPECT_EQ(t.locked, 0);
    EXPECT_EQ(t.last_x, -1);
    EXPECT_EQ(t.last_y, -1);
    EXPECT_EQ(t.last_cursor, kArrowCursor);
    EXPECT_TRUE(t.samples.empty());
}

// A pointer picture whose hotspot tells its handle apart.
std::optional<CursorImage> pictureOf(CursorHandle h)
{
    CursorImage c = CursorImage::arrow();
    // Handle 5 gives a hotspot x of 5 and handle 45 gives 45 % 30 = 15. Handles 30 apart get
    // identical pictures.
    c.hotspot = Point { int32_t(h % 30), 1 };
    return c;
}

TEST(MouseTrack, Sampler)
{
    struct Add {
        CursorHandle h;
        int32_t x, y;
        uint8_t kind;
        uint32_t time;
    };
    struct Case {
        const char* what;
        bool cleared; // start from a cleared track: no last pointer
        std::vector<Add> adds;
        std::vector<std::pair<uint32_t, int>> kept; // time, cursor index
    };
    // The second number of a kept pair is the cursor index, not the kind. Handles 5 and 7 each
    // become index 1, behind the arrow. A still pointer is skipped after 30 and kept after 60, but
    // a release is kept even after 10. A key press (3) without a pointer borrows the last one,
    // whereas a move (0) without one is dropped. A hidden sample (4) goes in at index 0, and a
    // second one right after it is left out.
    const Case cases[] = {
        { "a still pointer 30 ms later is not sampled again", false,
            { { 5, 1, 1, 0, 1000 }, { 5, 1, 1, 0, 1030 } }, { { 1000, 1 } } },
        { "60 ms later it is", false, { { 5, 1, 1, 0, 1000 }, { 5, 1, 1, 0, 1060 } },
            { { 1000, 1 }, { 1060, 1 } } },
        { "a release at the same place is always kept", false,
            { { 5, 1, 1, 0, 1000 }, { 5, 1, 1, 11, 1010 } }, { { 1000, 1 }, { 1010, 1 } } },
        { "a key press without pointer takes the last pointer", false,
            { { 7, 1, 1, 0, 1000 }, { kNoCursor, 2, 2, 3, 1100 } }, { { 1000, 1 }, { 1100, 1 } } },
        { "without a last pointer it is dropped", true, { { kNoCursor, 2, 2, 3, 1100 } }, {} },
        { "a move without pointer is dropped", false, { { kNoCursor, 2, 2, 0, 1100 } }, {} },
        { "two hidden samples in a row: the first, at index 0", false,
            { { 7, 1, 1, 0, 1000 }, { 7, 1, 1, 4, 1100 }, { 7, 1, 1, 4, 1200 } },
            { { 1000, 1 }, { 1100, 0 } } },
        { "the arrow and the I-beam are known by their handles", false,
            { { kArrowCursor, 1, 1, 0, 1000 }, { kIBeamCursor, 2, 1, 0, 1100 },
                { kIBeamCursor, 3, 1, 0, 1200 } },
            { { 1000, 0 }, { 1100, 1 }, { 1200, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mouse_track t;
        t.setCursorLookup(pictureOf);
        // Clearing also takes away the arrow as last pointer, which is what leaves the key press
        // with nothing to borrow.
        if (c.cleared)
            t.clear();
        for (const Add& a : c.adds)
            t.add_sample(a.h, a.x, a.y, a.kind, a.time);
        std::vector<std::pair<uint32_t, int>> kept;
        for (const mouse_item& s : t.samples)
            kept.emplace_back(s.time, s.cursor);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(MouseTrack, SamplerCursorTable)
{
    mouse_track t;
    t.setCursorLookup(pictureOf);
    t.add_sample(kIBeamCursor, 0, 0, SAMPLE_MOVE, 100);
    t.add_sample(45, 0, 0, SAMPLE_MOVE, 200);
    // The arrow, the I-beam and handle 45, at indexes 0, 1 and 2.
    ASSERT_EQ(t.cursor_count, 3);
    EXPECT_EQ(t.cursors[1].ibeam, 1);
    EXPECT_EQ(t.cursors[1].hotspot_x, CursorImage::ibeam().hotspot.x);
    EXPECT_EQ(t.cursors[2].ibeam, 0);
    EXPECT_EQ(t.cursors[2].hotspot_x, 15);
    EXPECT_EQ(t.cursors[2].owned, 1);
    EXPECT_EQ(t.cursors[2].source_cursor, 45u);
    ASSERT_TRUE(t.cursors[2].icon);

    // A full table drops samples of a new shape and keeps those of known ones.
    for (CursorHandle h = 100; t.cursor_count < mouse_track::kMaxCursors; ++h)
        t.add_sample(h, int32_t(h), 0, SAMPLE_MOVE, uint32_t(h) * 100);
    // The loop above needs 61 new entries, though pictureOf makes only 30 different pictures, so
    // it ends only because entries are told apart by handle. Its positions and times change with
    // each handle, which keeps the samples from being skipped as a still pointer.
    const size_t before = t.samples.size();
    t.add_sample(999, 1, 2, SAMPLE_MOVE, 90000);
    EXPECT_EQ(t.samples.size(), before);
    t.add_sample(45, 1, 2, SAMPLE_MOVE, 90100);
    EXPECT_EQ(t.samples.size(), before + 1);
    // Handle 45 finds its old entry again, so it needs no free place in the table.
    EXPECT_EQ(t.samples.back().cursor, 2);
    EXPECT_EQ(t.cursor_count, 64);
}

std::vector<uint32_t> timesOf(const mouse_track& t)
{
    std::vector<uint32_t> out;
    for (const mouse_item& s : t.samples)
        out.push_back(s.time);
    return out;
}

TEST(MouseTrack, RemoveRange)
{
    const uint32_t base = 10000;
    mouse_track t;
    fill(t,
        { { base + 900, 0 }, { base + 1000, 0 }, { base + 2000, 0 }, { base + 3000, 0 },
            { base + 5000, 0 } });
    // The limits are offsets from base, and both ends are included: the samples at 1000, 2000 and
    // 3000 go. What follows moves back by the length of the range, 3000 - 1000 = 2000, so the
    // sample at 5000 ends up at 3000.
    t.remove_range(1000, 3000, base);
    EXPECT_EQ(timesOf(t), (std::vector<uint32_t> { base + 900, base + 3000 }));
}

TEST(MouseTrack, SplitAt)
{
    // With former set, the target takes the samples before the split and the source keeps the
    // rest; otherwise it is the other way round. A sample at exactly 2000 belongs to the later
    // part.
    for (bool former : { true, false }) {
        SCOPED_TRACE(former);
        mouse_track source;
        source.setCursorLookup(pictureOf);
        source.add_sample(5, 1, 1, SAMPLE_MOVE, 1000);
        source.add_sample(6, 2, 2, SAMPLE_MOVE, 2000);
        source.add_sample(6, 3, 3, SAMPLE_KEY, 3000);
        source.visible = 0;
        source.locked = 1;
        mouse_track target;
        target.clear();
        ASSERT_TRUE(mouse_track::split_at(&target, &source, 2000, former));
        const std::vector<uint32_t> before = { 1000 }, after = { 2000, 3000 };
        EXPECT_EQ(timesOf(target), former ? before : after);
        EXPECT_EQ(timesOf(source), former ? after : before);
        // The target gets the whole cursor table whichever part it takes, so the indexes in its
        // samples stay valid without renumbering.
        EXPECT_EQ(target.cursor_count, 3);
        EXPECT_EQ(target.visible, 0);
        EXPECT_EQ(target.locked, 1);
        // The last position comes from the source as it was, even when the target holds only the
        // sample at 1000.
        EXPECT_EQ(target.last_x, 3);
        EXPECT_EQ(target.cursors[2].bitmap32, source.cursors[2].bitmap32);
        EXPECT_EQ(target.cursors[2].icon, source.cursors[2].icon);
        // The pictures are shared between the two tables, and only the source's entry stays marked
        // as owned.
        EXPECT_EQ(target.cursors[2].owned, 0);
        EXPECT_EQ(source.cursors[2].owned, 1);
    }
    mouse_track t;
    EXPECT_FALSE(mouse_track::split_at(&t, nullptr, 0, true));
}

TEST(MouseTrack, AssignAndClear)
{
    mouse_track source;
    source.setCursorLookup(pictureOf);
    source.add_sample(5, 1, 1, SAMPLE_MOVE, 1000);
    source.add_sample(5, 2, 1, SAMPLE_KEY, 1100);
    source.locked = 1;
    source.click_sound = "c.wav";
    source.key_sound = "k.wav";

    mouse_track copy;
    copy.clear();
    fill(copy, { { 500, 0 } });
    EXPECT_FALSE(copy.assign(nullptr));
    ASSERT_TRUE(copy.assign(&source));
    // Assigning adds the source's samples after those already there, while the table, the flags,
    // the sound names and the last position are taken over.
    EXPECT_EQ(timesOf(copy), (std::vector<uint32_t> { 500, 1000, 1100 }));
    EXPECT_EQ(copy.cursor_count, 2);
    EXPECT_EQ(copy.locked, 1);
    EXPECT_EQ(copy.click_sound, "c.wav");
    EXPECT_EQ(copy.key_sound, "k.wav");
    EXPECT_EQ(copy.last_x, 2);
    EXPECT_EQ(copy.cursors[1].icon, source.cursors[1].icon);
    EXPECT_EQ(copy.cursors[1].owned, 0);

    // Clearing the source after the assignment tests the sharing: its own entries become null, but
    // the copy's icon must stay alive.
    source.clear();
    EXPECT_EQ(source.cursor_count, 0);
    EXPECT_TRUE(source.samples.empty());
    EXPECT_EQ(source.cursors[1].icon, nullptr);
    EXPECT_EQ(source.last_cursor, kNoCursor);
    EXPECT_EQ(source.last_x, -1);
    // The copy keeps the pictures it shares.
    ASSERT_TRUE(copy.cursors[1].icon);
    EXPECT_EQ(copy.cursors[1].icon->hotspot.x, 5);
}

TEST(MouseTrack, WriteThenRead)
{
    ScopedArchiveVersion v(kCurrentFileVersion);
    mouse_track t;
    t.setCursorLookup(pictureOf);
    t.add_sample(kIBeamCursor, 10, 20, SAMPLE_MOVE, 1000);
    // The time is no multiple of 100 on purpose, and the negative x has to survive the 16-bit
    // storage.
    t.add_sample(9, -30, 40, SAMPLE_KEY, 1234);
    t.add_sample(9, -30, 40, SAMPLE_CLICK, 1500);
    // Index 2 is handle 9, after the arrow and the I-beam. The replacement picture takes the
    // record through a part that plain pointers leave empty.
    t.cursors[2].replacement = CreateDib32(3, 3);
    t.cursors[2].replacement_hotspot_x = 2;
    t.double_click_sound = "dbl.wav";
    const std::vector<uint8_t> bytes = kvtest::written(t);
    Archive in = Archive::forReading(bytes);
    mouse_track back;
    ASSERT_TRUE(back.serialize(in));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(back.cursor_count, 3);
    for (int i = 0; i < 3; ++i) {
        // Shapes are compared by content, because the track read back holds pictures of its own.
        EXPECT_TRUE(back.cursors[i].same_shape(&t.cursors[i])) << i;
        EXPECT_EQ(back.cursors[i].ibeam, t.cursors[i].ibeam);
    }
    EXPECT_EQ(timesAndKinds(back),
        (std::vector<std::pair<uint32_t, int>> { { 1000, 0 }, { 1200, 3 }, { 1500, 1 } }));
    EXPECT_EQ(back.double_click_sound, "dbl.wav");
    // The track read back holds 1200 where the first held 1234, yet both write the same bytes, so
    // the time is already rounded when it is written.
    EXPECT_EQ(kvtest::written(back), bytes);
}

} // namespace
} // namespace kv
