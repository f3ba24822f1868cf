#include "views/timeline/strip_model.h"

#include "timeline_fixture.h"
#include "views/timeline/timeline_markers.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::TimelineProject;

struct FakeStripHost : StripHost {
    glimpser* ActiveDocument() const override { return document; }
    void SeekView(uint32_t t) override { seeks.push_back(t); }
    void SetViewModified() override { ++modified; }
    void StripChanged() override { }
    void RowsPositionChanged(int32_t p) override { rowsPosition = p; }
    void RowsOriginChanged(int32_t o) override { rowsOrigin = o; }
    void RowsNameWidthChanged(int w) override { rowsNameWidth = w; }
    void ShowStripMenu(Point at) override { menus.push_back(at); }
    void MovePointerToX(int x) override { pointerX = x; }

    glimpser* document = nullptr;
    std::vector<uint32_t> seeks;
    int modified = 0;
    int32_t rowsPosition = -1;
    int32_t rowsOrigin = -1;
    int rowsNameWidth = -1;
    std::vector<Point> menus;
    int pointerX = -1;
};

struct StripFixture : ::testing::Test {
    StripFixture()
        : strip(host)
    {
        host.document = project.doc.get();
        strip.SetClientSize(800, 24);
        strip.SetScrollBarWidth(16);
    }
    // The x of a time with the strip's current scale.
    int X(int32_t t) const { return strip.scale().XOf(t); }

    TimelineProject project { 1000, 60000 };
    FakeStripHost host;
    StripModel strip;
};

TEST_F(StripFixture, APlainClickSetsThePositionToTheStepUnderThePointerAndShowsNoRange)
{
    strip.Press({ 400, 12 });
    strip.Release({ 400, 12 }, false);
    EXPECT_FALSE(strip.rangeShown());
    EXPECT_EQ(strip.GetPosition(), 2000); // (400 − 152) × 100 / 12 = 2066
    EXPECT_EQ(host.seeks, std::vector<uint32_t> { 2000 });
    EXPECT_EQ(host.rowsPosition, 2000);
}

TEST_F(StripFixture, DraggingOnTheRulerSelectsARangeInEitherDirection)
{
    for (bool leftwards : { false, true }) {
        SCOPED_TRACE(leftwards);
        const int from = leftwards ? 500 : 300, to = leftwards ? 300 : 500;
        strip.Press({ from, 12 });
        strip.Move({ (from + to) / 2, 12 });
        strip.Move({ to, 12 });
        strip.Release({ to, 12 }, false);
        uint32_t low = 0, high = 0;
        ASSERT_TRUE(strip.GetSelectedRange(low, high));
        // The press takes the step under the pointer, the drag the step
        // under its cell's left edge.
        EXPECT_EQ(low, leftwards ? 1200u : 1100u);
        EXPECT_EQ(high, leftwards ? 2800u : 2900u);
        // The position moves to the range's end.
        EXPECT_EQ(strip.GetPosition(), strip.rangeEnd());
        // The next press removes the band.
        strip.Press({ 600, 12 });
        EXPECT_FALSE(strip.rangeShown());
        strip.Release({ 600, 12 }, false);
    }
}

TEST_F(StripFixture, TwoCtrlClicksMarkARangeAndAPlainClickDropsTheAnchor)
{
    strip.Press({ 300, 12 });
    strip.Release({ 300, 12 }, true);
    EXPECT_TRUE(strip.anchorSet());
    EXPECT_FALSE(strip.rangeShown());
    strip.Press({ 500, 12 });
    strip.Release({ 500, 12 }, true);
    uint32_t low = 0, high = 0;
    ASSERT_TRUE(strip.GetSelectedRange(low, high));
    EXPECT_EQ(low, uint32_t(strip.scale().PressTimeAt(300)));
    EXPECT_EQ(high, uint32_t(strip.scale().PressTimeAt(500)));
    EXPECT_EQ(strip.GetPosition(), int32_t(high));
    EXPECT_FALSE(strip.anchorSet());

    strip.Press({ 250, 12 });
    strip.Release({ 250, 12 }, true); // anchor again
    strip.Press({ 350, 12 });
    strip.Release({ 350, 12 }, false); // a plain click forgets it
    EXPECT_FALSE(strip.anchorSet());
    EXPECT_FALSE(strip.rangeShown());
}

TEST_F(StripFixture, WithoutADocumentNoRangeIsShown)
{
    host.document = nullptr;
    strip.Press({ 300, 12 });
    strip.Move({ 500, 12 });
    strip.Release({ 500, 12 }, false);
    EXPECT_FALSE(strip.rangeShown());
}

