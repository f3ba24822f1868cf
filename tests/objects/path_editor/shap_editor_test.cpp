// The path editor as a user works it, through the canvas's mouse events on a
// real picture and renderer: drawing lines and curves, closing, taking back,
// selecting and dragging paths and reshaping them, and the switch between
// the draw and edit modes.
#include "objects/path_editor/canvas_buffer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct FakeHost : CanvasHost {
    int repaints = 0;
    bool holding = false;
    void Repaint(const std::optional<Rect>&) override { ++repaints; }
    void HoldMouse(bool hold) override { holding = hold; }
};

class PathEditorTest : public ::testing::Test {
protected:
    PathEditorTest() { canvas.ResizeBuffer(240, 160); }

    void Click(int x, int y)
    {
        canvas.LeftPress(x, y);
        canvas.LeftRelease(x, y);
    }
    void Drag(Point from, Point to)
    {
        canvas.LeftPress(from.x, from.y);
        canvas.MouseMoveTo((from.x + to.x) / 2, (from.y + to.y) / 2);
        canvas.MouseMoveTo(to.x, to.y);
        canvas.LeftRelease(to.x, to.y);
    }
    void RightClick(int x, int y)
    {
        canvas.RightPress(x, y);
        canvas.RightRelease(x, y);
    }
    // Draws the points in draw mode, then goes back to edit mode.
    ShapPath& DrawPath(std::vector<Point> points)
    {
        editor().SetMode(ShapEditor::DrawMode);
        for (Point p : points)
            Click(p.x, p.y);
        editor().SetMode(ShapEditor::EditMode);
        return *editor().paths().back();
    }
    ShapEditor& editor() { return canvas.editor(); }
    // True when the picture is dark at (x, y) after a repaint.
    bool Inked(int x, int y)
    {
        canvas.Paint();
        return (canvas.picture()->pixel(x, y) & 0xFFFFFF) < 0x808080;
    }

    FakeHost host;
    CanvasBuffer canvas { &host };
};

std::vector<DPoint> Vertices(const ShapPath& path)
{
    std::vector<DPoint> v;
    for (const PathSegment& s : path.segments())
        v.push_back(s.End());
    return v;
}

MATCHER_P2(At, x, y, "")
{
    return arg.x == x && arg.y == y;
}

using ::testing::ElementsAre;

TEST_F(PathEditorTest, ClicksDrawLinesAndAClickOnTheFirstPointClosesThePath)
{
    editor().SetMode(ShapEditor::DrawMode);
    ShapPath& path = *editor().drawingPath();
    for (Point p : { Point { 20, 20 }, Point { 120, 20 }, Point { 120, 100 }, Point { 20, 100 } })
        Click(p.x, p.y);
    EXPECT_FALSE(path.IsClosed());
    EXPECT_TRUE(Inked(70, 20)) << "the stroke of the first line";

    // Within 6 pixels of the first point, without moving.
    Click(24, 17);
    ASSERT_TRUE(path.IsClosed());
    EXPECT_THAT(Vertices(path), ElementsAre(At(20, 20), At(120, 20), At(120, 100), At(20, 100), At(20, 20)));
    EXPECT_EQ(path.segments()[4].kind, PathSegment::Line);
    // A closed path takes no more points; a press on its start is a press on
    // its last vertex.
    Click(200, 140);
    EXPECT_EQ(path.segments().size(), 5u);
    canvas.LeftPress(20, 20);
    EXPECT_EQ(path.highlighted(), 4);
    // Dragging that vertex drags the start with it: the path stays closed.
    canvas.MouseMoveTo(30, 35);
    canvas.LeftRelease(30, 35);
    EXPECT_TRUE(path.IsClosed());
    EXPECT_THAT(Vertices(path), ElementsAre(At(30, 35), At(120, 20), At(120, 100), At(20, 100), At(30, 35)));
}

