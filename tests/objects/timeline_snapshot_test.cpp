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
    doc->frames[200]->stored_blocks = doc->frames[200]->count; // switched off
    doc->frames[200]->count = 0;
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

} // namespace
} // namespace kv