TEST_F(StripFixture, ARightClickSetsThePositionOfALeftClickSixPixelsLeftAndOpensTheMenu)
{
    for (int x : { 300, 307, 451 }) {
        strip.Press({ x - 6, 12 });
        strip.Release({ x - 6, 12 }, false);
        const int32_t left = strip.GetPosition();
        strip.SetPosition(0, false);
        strip.RightPress({ x, 12 });
        EXPECT_EQ(strip.GetPosition(), left) << x;
        strip.RightRelease({ x, 12 });
        ASSERT_FALSE(host.menus.empty());
        EXPECT_EQ(host.menus.back().x, x);
    }
    // A click on the menu button opens it at the strip's bottom right.
    strip.Press({ 795, 12 });
    strip.Release({ 795, 12 }, false);
    EXPECT_EQ(host.menus.back().x, 792);
    EXPECT_EQ(host.menus.back().y, 24);
}

TEST_F(StripFixture, DraggingTheNameColumnEdgeStopsAt152AndBeforeTheRightEnd)
{
    strip.Press({ 150, 12 });
    EXPECT_EQ(strip.dragMode(), StripDrag::NameEdge);
    strip.Move({ 20, 12 });
    EXPECT_EQ(strip.scale().nameWidth, 152);
    strip.Move({ 790, 12 });
    EXPECT_EQ(strip.scale().nameWidth, 700);
    strip.Move({ 250, 12 });
    strip.Release({ 250, 12 }, false);
    EXPECT_EQ(host.rowsNameWidth, 250);
    EXPECT_EQ(strip.dragMode(), StripDrag::None);
}

TEST_F(StripFixture, DraggingThePositionHandlePagesTheRulerAndKeepsDragging)
{
    strip.SetPosition(1000, false);
    strip.Press({ X(1000) - 3, 12 });
    ASSERT_EQ(strip.dragMode(), StripDrag::Position);
    strip.Move({ 790, 12 }); // past R − 32: the ruler pages to the position
    EXPECT_EQ(strip.dragMode(), StripDrag::Position);
    EXPECT_EQ(strip.scale().origin, strip.GetPosition());
    EXPECT_EQ(host.rowsOrigin, strip.scale().origin);
    EXPECT_EQ(host.pointerX, X(strip.GetPosition()));
    EXPECT_EQ(host.seeks.back(), uint32_t(strip.GetPosition()));
}

TEST_F(StripFixture, MovingBeforeTheRulerPagesSoThatThePositionEndsAtTheRight)
{
    strip.SetOrigin(20000);
    strip.SetPosition(10000, false);
    EXPECT_EQ(strip.scale().origin, 10000 - (784 - 152) * 100 / 12 - (10000 - (784 - 152) * 100 / 12) % 100);
    EXPECT_TRUE(host.seeks.empty());
}

// Clicks near the ruler's right end page it, but never past the point where
// the recording's end (60 s) shows; going to the end and back to the start
// takes the ruler and the rows' scroll bar with the position.
TEST_F(StripFixture, TheRulerFollowsThePositionAndStopsAtTheRecordingsEnd)
{
    const int32_t maxOrigin = 60000 - 4900; // 49 steps fit before R − 32
    for (int i = 0; i < 30; ++i) {
        strip.Press({ 770, 12 });
        strip.Release({ 770, 12 }, false);
        ASSERT_LE(strip.scale().origin, maxOrigin) << "click " << i;
    }
    EXPECT_EQ(strip.scale().origin, maxOrigin);
    EXPECT_EQ(host.rowsOrigin, maxOrigin);
    EXPECT_LE(X(60000) + 32, 784) << "the end shows";

    strip.SetPosition(0, true); // Control > Beginning
    EXPECT_EQ(strip.scale().origin, 0);
    EXPECT_EQ(host.rowsOrigin, 0);
    strip.SetPosition(60000, true); // Control > End
    EXPECT_EQ(strip.scale().origin, maxOrigin);
    EXPECT_EQ(host.rowsOrigin, maxOrigin);
    EXPECT_EQ(host.seeks.back(), 60000u);

    // Scrolling further is held there too, and a shorter recording or a
    // wider strip brings the ruler back.
    strip.SetOrigin(90000);
    EXPECT_EQ(strip.scale().origin, maxOrigin);
    project.doc->end_time = 1000 + 20000;
    strip.SetPosition(56000, false); // on the ruler: no paging
    EXPECT_EQ(strip.scale().origin, 20000 - 4900);
    strip.SetClientSize(1000, 24);
    EXPECT_EQ(strip.scale().origin, 20000 - (984 - 152 - 38) / 12 * 100);
    EXPECT_EQ(host.rowsOrigin, strip.scale().origin);
}

