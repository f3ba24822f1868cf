#include "views/undo/undo_list.h"

#include "../tools/editor_fixture.h"
#include "objects/s_dim.h"

namespace {

using kvtest::EditorTest;

using UndoTable = EditorTest;

TEST_F(UndoTable, UndoOfADeletionPutsTheObjectsBackOnTopInTheirOrder)
{
    kv::Shap* a = add(0, 0, 20, 20);
    kv::Shap* b = add(30, 0, 50, 20);
    kv::Shap* c = add(60, 0, 80, 20);
    kv::Shap* d = add(90, 0, 110, 20);

    // One deleted object, focused by a click.
    editor.Press(client(40, 10), false);
    editor.Release(client(40, 10), false);
    ASSERT_EQ(editor.focus(), b);
    editor.DeleteSelection(true);
    EXPECT_EQ(order(), (std::vector<kv::Shap*> { a, c, d }));
    EXPECT_EQ(editor.focus(), nullptr);

    // Two deleted together (a rubber band over c and d), one action.
    editor.SelectInRect({ 60, 0, 150, 200 }, false);
    ASSERT_EQ(editor.selection().size(), 2u);
    editor.DeleteSelection(true);
    EXPECT_EQ(order(), (std::vector<kv::Shap*> { a }));

    editor.Undo(); // c and d come back above a, in their former order
    EXPECT_EQ(order(), (std::vector<kv::Shap*> { c, d, a }));
    editor.Undo(); // b comes back on top, not where it was
    EXPECT_EQ(order(), (std::vector<kv::Shap*> { b, c, d, a }));
    editor.Undo(); // the click's move of (0, 0)
    EXPECT_EQ(order(), (std::vector<kv::Shap*> { b, c, d, a }));
    EXPECT_EQ(b->x1, 30);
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
        EXPECT_EQ((std::array { s->x1, s->y1, s->x2, s->y2 }), (std::array { 40, 40, 80, 70 }));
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

    editor.Undo();
    EXPECT_EQ((std::array { s->x1, s->y1, s->x2, s->y2 }), (std::array { 40, 40, 100, 90 }));
    editor.Undo();
    EXPECT_EQ((std::array { s->x1, s->y1, s->x2, s->y2 }), (std::array { 40, 40, 80, 70 }));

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
    EXPECT_EQ((std::array { note->x1, note->y1, note->x2, note->y2, note->tipX, note->tipY }),
        (std::array { 200, 40, 300, 100, 250, 150 }));
}

TEST_F(UndoTable, AMoveOfTheMultiSelectionIsOneAction)
{
    kv::Shap* a = add(0, 0, 20, 20);
    kv::Shap* b = add(30, 30, 50, 50);
    kv::Shap* c = add(100, 100, 120, 120);
    editor.SelectInRect({ 0, 0, client(70, 70).x, client(70, 70).y }, false);
    ASSERT_EQ(editor.selection().size(), 2u);
    drag(client(40, 40), { client(45, 41) }, client(52, 47));
    EXPECT_EQ(a->x1, 12);
    EXPECT_EQ(b->y1, 37);
    EXPECT_EQ(c->x1, 100);
    ASSERT_EQ(editor.undoList().size(), 2u);
    EXPECT_EQ(editor.undoList().records()[0].serial, editor.undoList().records()[1].serial);

    editor.Undo();
    EXPECT_EQ((std::array { a->x1, a->y1, b->x1, b->y1 }), (std::array { 0, 0, 30, 30 }));
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(UndoTable, ARecordWhoseObjectAnotherCommandDestroyedIsDropped)
{
    kv::Shap* kept = add(100, 100, 140, 140);
    kv::Shap* gone = add(0, 0, 40, 40);
    drag(client(110, 110), {}, client(120, 110)); // kept: +10
    drag(client(10, 10), {}, client(30, 30)); // gone: +20, +20
    ASSERT_EQ(editor.undoList().size(), 2u);

    // A time-range cut destroys `gone` behind the editor's back; new objects
    // (perhaps at the freed address) take its place.
    shapes().RemoveObject(gone).reset();
    std::vector<kv::Shap*> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.push_back(add(0, 0, 40, 40));

    editor.Undo(); // the record of `gone` finds nothing and goes
    for (kv::Shap* s : fresh)
        EXPECT_EQ(s->x1, 0);
    EXPECT_EQ(kept->x1, 110);
    ASSERT_EQ(editor.undoList().size(), 1u);
    editor.Undo();
    EXPECT_EQ(kept->x1, 100);
}

TEST_F(UndoTable, ClearingTheListDestroysTheRemovedObjectsItHolds)
{
    add(0, 0, 20, 20);
    editor.SelectInRect({ 0, 0, 100, 100 }, false);
    ASSERT_NE(editor.focus(), nullptr);
    editor.DeleteSelection(true);
    EXPECT_TRUE(shapes().objects.empty());
    EXPECT_TRUE(editor.CanUndo());
    editor.Reset(); // LeakSanitizer finds the object if the list kept it
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(kv::g_undoSerial, 0);
}

} // namespace
