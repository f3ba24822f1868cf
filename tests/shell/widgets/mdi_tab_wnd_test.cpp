/*
 * Sends mouse events straight to a tab strip and checks the scroll offset, the callbacks run and
 * the pixels painted. The offset starts at 0 and grows more negative as the tabs move left, 30
 * pixels a step, until the last tab is fully in view. Presses and releases are sent separately
 * because an arrow acts on release, or repeatedly while held. The repeat runs on time, so those
 * tests deliver events while they wait.
 */
#include "shell/widgets/mdi_tab_wnd.h"

#include "support/process_events.h"
#include "support/widget_test_app.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Sends one event synchronously, so its effect can be checked on the next line. As Qt reports it,
// a release no longer counts its own button among those held, while a press does.
void Mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Makes the application from a member's constructor, because a QWidget cannot be created before
// the application exists and members are constructed ahead of the fixture's constructor body.
struct WidgetApp {
    WidgetApp() { kvtest::widgetTestApp(); }
};

class TabStrip : public ::testing::Test {
protected:
    // Shown, as in the status bar, so that sizes reach it at once.
    TabStrip() { strip.show(); }

    // Tabs 50 pixels wider than the strip allows.
    void FillBeyondTheStrip()
    {
        for (const char* title : { "first", "second", "third" })
            strip.AddTab(title, [this, title] { picked.push_back(title); });
        // With tabs 180 pixels wide in total the strip becomes 184, of which 54 are not for tabs;
        // 130 remain, 50 too few. The asserts below make sure that only scrolling to the right is
        // possible at first.
        strip.resize(strip.model().totalWidth() + 54 - 50, 20);
        ASSERT_FALSE(strip.model().rightDisabled());
        ASSERT_TRUE(strip.model().leftDisabled());
    }

    WidgetApp app; // before the strip
    CMdiTabWnd strip;
    std::vector<std::string> picked;
};

TEST_F(TabStrip, AClickOnTheArrowScrollsOnceOnRelease)
{
    FillBeyondTheStrip();
    const QPoint right = strip.RightButtonRect().center();
    Mouse(strip, QEvent::MouseButtonPress, right);
    EXPECT_EQ(strip.model().offset(), 0) << "nothing happens on the press";
    Mouse(strip, QEvent::MouseButtonRelease, right);
    EXPECT_EQ(strip.model().offset(), -30);
    EXPECT_FALSE(strip.model().leftDisabled());

    // The last step ends where the last tab meets the buttons; the arrow
    // then greys and a click on it does nothing.
    Mouse(strip, QEvent::MouseButtonPress, right);
    Mouse(strip, QEvent::MouseButtonRelease, right);
    // A full second step would reach -60, but only 50 pixels are hidden, so it is cut to -50.
    EXPECT_EQ(strip.model().offset(), -50);
    EXPECT_TRUE(strip.model().rightDisabled());
    Mouse(strip, QEvent::MouseButtonPress, right);
    Mouse(strip, QEvent::MouseButtonRelease, right);
    EXPECT_EQ(strip.model().offset(), -50);
    EXPECT_TRUE(picked.empty()) << "arrows pick no tab";
}

TEST_F(TabStrip, HoldingTheArrowRepeatsUntilReleased)
{
    for (int i = 0; i < 8; ++i)
        strip.AddTab(QStringLiteral("project %1").arg(i), {});
    strip.resize(200, 20);
    const QPoint right = strip.RightButtonRect().center();
    Mouse(strip, QEvent::MouseButtonPress, right);
    // A single step gives -30, so reaching -60 with the button still down takes at least one
    // repeat.
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return strip.model().offset() <= -60; }));
    const int held = strip.model().offset();
    Mouse(strip, QEvent::MouseButtonRelease, right);
    // Eight tabs in 200 pixels leave enough hidden for this further step; near the end of the
    // range it would be cut and the comparison could fail.
    EXPECT_LT(strip.model().offset(), held) << "one more step on release";
    const int released = strip.model().offset();
    kvtest::deliverEventsUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(strip.model().offset(), released) << "the repeat stops with the release";
}

TEST_F(TabStrip, AClickOnATabRunsItsCallbackAndTheStripOwnsTheTabs)
{
    MdiTab* second = nullptr;
    strip.resize(600, 20);
    strip.AddTab("first", [this] { picked.push_back("first"); });
    second = strip.AddTab("second", [this] { picked.push_back("second"); });
    MdiTab* empty = strip.AddTab("", {});
    // The tab's rectangle is one pixel narrower than the tab itself, 15 for 16, hence the + 1.
    EXPECT_EQ(strip.model().TabRect(2).width() + 1, 16) << "an empty title gives a 16-pixel tab";

    Mouse(strip, QEvent::MouseButtonPress, strip.model().TabRect(1).center());
    Mouse(strip, QEvent::MouseButtonRelease, strip.model().TabRect(1).center());
    // Comparing the whole list also shows that the callback ran once, not on both press and
    // release.
    EXPECT_EQ(picked, std::vector<std::string> { "second" });

    strip.SetActiveTab(second);
    EXPECT_EQ(strip.activeTab(), second);
    strip.RemoveTab(empty);
    strip.RemoveTab(empty); // no longer in the strip: ignored
    EXPECT_EQ(strip.count(), 2);
    EXPECT_EQ(strip.activeTab(), second);
}

TEST_F(TabStrip, PaintsTheActiveTabRaisedAndTheArrowsByTheirState)
{
    strip.resize(400, 20);
    strip.AddTab("first", {});
    MdiTab* active = strip.AddTab("second", {});
    strip.SetActiveTab(active);
    const QImage picture = strip.grab().toImage();
    const QColor face = strip.palette().color(QPalette::Button);
    const QRect tab = strip.model().TabRect(1);
    // Two pixels in from the lower right corner the sample misses both the tab's edge and its
    // title, leaving the plain face.
    EXPECT_EQ(picture.pixelColor(tab.right() - 2, tab.bottom() - 2), face);
    EXPECT_NE(picture.pixelColor(strip.model().TabRect(0).right() - 2, 16), face);
    // Everything fits: both arrows are grey, never black.
    const QRect left = strip.LeftButtonRect();
    EXPECT_NE(picture.pixelColor(left.left() + 9, left.top() + 7), QColor(Qt::black));

    // At 40 pixels the two tabs no longer fit, so the right arrow becomes usable and is drawn
    // black.
    strip.resize(40, 20);
    const QImage narrow = strip.grab().toImage();
    const QRect right = strip.RightButtonRect();
    EXPECT_EQ(narrow.pixelColor(right.left() + 6, right.top() + 7), QColor(Qt::black));
}

} // namespace
} // namespace kv