TEST_F(PathEditorTest, AClickOnTheLastVertexOrADragOfItOntoTheStartClosesThePath)
{
    editor().SetMode(ShapEditor::DrawMode);
    ShapPath& path = *editor().drawingPath();
    for (Point p : { Point { 20, 20 }, Point { 120, 20 }, Point { 120, 100 } })
        Click(p.x, p.y);
    Click(121, 101);
    EXPECT_TRUE(path.IsClosed());
    EXPECT_EQ(path.segments().size(), 4u);

    editor().SetMode(ShapEditor::DrawMode);
    ShapPath& second = *editor().drawingPath();
    for (Point p : { Point { 20, 20 }, Point { 120, 20 }, Point { 120, 100 }, Point { 20, 100 } })
        Click(p.x, p.y);
    Drag({ 20, 100 }, { 23, 25 });
    EXPECT_TRUE(second.IsClosed());
    EXPECT_THAT(Vertices(second), ElementsAre(At(20, 20), At(120, 20), At(120, 100), At(20, 20)));
}

TEST_F(PathEditorTest, ADragAfterAClickBendsTheNewSegmentTowardsThePress)
{
    editor().SetMode(ShapEditor::DrawMode);
    ShapPath& path = *editor().drawingPath();
    Click(20, 20);
    Drag({ 100, 20 }, { 100, 80 });
    ASSERT_EQ(path.segments().size(), 2u);
    const PathSegment& curve = path.segments()[1];
    EXPECT_EQ(curve.kind, PathSegment::Curve);
    EXPECT_THAT(curve.point, At(100, 20));
    EXPECT_THAT(curve.second, At(100, 80));
    // Half way along the quadratic: (20, 20)/4 + (100, 20)/2 + (100, 80)/4.
    EXPECT_TRUE(Inked(80, 35));
    EXPECT_FALSE(Inked(60, 50)) << "the straight line is gone";

    // The curve's control point, handled while it is highlighted, bends it
    // further and never closes the path, however it is clicked.
    Drag({ 100, 20 }, { 140, 10 });
    EXPECT_THAT(path.segments()[1].point, At(140, 10));
    EXPECT_THAT(path.segments()[1].second, At(100, 80));
    Drag({ 60, 140 }, { 150, 100 });
    ASSERT_EQ(path.segments().size(), 3u);
    Click(60, 140);
    EXPECT_FALSE(path.IsClosed());
    Drag({ 60, 140 }, { 22, 22 });
    EXPECT_FALSE(path.IsClosed());
    EXPECT_EQ(path.segments().size(), 3u);
    EXPECT_THAT(path.segments()[2].point, At(22, 22));
}

TEST_F(PathEditorTest, ARightClickTakesTheLastSegmentBackDownToNothing)
{
    editor().SetMode(ShapEditor::DrawMode);
    ShapPath& path = *editor().drawingPath();
    Click(20, 20);
    Drag({ 100, 20 }, { 100, 80 });
    RightClick(5, 5);
    EXPECT_THAT(Vertices(path), ElementsAre(At(20, 20)));
    // More right clicks than segments leave an empty path that starts anew;
    // a press where the removed curve's control point was finds nothing.
    for (int i = 0; i < 3; ++i)
        RightClick(5, 5);
    EXPECT_TRUE(path.segments().empty());
    EXPECT_EQ(path.highlighted(), -1);
    canvas.LeftPress(100, 20);
    canvas.MouseMoveTo(110, 30);
    canvas.LeftRelease(110, 30);
    ASSERT_EQ(path.segments().size(), 1u);
    EXPECT_EQ(path.segments()[0].kind, PathSegment::Move);
    EXPECT_THAT(path.segments()[0].point, At(100, 20));
}

