// The layout check finds each kind of broken layout in a small window and
// leaves sound ones alone: touching frames and nested boxes are no faults.
#include "support/layout_faults.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {

// One window with its boxes and the exact fault lines expected, in the order the check finds them;
// an empty list means a sound layout.
struct LayoutCase {
    const char* what;
    QSize window;
    std::vector<LayoutBox> boxes;
    std::vector<std::string> faults;
};

TEST(LayoutFaults, FindsEachKindOfFaultAndOnlyThose)
{
    // The numbers sit close to the limits. "ok" covers columns 150-219 and "cancel" starts at 218,
    // so they share 2 columns, just within the slack, while "a" and "b" share 10 by 10 pixels.
    // "check" ends at 50 + 60 = 110 in a group 100 wide. The wrapped label needs 0 in width, so
    // its height alone is at fault.
    const LayoutCase cases[] = {
        { "sound dialog", { 300, 200 },
            { { "group", -1, { 10, 10, 280, 100 }, {} }, { "label", 0, { 8, 20, 120, 16 }, { 110, 14 } },
                { "edit", 0, { 130, 20, 140, 16 }, {} },
                // Frames that share their edge pixels.
                { "ok", -1, { 150, 170, 70, 24 }, {} }, { "cancel", -1, { 218, 170, 70, 24 }, {} } },
            {} },
        { "control past the window's edge", { 300, 200 }, { { "ok", -1, { 250, 170, 70, 24 }, {} } },
            { "ok (70x24+250+170) lies outside the window" } },
        { "control past its group's edge", { 300, 200 },
            { { "group", -1, { 10, 10, 100, 100 }, {} }, { "check", 0, { 50, 10, 60, 20 }, {} } },
            { "check (60x20+50+10) lies outside group" } },
        { "clipped label", { 300, 200 }, { { "label", -1, { 0, 0, 80, 16 }, { 95, 14 } } },
            { "label is 80 wide; its text needs 95" } },
        { "squeezed wrapped label", { 300, 200 }, { { "label", -1, { 0, 0, 200, 16 }, { 0, 32 } } },
            { "label is 16 high; its text needs 32" } },
        { "siblings covering each other", { 300, 200 },
            { { "a", -1, { 0, 0, 100, 30 }, {} }, { "b", -1, { 90, 20, 100, 30 }, {} } },
            { "b and a cover each other" } },
        { "boxes of different groups may share screen space", { 300, 200 },
            { { "g1", -1, { 0, 0, 100, 100 }, {} }, { "g2", -1, { 100, 0, 100, 100 }, {} },
                { "x", 0, { 0, 0, 100, 100 }, {} }, { "y", 1, { 0, 0, 100, 100 }, {} } },
            {} },
        { "window larger than the screen", { 2000, 900 }, {},
            { "the window (2000x900) is larger than the screen" } },
    };
    for (const LayoutCase& c : cases) {
        // Adds the case's description to a failure message, as the cases share one assertion.
        SCOPED_TRACE(c.what);
        // Comparing the whole lists makes an extra fault fail as well as a missing one. The screen
        // is left at its default of 1920x1080, which the 2000-wide window exceeds in width alone.
        EXPECT_EQ(LayoutFaults(c.window, c.boxes), c.faults);
    }
}

} // namespace
} // namespace kvtest
