/*
 * Checks command logic that needs no window: the zoom steps, the jumps between flags, and the slot
 * that holds one delayed insertion. The first two are plain functions tested from tables of cases,
 * while the schedule keeps state, so the order of its calls matters.
 */
#include "shell/commands/insert_schedule.h"
#include "shell/commands/view_steps.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(ZoomSteps, InAndOutAreNotSymmetric)
{
    struct Case {
        int zoom, in, out;
    };
    // Going in from 75 gives 100, but going out from 100 gives 50, so 75 is never reached by a
    // step here. The ends 25 and 400 stay put, and 150, which is not a step, goes to 100 both
    // ways.
    const Case cases[] = {
        { 25, 50, 25 },
        { 50, 100, 25 },
        { 75, 100, 50 },
        { 100, 200, 50 },
        { 200, 400, 100 },
        { 400, 400, 200 },
        { 150, 100, 100 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomStepIn(c.zoom), c.in) << c.zoom;
        EXPECT_EQ(ZoomStepOut(c.zoom), c.out) << c.zoom;
    }
}

TEST(FlagSteps, StopAtTheNearestFlagOrLabelElseAtTheEnds)
{
    // Stop flags at 2000 and 5000 ms, a label at 3000 ms; the project runs
    // from 0 to 8000 ms.
    FlagTimes times { { 2000, 5000 }, { 3000 }, 0, 8000 };
    struct Case {
        int64_t from, next, prev;
    };
    // The search leaves out the starting position: from 3000, the label itself, it finds 5000
    // ahead and 2000 behind. From 5000 nothing lies ahead, so the end at 8000 is taken.
    const Case cases[] = {
        { 1000, 2000, 0 },
        { 2000, 3000, 0 },
        { 3000, 5000, 2000 },
        { 5000, 8000, 3000 },
        { 0, 2000, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextFlagPosition(times, c.from), c.next) << c.from;
        EXPECT_EQ(PrevFlagPosition(times, c.from), c.prev) << c.from;
    }

    // A project that starts later: positions are counted from its start.
    FlagTimes later { { 12000 }, {}, 10000, 15000 };
    // The flag at 12000 is 12000 - 10000 = 2000 from the start. Past it no flag is left, so the
    // end gives 15000 - 10000 = 5000.
    EXPECT_EQ(NextFlagPosition(later, 0), 2000);
    EXPECT_EQ(NextFlagPosition(later, 2000), 5000);
    EXPECT_EQ(PrevFlagPosition(later, 4000), 2000);
    EXPECT_EQ(PrevFlagPosition(later, 2000), 0);
}

TEST(InsertSchedule, OnePendingInsertionAtATime)
{
    InsertSchedule schedule;
    EXPECT_FALSE(schedule.Schedule(32798)) << "the line tool is not a dialog insertion";
    EXPECT_TRUE(schedule.Schedule(32803));
    EXPECT_FALSE(schedule.Schedule(32796)) << "a second insertion within the delay is ignored";
    // Take returns the pending id and empties the slot, so a second call gives 0 and a new
    // insertion is accepted.
    EXPECT_EQ(schedule.Take(), 32803);
    EXPECT_EQ(schedule.Take(), 0);
    EXPECT_TRUE(schedule.Schedule(32796)) << "free again once the first ran";

    struct Case {
        int id, tool;
    };
    // Two ids, 32796 and 32981, share tool 13; an id without a tool, such as 32900, gives 0.
    for (const Case c : { Case { 32796, 13 }, { 32797, 15 }, { 32803, 12 }, { 32804, 16 }, { 32806, 14 },
             { 32981, 13 }, { 32900, 0 } })
        EXPECT_EQ(InsertSchedule::ToolOf(c.id), c.tool) << c.id;
}

} // namespace
} // namespace kv
