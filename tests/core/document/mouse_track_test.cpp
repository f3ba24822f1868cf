#include "core/document/mouse_track.h"

#include "core/document/archive_version.h"
#include "core/document/merge_clicks.h"
#include "core/imaging/bitmap_serialize.h"
#include "record_bytes.h"
#include "support/scoped_profile.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::Bytes;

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
    const Case cases[] = {
        { "two releases 300 ms apart: one double click at the first", { { 1000, 11 }, { 1300, 11, 1 } }, { { 1000, 2 } } },
        { "600 ms apart: two clicks", { { 1000, 11 }, { 1600, 10, 1 } }, { { 1000, 1 }, { 1600, 1 } } },
        { "exactly the double-click time apart: two clicks", { { 1000, 10 }, { 1500, 10, 1 } }, { { 1000, 1 }, { 1500, 1 } } },
        { "three releases 100 ms apart: a double click and a click", { { 1000, 11 }, { 1100, 11, 1 }, { 1200, 11, 2 } },
            { { 1000, 2 }, { 1200, 1 } } },
        { "moves between releases stay", { { 900, 0 }, { 1000, 10, 1 }, { 1100, 0, 2 }, { 1200, 11, 3 } },
            { { 900, 0 }, { 1000, 2 }, { 1100, 0 } } },
        { "releases early on the clock", { { 300, 11 }, { 600, 11, 1 } }, { { 300, 2 } } },
        { "a repeat goes when the pointer stays for the next sample", { { 100, 0, 10, 10 }, { 200, 0, 10, 10 }, { 300, 0, 10, 10 } },
            { { 100, 0 }, { 300, 0 } } },
        { "a repeat stays when the pointer moves on", { { 100, 0, 10, 10 }, { 200, 0, 10, 10 }, { 300, 0, 20, 20 } },
            { { 100, 0 }, { 200, 0 }, { 300, 0 } } },
        { "another kind at the same place is no repeat", { { 100, 0, 10, 10 }, { 200, 3, 10, 10 }, { 300, 0, 10, 10 } },
            { { 100, 0 }, { 200, 3 }, { 300, 0 } } },
        { "another pointer at the same place is no repeat",
            { { 100, 0, 10, 10, 0 }, { 200, 0, 10, 10, 1 }, { 300, 0, 10, 10, 1 } }, { { 100, 0 }, { 200, 0 }, { 300, 0 } } },
        { "repeated releases merge after the repeats went", { { 1000, 11, 5, 5 }, { 1100, 11, 5, 5 }, { 1200, 0, 5, 5 } },
            { { 1000, 1 }, { 1200, 0 } } },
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
    EXPECT_EQ(double_click_time(), 500u);
    mouse_track t;
    fill(t, { { 1000, 11 }, { 1300, 11, 1 } });
    t.merge_clicks();
    EXPECT_EQ(timesAndKinds(t), (std::vector<std::pair<uint32_t, int>> { { 1000, 2 } }));

    scoped.profile().WriteProfileInt("config", "double_click_time", 200);
    fill(t, { { 1000, 11 }, { 1300, 11, 1 } });
    t.merge_clicks();
    EXPECT_EQ(timesAndKinds(t), (std::vector<std::pair<uint32_t, int>> { { 1000, 1 }, { 1300, 1 } }));
    scoped.profile().WriteProfileInt("config", "double_click_time", -3);
    EXPECT_EQ(double_click_time(), 500u);
}

// A track record: one shapeless cursor (read as the arrow; written as the
// arrow when asked), the samples, visible, locked and, from V18, the sound
// names; samples carry a short text up to V2.
std::vector<uint8_t> trackRecord(int version, const std::vector<S>& samples, bool arrowWritten = false)
{
    Bytes b;
    b.i32(1).i32(0).i32(0).i32(0).i32(0);
    if (arrowWritten)
        b.raw(kvtest::arrowShape());
    if (version >= 18)
        b.u8(0);
    b.i32(int64_t(samples.size()));
    for (const S& s : samples) {
        b.u8(s.kind).u8(s.cursor).i32(s.time).u16(uint16_t(s.x)).u16(uint16_t(s.y));
        if (version <= 2)
            b.text("junk");
    }
    b.i32(0).i32(1);
    if (version >= 18)
        b.text("click.wav").text("").text("key.wav");
    return b.bytes();
}

