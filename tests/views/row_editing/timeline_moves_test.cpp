/*
 * Checks the time arithmetic for moving frames, pointer samples and objects by calling it directly
 * on small documents. Timeline() builds a document from plain lists of times, one call changes it,
 * and FrameTimes() and SampleTimes() read the result back for comparison. Frames and samples obey
 * the same limits, so one table of cases serves both.
 */
#include "views/row_editing/timeline_moves.h"

#include "core/document/glimpser.h"
#include "objects/shap.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kMovieStart = 10000; // the movie start

// Elements are added in the order given and not sorted, so the lists must be ascending for the
// neighbour rules to mean anything.
std::unique_ptr<kv::glimpser> Timeline(std::vector<uint32_t> frames, std::vector<uint32_t> samples)
{
    auto doc = std::make_unique<kv::glimpser>();
    doc->start_time = kMovieStart;
    for (uint32_t t : frames) {
        auto f = std::make_unique<kv::rect_item>();
        f->time = t;
        doc->frames.push_back(std::move(f));
    }
    for (uint32_t t : samples) {
        kv::mouse_item m;
        m.time = t;
        doc->track.samples.push_back(m);
    }
    return doc;
}

std::vector<uint32_t> FrameTimes(const kv::glimpser& doc)
{
    std::vector<uint32_t> times;
    for (const auto& f : doc.frames)
        times.push_back(f->time);
    return times;
}

std::vector<uint32_t> SampleTimes(const kv::glimpser& doc)
{
    std::vector<uint32_t> times;
    for (const auto& s : doc.track.samples)
        times.push_back(s.time);
    return times;
}

