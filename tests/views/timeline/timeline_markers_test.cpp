/*
 * Checks how a document's stop flags and actions are found, inserted, moved, edited, deleted and
 * listed. Each test fills a TimelineProject, through the fixture or by setting stop_flags
 * directly, and compares what the functions return or leave behind. Two clocks are in play:
 * markers are stored with absolute times, while the find, delete and next/previous functions take
 * positions counted from the document's start.
 */
#include "views/timeline/timeline_markers.h"

#include "timeline_fixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::TimelineProject;

// Position 500 in a document starting at 1000 is time 1500, so 1475 and 1525 are still hits and
// 1474 and 1526 are misses.
TEST(TimelineMarkers, AMarkerLiesAtThePositionWithin25Ms)
{
    TimelineProject p(1000);
    struct Case {
        uint32_t flag; // absolute
        int32_t position;
        bool found;
    } cases[] = {
        { 1000, 0, true },
        { 1525, 500, true },
        { 1475, 500, true },
        { 1526, 500, false },
        { 1474, 500, false },
    };
    for (const Case& c : cases) {
        p.doc->stop_flags = { c.flag };
        // Leaves one marker per case, so a hit must be index 0; a miss must return something other
        // than 0.
        p.markers().clear();
        p.addMarker(ACTION_EVENTS, int32_t(c.flag));
        EXPECT_EQ(FindStopFlagAt(*p.doc, c.position) == 0, c.found) << c.flag;
        EXPECT_EQ(FindActionAt(*p.doc, c.position) == 0, c.found) << c.flag;
    }
}

TEST(TimelineMarkers, FlagsAndActionsKeepTimeOrderAndEqualTimesKeepInsertionOrder)
{
    TimelineProject p;
    InsertStopFlag(*p.doc, 3000);
    InsertStopFlag(*p.doc, 1000);
    InsertStopFlag(*p.doc, 2000);
    InsertStopFlag(*p.doc, 2000);
    EXPECT_EQ(p.doc->stop_flags, (std::vector<uint32_t> { 1000, 2000, 2000, 3000 }));

    // "c" and "d" share the time 3000; their labels show which came first, which equal stop flags
    // cannot.
    for (auto [time, label] : { std::pair { 3000, "c" }, { 1000, "a" }, { 3000, "d" }, { 2000, "b" } }) {
        auto m = std::make_unique<SAction>();
        m->time = time;
        m->label = label;
        AddActionInOrder(*p.doc, std::move(m));
    }
    std::string order;
    for (const auto& m : p.markers())
        order += m->label;
    EXPECT_EQ(order, "abcd");

    // A dragged marker is put back in order.
    MoveMarker(*p.doc, true, 0, 5000);
    // True picks the actions, false the stop flags. Index 0 was "a" at 1000, and 5000 takes it
    // past both markers at 3000.
    EXPECT_EQ(p.markers().back()->label, "a");
    MoveMarker(*p.doc, false, 3, 500);
    // Index 3 was the flag at 3000. Its new time lies before the document's start at 1000 and is
    // stored unchanged.
    EXPECT_EQ(p.doc->stop_flags, (std::vector<uint32_t> { 500, 1000, 2000, 2000 }));
}

TEST(TimelineMarkers, DeleteTakesTheStopFlagFirstThenTheAction)
{
    TimelineProject p(1000);
    p.doc->stop_flags = { 1000 }; // at the very start of the movie
    // 10 ms after the flag, so both markers are within reach of position 0 and only the order of
    // deletion decides.
    p.addMarker(ACTION_EVENTS, 1010);
    ASSERT_TRUE(DeleteFlagAt(*p.doc, 0));
    EXPECT_TRUE(p.doc->stop_flags.empty());
    EXPECT_EQ(p.markers().size(), 1u);
    ASSERT_TRUE(DeleteFlagAt(*p.doc, 0));
    EXPECT_TRUE(p.markers().empty());
    EXPECT_FALSE(DeleteFlagAt(*p.doc, 0));
}

TEST(TimelineMarkers, AnEditedActionLeftWithoutEventsDisappears)
{
    TimelineProject p;
    p.addMarker(ACTION_LABEL, 2000, "intro");
    p.addMarker(ACTION_EVENTS, 3000);

    auto edited = p.markers()[1]->Clone();
    edited->kind = ACTION_LABEL; // the edit cannot change the kind
    edited->events.push_back(std::make_unique<SEvent>());
    ReplaceEditedAction(*p.doc, 1, std::move(edited));
    EXPECT_EQ(p.markers()[1]->kind, ACTION_EVENTS);
    // One event came from addMarker and one was added to the clone.
    EXPECT_EQ(p.markers()[1]->events.size(), 2u);

    auto emptied = p.markers()[0]->Clone();
    emptied->events.clear();
    ReplaceEditedAction(*p.doc, 0, std::move(emptied));
    ASSERT_EQ(p.markers().size(), 1u);
    // With the label gone, the action at 3000 has moved down to index 0.
    EXPECT_EQ(p.markers()[0]->time, 3000);
}

TEST(TimelineMarkers, DefaultLabelNamesFillTheLowestGap)
{
    EXPECT_EQ(MakeDefaultLabelName(nullptr), "Label0");
    TimelineProject p;
    EXPECT_EQ(MakeDefaultLabelName(p.doc.get()), "Label0");
    p.addMarker(ACTION_LABEL, 1000, "Label0");
    p.addMarker(ACTION_LABEL, 1100, "Label2");
    p.addMarker(ACTION_EVENTS, 1200, "Label1"); // an action's text is no label
    p.addMarker(ACTION_LABEL, 1300, "label1"); // compared with case
    // Label0 is taken and nothing else counts as Label1, so the gap is filled although Label2
    // exists.
    EXPECT_EQ(MakeDefaultLabelName(p.doc.get()), "Label1");
}

TEST(TimelineMarkers, LabelChoicesRunFromHeadThroughTheLabelsToTheEnd)
{
    TimelineProject p(1000, 59900);
    p.addMarker(ACTION_LABEL, 3000, "b");
    p.addMarker(ACTION_EVENTS, 2000);
    const auto frames = LabelChoices(p.doc.get(), 100);
    // The action at 2000 is not offered: only Head, the label and End.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].text, "Head");
    EXPECT_EQ(frames[1].text, "b");
    // The second argument is the unit in ms: (3000 - 1000) / 100 = 20, and the end is 59900 / 100
    // = 599.
    EXPECT_EQ(frames[1].value, 20);
    EXPECT_EQ(frames[2].text, "End");
    EXPECT_EQ(frames[2].value, 599);
    EXPECT_EQ(LabelChoices(p.doc.get(), 1)[1].value, 2000);
}

TEST(TimelineMarkers, NextAndPreviousFlagSkipToNeighbouringMarkers)
{
    TimelineProject p(1000);
    p.doc->stop_flags = { 3000 };
    p.addMarker(ACTION_EVENTS, 2000);
    EXPECT_EQ(NextMarkerPosition(*p.doc, 0), 1000);
    // The action at position 1000 is itself skipped; the search goes on to the stop flag, 3000 -
    // 1000 = 2000.
    EXPECT_EQ(NextMarkerPosition(*p.doc, 1000), 2000);
    EXPECT_EQ(NextMarkerPosition(*p.doc, 2000), std::nullopt);
    EXPECT_EQ(PrevMarkerPosition(*p.doc, 2000), 1000);
    // Nothing lies before the first marker, and the search does not wrap round to the last.
    EXPECT_EQ(PrevMarkerPosition(*p.doc, 1000), std::nullopt);
}

} // namespace
} // namespace kv
