#include "shell/project/tab_strip_model.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

struct ScrollState {
    int offset;
    bool leftDisabled;
    bool rightDisabled;
    friend bool operator==(const ScrollState&, const ScrollState&) = default;
};

ScrollState StateOf(const TabStripModel& m)
{
    return { m.offset(), m.leftDisabled(), m.rightDisabled() };
}

void PrintTo(const ScrollState& s, std::ostream* os)
{
    *os << "offset " << s.offset << (s.leftDisabled ? " left grey" : " left black")
        << (s.rightDisabled ? " right grey" : " right black");
}

TEST(TabStripModel, TabsThatFitShowNoScrolling)
{
    TabStripModel m;
    m.SetClientWidth(400);
    for (int width : { 60, 80, 16 })
        m.Add(width);
    EXPECT_EQ(StateOf(m), (ScrollState { 0, true, true }));
    EXPECT_EQ(m.active(), 2) << "a new tab is the active one";
    EXPECT_EQ(m.TabRect(0), QRect(QPoint(13, 1), QPoint(71, 18)));
    EXPECT_EQ(m.TabRect(1), QRect(QPoint(73, 1), QPoint(151, 18)));
    EXPECT_EQ(m.TabRect(2), QRect(QPoint(153, 0), QPoint(167, 17)))
        << "the active tab stands one pixel higher";
    EXPECT_EQ(m.TabAt(QPoint(100, 5)), 1);
    EXPECT_EQ(m.TabAt(QPoint(5, 5)), TabStripModel::kNone);
}

// Tabs 50 pixels wider than the strip allows: each step scrolls 30 pixels,
// the last exactly to where the last tab ends before the buttons.
TEST(TabStripModel, ScrollingStepsThroughHiddenTabsAndBack)
{
    TabStripModel m;
    m.SetClientWidth(300);
    for (int width : { 100, 100, 100 })
        m.Add(width);
    // Hidden at the right: total + 54 - W = 54 pixels.
    EXPECT_EQ(StateOf(m), (ScrollState { 0, true, false }));
    struct Step {
        char button;
        ScrollState after;
    };
    const Step steps[] = {
        { 'r', { -30, false, false } }, { 'r', { -54, false, true } }, // 24 left: to the end exactly
        { 'l', { -24, false, false } }, { 'l', { 0, true, false } }, // below 30 from the start: to 0
    };
    for (const Step& step : steps) {
        step.button == 'r' ? m.ScrollRight() : m.ScrollLeft();
        EXPECT_EQ(StateOf(m), step.after) << step.button;
    }
}

TEST(TabStripModel, RemovingAndWideningBringsEverythingBack)
{
    TabStripModel m;
    m.SetClientWidth(260);
    const int first = m.Add(100);
    m.Add(100);
    m.Add(100);
    m.ScrollRight();
    m.ScrollRight();
    ASSERT_LT(m.offset(), 0);

    m.SetActive(first);
    EXPECT_EQ(m.active(), first);
    m.Remove(1);
    EXPECT_EQ(m.count(), 2);
    EXPECT_EQ(m.active(), first) << "another tab's removal keeps the active one";
    EXPECT_EQ(StateOf(m), (ScrollState { 0, true, true })) << "everything fits again";

    m.Remove(first);
    EXPECT_EQ(m.active(), TabStripModel::kNone);
    m.Remove(7); // not there: ignored
    m.SetActive(7);
    EXPECT_EQ(m.count(), 1);
    EXPECT_EQ(m.active(), TabStripModel::kNone);

    // A strip that grows shows every tab from the start.
    m.Add(400);
    m.ScrollRight();
    ASSERT_LT(m.offset(), 0);
    m.SetClientWidth(1000);
    EXPECT_EQ(StateOf(m), (ScrollState { 0, true, true }));
}

} // namespace
} // namespace kv