TEST(TimelineMoves, AMovedFrameOrSampleKeepsItsDistanceAndCarriesTheLaterOnes)
{
    struct Case {
        const char* what;
        size_t index;
        // Signed, because a pointer outside the window can give a time below zero.
        int64_t to;
        // The expected return value: true when the element reached the wanted time, false when a
        // limit held it elsewhere.
        bool free;
        std::vector<uint32_t> times;
    };
    const std::vector<uint32_t> start { kMovieStart + 0, kMovieStart + 300, kMovieStart + 500,
        kMovieStart + 900 };
    // The limit is the predecessor's time plus 100. Index 2 sent to 310 stops at 300 + 100 = 400,
    // and the last element follows by the same -100, from 900 to 800. Index 0 is limited by the
    // movie start itself, so there the times stay as they were and the result is still false.
    const Case cases[] = {
        { "later: the ones after keep their spacing", 1, kMovieStart + 400, true,
            { kMovieStart, kMovieStart + 400, kMovieStart + 600, kMovieStart + 1000 } },
        { "earlier", 2, kMovieStart + 420, true,
            { kMovieStart, kMovieStart + 300, kMovieStart + 420, kMovieStart + 820 } },
        { "onto its predecessor: 100 ms after it, a step of the file's grid", 2, kMovieStart + 310, false,
            { kMovieStart, kMovieStart + 300, kMovieStart + 400, kMovieStart + 800 } },
        { "far left with the pointer outside", 3, -5000, false,
            { kMovieStart, kMovieStart + 300, kMovieStart + 500, kMovieStart + 600 } },
        { "the first before the movie start: at the start", 0, kMovieStart - 700, false, start },
        { "the first later", 0, kMovieStart + 100, true,
            { kMovieStart + 100, kMovieStart + 400, kMovieStart + 600, kMovieStart + 1000 } },
        { "the last", 3, kMovieStart + 2000, true,
            { kMovieStart, kMovieStart + 300, kMovieStart + 500, kMovieStart + 2000 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh documents, as a move changes the times the next case would
        // build on.
        auto frames = Timeline(start, {});
        EXPECT_EQ(kv::MoveFrame(*frames, c.index, c.to), c.free);
        EXPECT_EQ(FrameTimes(*frames), c.times);
        auto samples = Timeline({}, start);
        EXPECT_EQ(kv::MoveCursorPoint(*samples, c.index, c.to), c.free);
        EXPECT_EQ(SampleTimes(*samples), c.times);
    }
    auto doc = Timeline(start, {});
    // Index 4 is one past the last of four frames; it must be refused without moving anything.
    EXPECT_FALSE(kv::MoveFrame(*doc, 4, kMovieStart)); // no such frame
    EXPECT_EQ(FrameTimes(*doc), start);
}

TEST(TimelineMoves, PartnersAndObjectsFromATime)
{
    auto doc = Timeline({ kMovieStart, kMovieStart + 300, kMovieStart + 600 },
        { kMovieStart + 50, kMovieStart + 300, kMovieStart + 650 });
    // The result is an index, not a time. The frame at 0 is too early for 50, so the one at 300 is
    // found; an exact match counts too, and -1 means that nothing follows.
    EXPECT_EQ(kv::FindFrameAtOrAfter(*doc, kMovieStart + 50), 1);
    EXPECT_EQ(kv::FindFrameAtOrAfter(*doc, kMovieStart + 601), -1);
    EXPECT_EQ(kv::FindPointAtOrAfter(*doc, kMovieStart + 300), 1);
    EXPECT_EQ(kv::FindPointAtOrAfter(*doc, kMovieStart + 651), -1);
}

TEST(TimelineMoves, ShiftedAndDraggedObjectsKeepTheirDurationsAndStayAfterTheStart)
{
    kv::Shap a(kMovieStart + 1000, kMovieStart + 3000);
    kv::Shap b(kMovieStart + 200, kMovieStart + 700);
    kv::ShiftObjects({ &a, &b }, 500, kMovieStart);
    EXPECT_EQ((std::array { a.startTime, a.endTime, b.startTime, b.endTime }),
        (std::array<int32_t, 4> {
            kMovieStart + 1500, kMovieStart + 3500, kMovieStart + 700, kMovieStart + 1200 }));
    // Each object is held on its own. a moves the full 1000, but b, at 700, stops at the movie
    // start after 700 and keeps its length of 500, so the gap between the two starts shrinks from
    // 800 to 500.
    kv::ShiftObjects({ &a, &b }, -1000, kMovieStart);
    EXPECT_EQ((std::array { a.startTime, a.endTime, b.startTime, b.endTime }),
        (std::array<int32_t, 4> { kMovieStart + 500, kMovieStart + 2500, kMovieStart, kMovieStart + 500 }));

    kv::MoveObjectBar(a, -100000, kMovieStart); // the pointer far left of the window
    // The end follows the held start, so the length of 2000 survives.
    EXPECT_EQ((std::array { a.startTime, a.endTime }),
        (std::array<int32_t, 2> { kMovieStart, kMovieStart + 2000 }));
    // Only the end moves. 20 ms would be too short, so it stops 100 ms after the object's start,
    // while 900 below is taken as it is.
    kv::StretchObjectEnd(a, kMovieStart + 20);
    EXPECT_EQ(a.endTime, int32_t(kMovieStart + 100));
    kv::StretchObjectEnd(a, kMovieStart + 900);
    EXPECT_EQ(a.endTime, int32_t(kMovieStart + 900));
}

TEST(TimelineMoves, AFrameSwitchedOffKeepsItsBlocksForSwitchingOn)
{
    kv::rect_item frame;
    frame.count = 3;
    EXPECT_FALSE(kv::IsFrameOff(frame));
    // A frame that was never switched off has no saved count to restore, so its 3 blocks must not
    // be overwritten.
    EXPECT_FALSE(kv::SwitchFrameOn(frame));
    EXPECT_TRUE(kv::SwitchFrameOff(frame));
    EXPECT_EQ((std::array<int, 2> { frame.count, frame.stored_blocks }), (std::array<int, 2> { 0, 3 }));
    EXPECT_FALSE(kv::SwitchFrameOff(frame)); // already off: the saved count stays
    EXPECT_EQ(frame.stored_blocks, 3);
    EXPECT_TRUE(kv::SwitchFrameOn(frame));
    // Switching on returns the saved 3 to count and leaves 255 in stored_blocks, so the old count
    // does not linger there.
    EXPECT_EQ((std::array<int, 2> { frame.count, frame.stored_blocks }), (std::array<int, 2> { 3, 255 }));
}

} // namespace
