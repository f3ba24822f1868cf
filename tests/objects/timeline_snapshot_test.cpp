// The frame-list part of an undo step: a frame switched off or a stop flag
// added is kept as a stretch of a few numbers, and it is put back only onto
// the frames it was taken from.
#include "objects/timeline_snapshot.h"

#include "core/document/glimpser.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

std::unique_ptr<glimpser> Recording(int frames)
{
    auto doc = std::make_unique<glimpser>();
    for (int i = 0; i < frames; ++i) {
        const uint32_t time = uint32_t(1000 + 100 * i);
        auto frame = std::make_unique<rect_item>();
        frame->time = time;
        frame->count = 2;
        doc->frames.push_back(std::move(frame));
        mouse_item sample;
        sample.time = time + 50;
        doc->track.samples.push_back(sample);
    }
    return doc;
}

TEST(TimelineSnapshot, AStepKeepsTheStretchItChangedAndPutsItBackOnlyWhereItWasTaken)
{
    auto doc = Recording(500);
    const TimelineSnapshot before = TakeTimelineSnapshot(*doc);
    doc->frames[200]->switchOff();
    doc->stop_flags.push_back(1500);
    const TimelineSnapshot after = TakeTimelineSnapshot(*doc);
    const TimelineChange change = DiffTimelines(before, after);
    EXPECT_LT(change.after.size(), 1500u) << "a stretch, not the whole list";
    EXPECT_TRUE(DiffTimelines(after, after).after.empty());

    ASSERT_TRUE(ApplyTimelineChange(*doc, change, true));
    EXPECT_EQ(TakeTimelineSnapshot(*doc), before);
    ASSERT_TRUE(ApplyTimelineChange(*doc, change, false));
    EXPECT_EQ(TakeTimelineSnapshot(*doc), after);

    // Frames another command replaced: nothing is written.
    doc->frames.pop_back();
    const TimelineSnapshot replaced = TakeTimelineSnapshot(*doc);
    EXPECT_FALSE(ApplyTimelineChange(*doc, change, true));
    EXPECT_EQ(TakeTimelineSnapshot(*doc), replaced);
}

// Compress Movie packs the frames' blocks anew, in more or fewer blocks,
// without a step of its own: the steps taken before still put back the
// times and switches they name, and give them again.
TEST(TimelineSnapshot, StepsStillFitAfterTheBlocksWerePackedAnew)
{
    auto doc = Recording(20);
    const TimelineSnapshot start = TakeTimelineSnapshot(*doc);
    for (size_t i = 5; i < doc->frames.size(); ++i) // frame 5 dragged 300 ms later
        doc->frames[i]->time += 300;
    const TimelineSnapshot moved = TakeTimelineSnapshot(*doc);
    const TimelineChange move = DiffTimelines(start, moved);
    ASSERT_TRUE(doc->frames[8]->switchOff());
    const TimelineSnapshot hidden = TakeTimelineSnapshot(*doc);
    const TimelineChange hide = DiffTimelines(moved, hidden);

    // Repacked: frames on get other block counts; the one off keeps its own.
    for (const auto& frame : doc->frames)
        if (!frame->isOff())
            frame->count = frame->count == 2 ? 1 : 2;
    ASSERT_EQ(TakeTimelineSnapshot(*doc), hidden);

    ASSERT_TRUE(ApplyTimelineChange(*doc, hide, true));
    EXPECT_FALSE(doc->frames[8]->isOff());
    EXPECT_EQ(doc->frames[8]->count, 2) << "its own blocks, all shown again";
    ASSERT_TRUE(ApplyTimelineChange(*doc, move, true));
    EXPECT_EQ(TakeTimelineSnapshot(*doc), start);
    EXPECT_EQ(doc->frames[5]->time, 1500u);
    ASSERT_TRUE(ApplyTimelineChange(*doc, move, false));
    ASSERT_TRUE(ApplyTimelineChange(*doc, hide, false));
    EXPECT_EQ(TakeTimelineSnapshot(*doc), hidden);
    EXPECT_EQ(doc->frames[8]->storedBlockCount(), 2);
}

} // namespace
} // namespace kv