TEST_F(PathEditorTest, EditModeSelectsAPathByItsStrokeAndDragsIt)
{
    ShapPath& first = DrawPath({ { 20, 20 }, { 100, 20 } });
    EXPECT_EQ(editor().selectedPath(), &first);
    EXPECT_EQ(first.state(), ShapPath::Selected);
    ShapPath& second = DrawPath({ { 20, 120 }, { 100, 120 } });
    EXPECT_EQ(editor().selectedPath(), &second);
    EXPECT_EQ(first.state(), ShapPath::Idle);

    // Nothing under the press: nothing changes.
    Drag({ 60, 70 }, { 80, 90 });
    EXPECT_EQ(editor().selectedPath(), &second);

    // On the first path's stroke between its vertices: selected and dragged.
    canvas.LeftPress(60, 21);
    EXPECT_EQ(editor().selectedPath(), &first);
    EXPECT_EQ(editor().draggedPath(), &first);
    EXPECT_EQ(first.state(), ShapPath::Selected);
    EXPECT_EQ(second.state(), ShapPath::Idle);
    canvas.MouseMoveTo(70, 31);
    canvas.MouseMoveTo(75, 51);
    canvas.LeftRelease(65, 61);
    EXPECT_EQ(editor().draggedPath(), nullptr);
    EXPECT_THAT(Vertices(first), ElementsAre(At(25, 60), At(105, 60)));
    EXPECT_TRUE(Inked(60, 60));
    EXPECT_FALSE(Inked(60, 20));
    EXPECT_THAT(Vertices(second), ElementsAre(At(20, 120), At(100, 120)));

    // A mode switch while the button holds a path lets go of it: the next
    // vertex drag in edit mode moves that vertex alone.
    canvas.LeftPress(60, 61);
    ASSERT_EQ(editor().draggedPath(), &first);
    editor().SetMode(ShapEditor::DrawMode);
    canvas.LeftRelease(60, 61);
    editor().SetMode(ShapEditor::EditMode);
    EXPECT_EQ(editor().draggedPath(), nullptr);
    Drag({ 105, 60 }, { 130, 90 });
    EXPECT_THAT(Vertices(first), ElementsAre(At(25, 60), At(130, 90)));
}

TEST_F(PathEditorTest, TheSelectedPathsVerticesAndControlPointAreDraggedInEditMode)
{
    editor().SetMode(ShapEditor::DrawMode);
    Click(20, 20);
    Drag({ 100, 20 }, { 100, 80 });
    editor().SetMode(ShapEditor::EditMode);
    ShapPath& path = *editor().selectedPath();

    Drag({ 21, 19 }, { 40, 60 });
    EXPECT_THAT(path.segments()[0].point, At(40, 60));
    EXPECT_EQ(path.highlighted(), 0);
    Drag({ 100, 80 }, { 120, 90 });
    EXPECT_THAT(path.segments()[1].second, At(120, 90));
    // Now the curve is highlighted, its control point can be taken.
    Drag({ 100, 20 }, { 150, 30 });
    EXPECT_THAT(path.segments()[1].point, At(150, 30));
    EXPECT_EQ(editor().draggedPath(), nullptr);
}

TEST_F(PathEditorTest, SwitchingModesWithoutDrawingKeepsNoEmptyPath)
{
    ShapPath& drawn = DrawPath({ { 20, 20 }, { 100, 20 } });
    for (int i = 0; i < 3; ++i) {
        editor().SetMode(ShapEditor::DrawMode);
        EXPECT_EQ(drawn.state(), ShapPath::Idle);
        editor().SetMode(ShapEditor::EditMode);
    }
    EXPECT_EQ(editor().paths().size(), 1u);
    EXPECT_EQ(editor().selectedPath(), &drawn);
    EXPECT_EQ(drawn.state(), ShapPath::Selected);
    EXPECT_EQ(editor().drawingPath(), nullptr);

    // Draw mode again while drawing ends the path and starts the next.
    editor().SetMode(ShapEditor::DrawMode);
    Click(30, 130);
    editor().SetMode(ShapEditor::DrawMode);
    EXPECT_EQ(editor().paths().size(), 2u);
    EXPECT_EQ(editor().paths().back()->state(), ShapPath::Idle);
    EXPECT_TRUE(editor().drawingPath()->segments().empty());
}