// A recording that fits on the ruler never scrolls: a click near the right
// end, or dragging the position or a range end there, leaves the origin at 0.
TEST_F(StripFixture, ARecordingThatFitsNeverScrolls)
{
    project.doc->end_time = 1000 + 4000;
    strip.Press({ 775, 12 });
    strip.Release({ 775, 12 }, false);
    EXPECT_EQ(strip.scale().origin, 0);
    EXPECT_EQ(strip.GetPosition(), (775 - 152) * 100 / 12 / 100 * 100);

    strip.SetPosition(1000, false);
    strip.Press({ X(1000) - 3, 12 });
    ASSERT_EQ(strip.dragMode(), StripDrag::Position);
    host.pointerX = -1;
    strip.Move({ 790, 12 });
    EXPECT_EQ(strip.scale().origin, 0);
    EXPECT_EQ(strip.dragMode(), StripDrag::Position);
    EXPECT_EQ(host.pointerX, -1) << "the pointer is left where the user holds it";
    strip.Release({ 790, 12 }, false);

    strip.Press({ 300, 12 });
    strip.Move({ 790, 12 });
    EXPECT_EQ(strip.dragMode(), StripDrag::Range);
    strip.Release({ 790, 12 }, false);
    EXPECT_EQ(strip.scale().origin, 0);
}

TEST_F(StripFixture, FlagsAreDraggedToTheStepUnderTheDrop)
{
    project.doc->stop_flags = { 1000 + 500 };
    project.addMarker(ACTION_LABEL, 1000 + 800, "x");
    const auto& flags = strip.LayoutFlags();
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].kind, FlagMark::StopFlag);
    EXPECT_EQ(flags[1].kind, FlagMark::Label);
    EXPECT_EQ(strip.CursorAt({ X(500), 8 }), StripCursor::Flag);

    strip.Press({ X(500), 8 });
    EXPECT_EQ(strip.dragMode(), StripDrag::Flag);
    strip.Move({ X(2000), 8 });
    EXPECT_EQ(project.doc->stop_flags[0], 1500u); // nothing moves before the drop
    strip.Release({ X(2000) + 1, 8 }, false);
    EXPECT_EQ(project.doc->stop_flags, std::vector<uint32_t> { 3000 });
    EXPECT_EQ(host.modified, 1);
}

TEST_F(StripFixture, FlagOperationsWorkAtThePlayPosition)
{
    strip.SetPosition(1200, false);
    strip.InsertStopFlag();
    strip.InsertStopFlag();
    EXPECT_EQ(project.doc->stop_flags, (std::vector<uint32_t> { 2200, 2200 }));

    // A sheet finished without events adds nothing; a cancelled one neither.
    strip.InsertAction([](SAction&) { return true; });
    strip.InsertAction([](SAction& a) {
        a.events.push_back(std::make_unique<SEvent>());
        return false;
    });
    EXPECT_TRUE(project.markers().empty());
    strip.InsertAction([](SAction& a) {
        a.events.push_back(std::make_unique<SEvent>());
        return true;
    });
    ASSERT_EQ(project.markers().size(), 1u);
    EXPECT_EQ(project.markers()[0]->time, 2200);
    EXPECT_TRUE(strip.HasActionAtPosition());

    // Modifying works on a clone: a cancelled edit leaves the record alone.
    strip.ModifyAction([](SAction& a) {
        a.events.clear();
        return false;
    });
    EXPECT_EQ(project.markers()[0]->events.size(), 1u);

    strip.InsertLabel([](std::string& name) {
        name.clear();
        return true;
    });
    ASSERT_EQ(project.markers().size(), 2u);
    EXPECT_EQ(project.markers()[1]->label, "Label0");

    // Delete takes the two flags first, then the action.
    for (size_t flagsLeft : { 1u, 0u }) {
        strip.DeleteFlag();
        EXPECT_EQ(project.doc->stop_flags.size(), flagsLeft);
    }
    strip.DeleteFlag();
    EXPECT_EQ(project.markers().size(), 1u);
    strip.RemoveAllFlags();
    EXPECT_TRUE(project.markers().empty());
    EXPECT_GE(host.modified, 6);

    host.document = nullptr;
    strip.InsertStopFlag();
    EXPECT_TRUE(project.doc->stop_flags.empty());
}

} // namespace
} // namespace kv