TEST(MouseTrack, RecordLayoutByVersion)
{
    const std::vector<S> samples = { { 1000, 0, 10, -20 }, { 1250, 3, 300, 400 } };
    const std::vector<uint8_t> current = trackRecord(20, { { 1000, 0, 10, -20 }, { 1200, 3, 300, 400 } }, true);
    for (int version : { 1, 2, 3, 17, 18, 20, 25 }) {
        SCOPED_TRACE(version);
        ScopedArchiveVersion v(version);
        const std::vector<uint8_t> stored = trackRecord(version, samples);
        Archive in = Archive::forReading(stored);
        mouse_track t;
        t.click_sound = "before.wav";
        ASSERT_TRUE(t.serialize(in));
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
    const Case cases[] = {
        { { 500, 500, 400 }, { 500, 600, 700 } },
        { { 0, 50, 199 }, { 100, 200, 300 } },
        { { 4294967295u, 10 }, { 4294967200u, 4294967300u - 4294967296u } }, // the unsigned clock wraps like the file's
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
    const std::vector<uint8_t> shapeless = Bytes().i32(0).i32(0).i32(0).i32(0).u8(0);
    auto cursors = [&](int n) {
        Bytes b;
        b.i32(n);
        for (int i = 0; i < n; ++i)
            b.raw(shapeless);
        return b;
    };
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        { "65 cursors", cursors(65).i32(0).i32(1).i32(0).u8(0).u8(0).u8(0) },
        { "negative cursor count", Bytes().i32(-1).i32(0).i32(1).i32(0).u8(0).u8(0).u8(0) },
        { "sample cursor at the count", cursors(2).i32(1).u8(0).u8(2).i32(100).u16(0).u16(0).i32(1).i32(0).u8(0).u8(0).u8(0) },
        { "sample count beyond the data", cursors(1).i32(0x10000000).u8(0).u8(0).i32(100).u16(0).u16(0) },
        { "negative sample count", cursors(1).i32(-2).i32(1).i32(0).u8(0).u8(0).u8(0) },
    };
    for (const auto& [what, record] : cases) {
        SCOPED_TRACE(what);
        mouse_track t;
        kvtest::expectReadThrows(t, record, ArchiveException::Cause::BadData);
        EXPECT_LE(t.cursor_count, mouse_track::kMaxCursors);
    }
    // 64 cursors are a full table, not a damaged one.
    const std::vector<uint8_t> full = cursors(64).i32(1).u8(0).u8(63).i32(100).u16(0).u16(0).i32(1).i32(0).u8(0).u8(0).u8(0);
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
    const uint64_t end = fx.framesStart - 4;
    for (uint64_t start = end - 14; start > 0; --start) {
        std::span<const uint8_t> bytes(fx.file.data(), end);
        Archive in = Archive::forReading(bytes);
        in.seek(start);
        try {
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
        const cursor_item arrow = cursor_item::arrow();
        const QJsonObject want = fx.document["track"].toObject();
        const QJsonArray cursors = want["cursors"].toArray();
        for (qsizetype i = 0; i < cursors.size(); ++i) {
            const QJsonObject wc = cursors[i].toObject();
            const cursor_item& c = t.cursors[size_t(i)];
            if (wc["bitmap"].toString() == "arrow") {
                EXPECT_TRUE(*c.bitmap == *arrow.bitmap);
                EXPECT_EQ(c.hotspot_x, arrow.hotspot_x);
                EXPECT_EQ(c.hotspot_y, arrow.hotspot_y);
            } else {
                EXPECT_EQ(c.hotspot_x, wc["hotspot_x"].toInt());
                EXPECT_EQ(c.hotspot_y, wc["hotspot_y"].toInt());
                Archive shape = Archive::forWriting();
                ASSERT_TRUE(bitmap_store(*c.bitmap, shape));
                EXPECT_EQ(shape.bytes(), kvtest::fromHex(wc["bitmap"].toString()));
            }
            EXPECT_EQ(c.ibeam, wc["ibeam"].toInt());
            const QJsonObject wr = wc["replacement"].toObject();
            ASSERT_EQ(c.replacement != nullptr, !wr.isEmpty());
            if (c.replacement) {
                Archive picture = Archive::forWriting();
                ASSERT_TRUE(bitmap_store(*c.replacement, picture));
                EXPECT_EQ(picture.bytes(), kvtest::fromHex(wr["dib"].toString()));
                EXPECT_EQ(c.replacement_hotspot_x, wr["hotspot_x"].toInt());
                EXPECT_EQ(c.replacement_hotspot_y, wr["hotspot_y"].toInt());
            }
        }
        std::vector<mouse_item> expected;
        for (const QJsonValue& v : want["samples"].toArray()) {
            const QJsonObject s = v.toObject();
            expected.push_back(mouse_item { int16_t(s["x"].toInt()), int16_t(s["y"].toInt()), uint8_t(s["cursor"].toInt()),
                uint8_t(s["kind"].toInt()), uint32_t(s["time"].toInteger()) });
        }
        EXPECT_EQ(std::vector<mouse_item>(t.samples.begin(), t.samples.end()), expected);
        EXPECT_EQ(t.visible, want["visible"].toInt());
        EXPECT_EQ(t.locked, want["locked"].toInt());
        EXPECT_EQ(t.click_sound, want["click_sound"].toString().toStdString());
        EXPECT_EQ(t.double_click_sound, want["double_click_sound"].toString().toStdString());
        EXPECT_EQ(t.key_sound, want["key_sound"].toString().toStdString());
    }
}

} // namespace
} // namespace kv