TEST_F(PathEditorTest, PathsKeepTheirPlaceWhenTheCanvasChangesSize)
{
    DrawPath({ { 20, 20 }, { 100, 20 } });
    canvas.ResizeBuffer(300, 260);
    EXPECT_TRUE(Inked(60, 20));
    EXPECT_FALSE(Inked(60, 120));
    canvas.LeftPress(60, 20);
    EXPECT_NE(editor().draggedPath(), nullptr);
    canvas.LeftRelease(60, 20);
}

TEST_F(PathEditorTest, TheSelectedPathShowsItsHandlesTheHighlightedOneFilled)
{
    DrawPath({ { 20, 20 }, { 100, 60 } });
    canvas.Paint();
    const Dib& picture = *canvas.picture();
    // Handles are 6-pixel squares round each vertex; the highlighted last
    // one is filled, the first only outlined.
    EXPECT_EQ(picture.pixel(17, 17) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.pixel(15, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(picture.pixel(18, 21) & 0xFFFFFF, 0xFFFFFFu) << "inside the outlined handle, off the stroke";
    EXPECT_EQ(picture.pixel(98, 62) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.pixel(101, 57) & 0xFFFFFF, 0u);

    // A path of another selection shows no handles.
    DrawPath({ { 20, 120 }, { 100, 120 } });
    canvas.Paint();
    EXPECT_EQ(picture.pixel(17, 17) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(PathEditorTest, EveryListenerHearsEachEventWithTheButtonHeld)
{
    struct Recorder : IMouse {
        std::vector<std::string> heard;
        bool ButtonDown(int x, int y, int b) override { return note("down", x, y, b); }
        bool ButtonUp(int x, int y, int b) override { return note("up", x, y, b); }
        bool MouseMove(int x, int y, int b) override { return note("move", x, y, b); }
        bool note(const char* what, int x, int y, int b)
        {
            heard.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " "
                + std::to_string(b));
            return true;
        }
    } recorder, removed;
    canvas.AddMouseListener(&removed);
    canvas.AddMouseListener(&recorder);
    canvas.AddMouseListener(&removed);
    canvas.RemoveMouseListener(&removed);

    canvas.LeftPress(1, 2);
    EXPECT_TRUE(host.holding);
    canvas.MouseMoveTo(3, 4);
    canvas.LeftRelease(5, 6);
    EXPECT_FALSE(host.holding);
    canvas.MouseMoveTo(7, 8);
    canvas.RightPress(9, 10);
    EXPECT_FALSE(host.holding);
    canvas.MouseMoveTo(11, 12);
    canvas.RightRelease(13, 14);
    EXPECT_THAT(recorder.heard,
        ElementsAre("down 1,2 1", "move 3,4 1", "up 5,6 1", "move 7,8 0", "down 9,10 2", "move 11,12 2",
            "up 13,14 2"));
    EXPECT_EQ(removed.heard.size(), recorder.heard.size()) << "the second entry stays";
}

TEST(FlattenSegments, MovesLinesAndCurvesInSteps)
{
    std::vector<PathSegment> segments(4);
    segments[0].Set(PathSegment::Line, { 1, 2 });
    segments[1].Set(PathSegment::Line, { 9, 2 });
    segments[2].SetCurve(PathSegment::Curve, { 9, 10 }, { 1, 10 });
    segments[3].Set(PathSegment::Move, { 50, 50 });
    const VecPath path = FlattenSegments(segments, 2);
    struct Expected {
        int code;
        double x, y;
    };
    // The first segment starts the path whatever its kind; the curve's
    // middle is P0/4 + C/2 + P2/4.
    const Expected expected[] = { { ART_MOVETO, 1, 2 }, { ART_LINETO, 9, 2 }, { ART_LINETO, 7, 8 },
        { ART_LINETO, 1, 10 }, { ART_MOVETO, 50, 50 } };
    ASSERT_EQ(path.size(), std::size(expected));
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(path[i].code, expected[i].code) << i;
        EXPECT_EQ(path[i].x, expected[i].x) << i;
        EXPECT_EQ(path[i].y, expected[i].y) << i;
    }
}

} // namespace
} // namespace kv
