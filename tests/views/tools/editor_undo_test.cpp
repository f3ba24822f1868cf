#include "objects/object_history.h"

#include "editor_fixture.h"
#include "objects/object_dialogs.h"
#include "objects/s_dim.h"
#include "objects/s_group.h"
#include "objects/s_rect.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/tools/dialog_insert.h"
#include "views/view_composer.h"

#include <QImage>

#include <functional>

namespace {

using kvtest::EditorTest;

using UndoTable = EditorTest;

// The left edges of the document's objects, top first.
std::vector<int32_t> Lefts(const kv::ShapList& list)
{
    std::vector<int32_t> lefts;
    for (const auto& s : list.objects)
        lefts.push_back(s->x1);
    return lefts;
}

TEST_F(UndoTable, UndoOfADeletionPutsTheObjectsBackInTheirLayers)
{
    add(0, 0, 20, 20);
    kv::Shap* b = add(30, 0, 50, 20);
    add(60, 0, 80, 20);
    add(90, 0, 110, 20);

    // One deleted object, focused by a click (which moves nothing and makes
    // no step).
    editor.Press(client(40, 10), false);
    editor.Release(client(40, 10), false);
    ASSERT_EQ(editor.focus(), b);
    EXPECT_FALSE(editor.CanUndo());
    editor.DeleteSelection(true);
    EXPECT_EQ(Lefts(shapes()), (std::vector<int32_t> { 0, 60, 90 }));
    EXPECT_EQ(editor.focus(), nullptr);

    // Two deleted together (a rubber band over c and d), one step.
    editor.SelectInRect({ 60, 0, 400, 200 }, false);
    ASSERT_EQ(editor.selection().size(), 2u);
    editor.DeleteSelection(true);
    EXPECT_EQ(Lefts(shapes()), (std::vector<int32_t> { 0 }));
    EXPECT_EQ(editor.history()->undoCount(), 2u);

    editor.Undo();
    EXPECT_EQ(Lefts(shapes()), (std::vector<int32_t> { 0, 60, 90 }));
    editor.Undo();
    EXPECT_EQ(Lefts(shapes()), (std::vector<int32_t> { 0, 30, 60, 90 }));
    EXPECT_FALSE(editor.CanUndo());
    editor.Undo(); // an empty list does nothing
    EXPECT_EQ(order().size(), 4u);
}

TEST_F(UndoTable, UndoOfAMoveRestoresTheExactPositionAtAnyZoom)
{
    for (int zoom : { 200, 150, 33, 100, 999 }) {
        SCOPED_TRACE(zoom);
        shapes().RemoveAll();
        editor.Reset();
        core.SetZoom(zoom);
        editor.SetOrigin(core.transform({}).Origin());
        kv::Shap* s = add(40, 40, 80, 70);
        const kv::Point start = client(50, 50);
        // Odd steps: each one alone is a fraction of an object pixel.
        drag(start,
            { { start.x + 1, start.y + 1 }, { start.x + 4, start.y - 3 }, { start.x + 7, start.y + 5 } },
            { start.x + 13, start.y - 9 });
        EXPECT_EQ(s->x1, 40 + 13 * 100 / zoom);
        EXPECT_EQ(s->y1, 40 + -9 * 100 / zoom);
        EXPECT_TRUE(host.modified);
        editor.Undo();
        const kv::Shap& back = *shapes().objects.front();
        EXPECT_EQ((std::array { back.x1, back.y1, back.x2, back.y2 }), (std::array { 40, 40, 80, 70 }));
        EXPECT_EQ(editor.focus(), &back); // the focus follows it
    }
}

// Each mouse edit is one step that gives back exactly what was before it:
// a resize and a move after it are two steps, and a note's tip drag is one.
TEST_F(UndoTable, AHandleDragIsAStepOfItsOwnThatGivesTheShapeBack)
{
    kv::Shap* s = add(40, 40, 80, 70);
    editor.Press(client(50, 50), false); // focus it
    editor.Release(client(50, 50), false);
    ASSERT_EQ(editor.focus(), s);
    const kv::Point corner = client(80, 70);
    drag({ corner.x + 2, corner.y + 2 }, { client(90, 80) }, client(100, 90)); // the bottom right handle
    ASSERT_EQ((std::array { s->x1, s->y1, s->x2, s->y2 }), (std::array { 40, 40, 100, 90 }));
    drag(client(60, 60), {}, client(70, 65));
    ASSERT_EQ((std::array { s->x1, s->y1, s->x2, s->y2 }), (std::array { 50, 45, 110, 95 }));

    auto corners = [this] {
        const kv::Shap& o = *shapes().objects.front();
        return std::array { o.x1, o.y1, o.x2, o.y2 };
    };
    editor.Undo();
    EXPECT_EQ(corners(), (std::array { 40, 40, 100, 90 }));
    editor.Undo();
    EXPECT_EQ(corners(), (std::array { 40, 40, 80, 70 }));

    auto made = std::make_unique<kv::SDim>(int32_t(doc->start_time), int32_t(doc->start_time) + 3000);
    made->x1 = 200, made->y1 = 40, made->x2 = 300, made->y2 = 100;
    made->tipX = 250, made->tipY = 150;
    kv::SDim* note = made.get();
    shapes().AddLast(std::move(made));
    editor.SetFocusObject(note, true);
    ASSERT_EQ(editor.focus(), note);
    drag(client(250, 150), {}, client(320, 170));
    ASSERT_EQ((std::array { note->tipX, note->tipY }), (std::array { 320, 170 }));
    editor.Undo();
    const auto& back = static_cast<const kv::SDim&>(*shapes().objects.back());
    EXPECT_EQ((std::array { back.x1, back.y1, back.x2, back.y2, back.tipX, back.tipY }),
        (std::array { 200, 40, 300, 100, 250, 150 }));
}

TEST_F(UndoTable, AMoveOfTheMultiSelectionIsOneStep)
{
    add(0, 0, 20, 20);
    add(30, 30, 50, 50);
    kv::Shap* c = add(100, 100, 120, 120);
    editor.SelectInRect({ 0, 0, client(70, 70).x, client(70, 70).y }, false);
    ASSERT_EQ(editor.selection().size(), 2u);
    drag(client(40, 40), { client(45, 41) }, client(52, 47));
    EXPECT_EQ(Lefts(shapes()), (std::vector<int32_t> { 12, 42, 100 }));
    ASSERT_EQ(editor.history()->undoCount(), 1u);

    editor.Undo();
    EXPECT_EQ(Lefts(shapes()), (std::vector<int32_t> { 0, 30, 100 }));
    EXPECT_EQ(order()[2], c); // an object the step did not change stays itself
    EXPECT_EQ(editor.selection().size(), 2u); // the selection follows its objects
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(UndoTable, AnObjectAnotherCommandDestroyedStaysAway)
{
    kv::Shap* kept = add(100, 100, 140, 140);
    kv::Shap* gone = add(0, 0, 40, 40);
    drag(client(110, 110), {}, client(120, 110)); // kept: +10
    drag(client(10, 10), {}, client(30, 30)); // gone: +20, +20
    ASSERT_EQ(editor.history()->undoCount(), 2u);

    // A time-range cut destroys `gone` behind the editor's back; new objects
    // (perhaps at the freed address) take its place.
    shapes().RemoveObject(gone).reset();
    std::vector<kv::Shap*> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.push_back(add(0, 0, 40, 40));

    editor.Undo(); // the step of `gone` finds nothing to bring back
    EXPECT_EQ(order().size(), 9u);
    for (kv::Shap* s : fresh)
        EXPECT_EQ(s->x1, 0);
    EXPECT_EQ(kept->x1, 110);
    ASSERT_EQ(editor.history()->undoCount(), 1u);
    editor.Undo();
    EXPECT_EQ(Lefts(shapes()).front(), 100);
    EXPECT_EQ(order().size(), 9u);
}

TEST_F(UndoTable, AnEditThatChangesNothingMakesNoStep)
{
    kv::Shap* a = add(0, 0, 20, 20);
    kv::Shap* b = add(0, 30, 20, 50);
    editor.SetFocusObject(a);
    drag(client(10, 10), { client(30, 30) }, client(10, 10)); // back where it was
    editor.MoveFocusUp(); // on top already
    editor.SetFocusLineWidth(a->lineWidth);
    editor.AddToSelection(b);
    editor.AlignSelection(kv::AlignEdge::Left); // aligned already
    kv::ObjectDialogs cancelled; // every dialog cancelled
    editor.ClearMultiSelection();
    editor.SetFocusObject(a);
    EXPECT_FALSE(editor.EditFocus(cancelled));
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(UndoTable, ResetEmptiesTheList)
{
    add(0, 0, 20, 20);
    editor.SelectInRect({ 0, 0, 100, 100 }, false);
    ASSERT_NE(editor.focus(), nullptr);
    editor.DeleteSelection(true);
    EXPECT_TRUE(shapes().objects.empty());
    EXPECT_TRUE(editor.CanUndo());
    editor.Reset();
    EXPECT_FALSE(editor.CanUndo());
}

// Real objects drawn on the recording: every edit is one step, and each Undo,
// taken from the newest edit back, gives the frame that was shown before that
// edit, pixel for pixel; each Redo then gives the frame after it again.
class UndoFrames : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        useRealKinds();
        picturePath = (dir.path() / "red.png").string();
        savePicture(picturePath, Qt::red);
    }

    std::unique_ptr<kv::Shap> rect(int x1, int y1, int x2, int y2, uint32_t fill)
    {
        auto s = kv::FindShapKind(kv::SHAP_RECT)->create();
        s->type = kv::SHAP_RECT;
        s->startTime = int32_t(doc->start_time);
        s->endTime = s->startTime + 3000;
        s->x1 = x1, s->y1 = y1, s->x2 = x2, s->y2 = y2;
        s->fillColor = fill;
        return s;
    }

    QImage frame() { return kv::ComposeViewImage(*doc, 500, 100, { 360, 280 }, {}, false); }

    kv::Shap* at(size_t i) { return std::next(shapes().objects.begin(), ptrdiff_t(i))->get(); }

    kvtest::TempDir dir;
    std::string picturePath;
    kvtest::RecolouringDialogs dialogs;
};

TEST_F(UndoFrames, EachEditIsOneStepThatGivesBackTheFrameBeforeIt)
{
    shapes().AddLast(rect(150, 20, 230, 100, 0x2040C0FF));
    struct Edit {
        const char* what;
        std::function<void()> run;
    };
    const Edit edits[] = {
        { "add",
            [&] {
                editor.SetTool(kv::kToolRect);
                drag(client(20, 20), { client(40, 30) }, client(80, 70));
            } },
        { "insert group",
            [&] {
                auto group = std::make_unique<kv::SGroup>(0, 0);
                group->AddChild(rect(0, 0, 30, 30, 0xC0C000FF));
                group->AddChild(rect(20, 20, 60, 40, 0x00C0C0FF));
                editor.SetPendingObject(std::move(group), kv::kToolPlace);
                drag(client(60, 120), {}, client(60, 120));
            } },
        { "drop picture",
            [&] { ASSERT_TRUE(kv::InsertImageFile(editor, picturePath, client(160, 40), dialogs)); } },
        { "move",
            [&] {
                ASSERT_EQ(editor.focus(), at(0)); // the picture
                drag(client(165, 45), { client(170, 50) }, client(180, 60));
            } },
        { "resize",
            [&] {
                const kv::Point corner = client(at(0)->x2, at(0)->y2);
                drag({ corner.x + 2, corner.y + 2 }, {}, client(240, 110));
            } },
        { "nudge", [&] { editor.Nudge(-3, 2); } },
        { "layer order", [&] { editor.SendFocusToBottom(); } },
        { "properties OK",
            [&] {
                editor.SetFocusObject(at(2)); // the blue rectangle
                ASSERT_EQ(at(2)->type, kv::SHAP_RECT);
                ASSERT_TRUE(editor.EditFocus(dialogs));
            } },
        { "align",
            [&] {
                editor.AddToSelection(at(2)); // the reference
                editor.AddToSelection(at(1)); // the rectangle drawn
                editor.AddToSelection(at(3)); // the picture
                editor.AlignSelection(kv::AlignEdge::Bottom);
            } },
        { "same size", [&] { editor.SameSizeSelection(kv::SameSize::Both); } },
        { "distribute", [&] { editor.DistributeSelection(true); } },
        { "delete", [&] { editor.DeleteSelection(true); } },
    };
    std::vector<QImage> before, after;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        before.push_back(frame());
        const size_t steps = editor.history()->undoCount();
        edit.run();
        ASSERT_EQ(editor.history()->undoCount(), steps + 1);
        after.push_back(frame());
        ASSERT_NE(after.back(), before.back()); // the edit shows
    }
    for (size_t i = std::size(edits); i-- > 0;) {
        SCOPED_TRACE(edits[i].what);
        editor.Undo();
        EXPECT_EQ(editor.history()->undoCount(), i);
        EXPECT_TRUE(frame() == before[i]);
    }
    EXPECT_EQ(order().size(), 1u);
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(edits[i].what);
        ASSERT_TRUE(editor.CanRedo());
        editor.Redo();
        EXPECT_TRUE(frame() == after[i]);
    }
    EXPECT_FALSE(editor.CanRedo());
}

} // namespace
