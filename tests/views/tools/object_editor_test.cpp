/*
 * Drives an object editor through presses, drags and direct calls, and checks what becomes of the
 * document's objects. A test on the fixture adds objects, sets a focus, a selection or a tool,
 * feeds in pointer positions converted by `client`, and then reads back object coordinates, the
 * layer list, the undo count and the flags the host received. Where a test changes the zoom, it
 * hands the editor the new origin before using it. The placement tests go one step further: a
 * dialog's answer decides whether an object waits, and the next drag puts it into the document.
 * The last two tests need no editor and run plain functions over tables of cases.
 */
#include "views/tools/object_editor.h"

#include "editor_fixture.h"
#include "objects/object_dialogs.h"
#include "objects/s_text.h"
#include "views/tools/new_object_placement.h"
#include "views/tools/placement_prompt.h"

namespace {

using kvtest::EditorTest;

using Selection = EditorTest;

// With the growth of 10, `inside` spans 10 to 50 on both axes and fits the band of 5 to 95, while
// `across` spans 60 to 130 horizontally and only touches it. Being locked or hidden does not keep
// an object out; being outside its time span or in another scene does.
TEST_F(Selection, RubberBandTakesObjectsInsideItOrWithCtrlThoseItTouches)
{
    kv::Shap* inside = add(20, 20, 40, 40);
    kv::Shap* across = add(70, 20, 120, 40); // reaches past the band's right edge
    kv::Shap* locked = add(20, 60, 40, 80);
    locked->streaming = 1;
    kv::Shap* hidden = add(50, 60, 60, 80);
    hidden->visible = 0;
    add(20, 20, 40, 40, 2000, 3000); // not shown at 500 ms
    add(20, 20, 40, 40, 0, 3000, 1); // the loading screen's
    // Bounds are the object's client rectangle grown by 10 on every side.
    const kv::Rect band { client(5, 5).x, client(5, 5).y, client(95, 95).x, client(95, 95).y };

    // The arguments are the press, the moves in between and the release; a fourth one, true, holds
    // Ctrl.
    drag(band.topLeft(), { { 60, 60 } }, { band.right, band.bottom });
    EXPECT_EQ(editor.selection(), (std::vector<kv::Shap*> { inside, locked, hidden }));
    EXPECT_EQ(editor.focus(), nullptr);
    EXPECT_TRUE(host.alignBar);

    // `across` is listed between `inside` and `locked`, at its place in the layer list, not
    // appended as the latest arrival.
    drag(band.topLeft(), {}, { band.right, band.bottom }, true);
    EXPECT_EQ(editor.selection(), (std::vector<kv::Shap*> { inside, across, locked, hidden }));

    // A band over one object alone focuses it and leaves no multi-selection
    // (a click outside the selection clears it first).
    drag(client(150, 150), {}, client(150, 150));
    EXPECT_TRUE(editor.selection().empty());
    // This band has exactly the grown bounds of `inside`, 10 to 50, so an object whose edges
    // coincide with the band's still counts as inside it.
    drag(client(10, 10), {}, client(50, 50));
    EXPECT_TRUE(editor.selection().empty());
    EXPECT_EQ(editor.focus(), inside);
    EXPECT_FALSE(host.alignBar);
}

// Ctrl+click only ever adds here: clicking a listed object again does not take it out. A focused
// object is carried over into the selection and the focus ends, even when the selection then holds
// one object.
TEST_F(Selection, CtrlClickRules)
{
    kv::Shap* a = add(0, 0, 20, 20);
    kv::Shap* b = add(40, 0, 60, 20);
    kv::Shap* c = add(80, 0, 100, 20);
    // Presses 5 object pixels in from the upper left corner and releases at the same point, so the
    // click cannot move the object.
    auto ctrlClick = [&](kv::Shap* s) {
        const kv::Point p = client(s->x1 + 5, s->y1 + 5);
        editor.Press(p, true);
        editor.Release(p, true);
    };
    struct Case {
        const char* what;
        kv::Shap* focus;
        std::vector<kv::Shap*> clicks;
        std::vector<kv::Shap*> selection;
    };
    // In the third case the second click on `b` would leave only `c` if Ctrl+click toggled; the
    // expected list still holds both.
    const Case cases[] = {
        { "focused object joins, focus goes", a, { b }, { a, b } },
        { "no focus: the clicked object alone", nullptr, { b }, { b } },
        { "clicked twice: listed once", nullptr, { b, c, b }, { b, c } },
        { "the focused object itself: listed once", a, { a }, { a } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The cases share one editor, so the selection of the previous case has to go before the
        // focus is set; otherwise it would be counted into this one.
        editor.SelectInRect({}, false); // nothing selected
        editor.SetFocusObject(k.focus);
        ASSERT_EQ(editor.focus(), k.focus);
        for (kv::Shap* s : k.clicks)
            ctrlClick(s);
        EXPECT_EQ(editor.selection(), k.selection);
        EXPECT_EQ(editor.focus(), nullptr);
        // The align bar needs two objects: it is on for { a, b } and off for a selection of one.
        EXPECT_EQ(host.alignBar, k.selection.size() >= 2);
        EXPECT_EQ(editor.tool(), kv::kToolIdle);
    }
    // A press inside the selection moves all of it.
    editor.SelectInRect({}, false);
    // Ctrl builds the selection, but the drag after it is made without Ctrl and starts on `b`
    // alone; `a` and `c` have to follow by the same 10 pixels.
    for (kv::Shap* s : { a, b, c })
        ctrlClick(s);
    drag(client(45, 5), {}, client(45, 15));
    EXPECT_EQ((std::array { a->y1, b->y1, c->y1 }), (std::array { 10, 10, 10 }));
}

// A nudge counts in object pixels, not screen pixels: at 300% one step to the right still takes
// `b` from 40 to 41.
TEST_F(Selection, NudgeMovesOneObjectPixelWhateverTheZoomAndEachIsAnUndoStep)
{
    kv::Shap* a = add(0, 0, 20, 20);
    kv::Shap* b = add(40, 0, 60, 20);
    core.SetZoom(300);
    editor.SetOrigin(core.transform({}).Origin());
    editor.Nudge(0, -1); // nothing focused: nothing moves
    EXPECT_FALSE(host.modified);

    editor.SetFocusObject(b);
    editor.Nudge(1, 0);
    EXPECT_EQ((std::array { a->x1, b->x1 }), (std::array { 0, 41 }));
    EXPECT_TRUE(host.modified);

    // `b` is still focused and joins the selection together with `a`, so the next two nudges move
    // both. `b` goes from (41, 0) to (41, 1) to (40, 1).
    editor.AddToSelection(a);
    editor.Nudge(0, 1);
    editor.Nudge(-1, 0);
    // `a` ends at x = -1: a nudge does not stop at coordinate 0.
    EXPECT_EQ((std::array { a->x1, a->y1, b->x1, b->y1 }), (std::array { -1, 1, 40, 1 }));
    // One step for the nudge of `b` and one for each nudge of the pair. Moving two objects
    // together is not two steps, and the nudge without a focus left none.
    EXPECT_EQ(editor.history()->undoCount(), 3u);
}

using Editing = EditorTest;

// The press lands on `below`, which fills the area. With the rectangle tool chosen it must start a
// new object instead of picking that one.
TEST_F(Editing, TheRectangleToolDrawsAnObjectOnTopAndFocusesIt)
{
    kv::Shap* below = add(0, 0, 200, 200);
    core.SetZoom(200);
    editor.SetOrigin(core.transform({}).Origin());
    editor.SetTool(kv::kToolRect);
    drag(client(10, 20), { client(30, 30) }, client(60, 45));
    ASSERT_EQ(order().size(), 2u);
    // The layer list runs from top to bottom, so the new object is at the front.
    kv::Shap* made = order().front();
    EXPECT_NE(made, below);
    EXPECT_EQ(made->type, kv::SHAP_RECT);
    EXPECT_EQ((std::array { made->x1, made->y1, made->x2, made->y2 }), (std::array { 10, 20, 60, 45 }));
    // Object times include the document's start time. The new object starts at the view's 500 ms
    // and lasts one second.
    EXPECT_EQ(made->startTime, int32_t(doc->start_time) + 500);
    EXPECT_EQ(made->endTime, int32_t(doc->start_time) + 1500);
    EXPECT_EQ(editor.focus(), made);
    EXPECT_EQ(editor.tool(), kv::kToolIdle);
    EXPECT_TRUE(host.modified);

    // A tool whose kind cannot be made makes nothing.
    const kv::ShapKindHooks* bar = kv::FindShapKind(kv::SHAP_FC);
    // The hooks are copied before the kind is registered anew, as `bar` points at the registered
    // entry. They are put back right after the drag, so that later tests find the kind as it was.
    const kv::ShapKindHooks saved = bar ? *bar : kv::ShapKindHooks {};
    kv::RegisterShapKind(kv::SHAP_FC, {});
    editor.SetTool(kv::kToolControlBar);
    drag(client(10, 20), {}, client(60, 45));
    kv::RegisterShapKind(kv::SHAP_FC, saved);
    EXPECT_EQ(order().size(), 2u);
}

TEST_F(Editing, AHandleResizesTheFocusedObjectAsOneUndoStepButALockedOneStays)
{
    kv::Shap* s = add(20, 20, 50, 40);
    editor.SetFocusObject(s);
    // The lower right handle is the 6-pixel square just outside that corner.
    const kv::Point corner = client(50, 40);
    // The corner ends where the pointer is released, at (70, 55), although the press was 2 pixels
    // outside it: the drag sets the corner to the pointer, not by the distance moved.
    drag({ corner.x + 2, corner.y + 2 }, { client(60, 45) }, client(70, 55));
    EXPECT_EQ((std::array { s->x1, s->y1, s->x2, s->y2 }), (std::array { 20, 20, 70, 55 }));
    // The outline belongs to the drag in progress; after the release it is back at its "none"
    // value and the object's own coordinates hold the result.
    EXPECT_EQ(s->outlineX2, kv::Shap::kNoOutline);
    EXPECT_TRUE(editor.CanUndo()); // the resize is a step of its own
    EXPECT_TRUE(host.modified);

    s->streaming = 1; // locked: the press makes a rubber band instead
    const kv::Point corner2 = client(70, 55);
    // The same spot beside the corner that worked as a handle before, now at the resized corner.
    drag({ corner2.x + 2, corner2.y + 2 }, {}, client(90, 90));
    EXPECT_EQ(s->x2, 70);
    drag(client(30, 30), {}, client(40, 40)); // and a locked object does not move
    EXPECT_EQ(s->x1, 20);
}

// Moving up or down looks only at the direct neighbour. If that one is not shown now, the object
// stays put; it does not jump over the neighbour.
TEST_F(Editing, LayerOrderSkipsObjectsNotShownNow)
{
    kv::Shap* a = add(0, 0, 10, 10);
    kv::Shap* later = add(0, 0, 10, 10, 2000, 3000);
    kv::Shap* b = add(0, 0, 10, 10);
    kv::Shap* c = add(0, 0, 10, 10);
    struct Case {
        const char* what;
        kv::Shap* focus;
        void (kv::ObjectEditor::*op)();
        std::vector<kv::Shap*> order;
    };
    using E = kv::ObjectEditor;
    // The cases build on each other, as the list is never reset: `c` goes to the top in the third
    // case and returns to the bottom in the fourth. Each expected order is therefore the starting
    // order of the next case, and the cases cannot be rearranged freely.
    const Case cases[] = {
        { "down: the neighbour below is not shown now", a, &E::MoveFocusDown, { a, later, b, c } },
        { "up: the neighbour above is not shown now", b, &E::MoveFocusUp, { a, later, b, c } },
        { "to the top, before the first shown object", c, &E::BringFocusToTop, { c, a, later, b } },
        { "to the bottom, after the last shown object", c, &E::SendFocusToBottom, { a, later, b, c } },
        { "to the bottom when it is there already", c, &E::SendFocusToBottom, { a, later, b, c } },
        { "up past a shown neighbour", c, &E::MoveFocusUp, { a, later, c, b } },
        { "down past a shown neighbour", c, &E::MoveFocusDown, { a, later, b, c } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        editor.SetFocusObject(k.focus);
        (editor.*k.op)();
        EXPECT_EQ(order(), k.order);
    }
}

// DeleteSelection takes a flag that says whether to record the deletion for undo. A refusal
// returns an empty list, keeps both objects and adds no step.
TEST_F(Editing, DeletingIsRefusedWhileTheLoadingBarIsFocusedAndStyleSettersTouchTheFocusOnly)
{
    kv::Shap* bar = add(0, 0, 10, 10);
    bar->type = kv::SHAP_RECTBAR;
    kv::Shap* other = add(20, 0, 30, 10);
    editor.SetFocusObject(bar);
    EXPECT_TRUE(editor.DeleteSelection(true).empty());
    EXPECT_EQ(order().size(), 2u);
    EXPECT_FALSE(editor.CanUndo());

    editor.SetFocusObject(other);
    editor.SetFocusFillColor(0x11223344);
    editor.SetFocusFillAlpha(0x80);
    editor.SetFocusLineAlpha(300); // held to 255
    editor.SetFocusLineWidth(4);
    // The alpha is the lowest byte of the colour: 0x11223344 with alpha 0x80 becomes 0x11223380,
    // and the other three bytes stay.
    EXPECT_EQ(other->fillColor, 0x11223380u);
    EXPECT_EQ(other->lineColor, 0x000000FFu);
    EXPECT_EQ(other->lineWidth, 4);
    EXPECT_EQ(bar->fillColor, 0xFFFFFFFFu);

    // Each setter that changed something is a step (the line was opaque).
    EXPECT_EQ(editor.history()->undoCount(), 3u);

    // Without record the caller gets the objects.
    auto taken = editor.DeleteSelection(false);
    // The returned list owns the object, so `other` can still be compared although the document no
    // longer has it.
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken.front().get(), other);
    EXPECT_EQ(order(), (std::vector<kv::Shap*> { bar }));
    EXPECT_EQ(editor.history()->undoCount(), 3u);
}

} // namespace

namespace {

using PointerSamples = kvtest::EditorTest;

TEST_F(PointerSamples, APointerSampleIsDraggedToANewPlaceUnlessTheTrackIsLocked)
{
    // Lays the samples out in rows of ten, 30 pixels apart from (10, 10), so that each has a known
    // place: index 3 is at (100, 10) and index 4 at (130, 10).
    int n = 0;
    for (kv::mouse_item& m : doc->track.samples) {
        m.x = int16_t(10 + 30 * (n % 10));
        m.y = int16_t(10 + 30 * (n / 10));
        ++n;
    }
    kv::Shap* object = add(0, 0, 300, 200); // under the samples
    core.showTrack = true;
    core.Seek(400); // the sample at 350 ms (index 3, at 100, 10) is current
    editor.SetFocusObject(object);
    // Walks from the start of the list at each call and returns a copy, so the drag's result is
    // seen only by calling it again afterwards.
    auto sampleAt = [&](int i) { return *std::next(doc->track.samples.begin(), i); };

    drag(client(101, 11), { client(120, 30) }, client(130, 45));
    // The sample lands on the release point itself, not at (129, 44), which the distance from the
    // press would give. The element type is written out because arrays of different element types
    // do not compare.
    EXPECT_EQ((std::array<int, 2> { sampleAt(3).x, sampleAt(3).y }), (std::array { 130, 45 }));
    EXPECT_EQ((std::array<int, 2> { sampleAt(4).x, sampleAt(4).y }), (std::array { 130, 10 }));
    EXPECT_EQ(editor.focus(), nullptr);
    EXPECT_EQ(object->x1, 0);
    EXPECT_EQ(editor.tool(), kv::kToolIdle);
    EXPECT_TRUE(host.modified); // saved like any other edit
    EXPECT_EQ(core.pickedSample, 3);

    // A press beside the samples only unpicks the sample.
    drag(client(200, 150), {}, client(250, 180));
    // The press was within `object`, yet it neither focused nor moved it: while the track can be
    // edited, a press does not reach the objects below.
    EXPECT_EQ(core.pickedSample, -1);
    EXPECT_EQ(editor.focus(), nullptr);
    EXPECT_EQ(object->x1, 0);

    core.trackEditable = false; // locked: the press reaches the object under it
    drag(client(130, 45), {}, client(140, 55));
    EXPECT_EQ((std::array<int, 2> { sampleAt(3).x, sampleAt(3).y }), (std::array { 130, 45 }));
    // The object moved by the drag's 10 pixels, while the sample at the press point kept its
    // place.
    EXPECT_EQ(object->x1, 10);
}

} // namespace

namespace {

// Answers the text dialog at once with what the test put into its two fields. The text is handed
// over even when `confirm` is false, so the caller has to go by the return value.
struct TextDialog : kv::ObjectDialogs {
    bool RunTextDialog(kv::TextDialogValues& values) override
    {
        values.text = text;
        return confirm;
    }
    std::string text;
    bool confirm = true;
};

TEST_F(Editing, ATextSetUpInItsDialogIsPlacedByTheNextDragAndACancelledOneIsDropped)
{
    TextDialog dialog;
    // Decides after the dialog whether the object is worth keeping; an empty text is not. The cast
    // holds because these tests pass only SText objects along with it.
    auto stays = [](const kv::Shap& s) { return !static_cast<const kv::SText&>(s).text.empty(); };
    struct Case {
        const char* what;
        std::string text;
        bool confirm;
        bool placed;
    };
    const Case cases[] = {
        { "confirmed with a text", "Hello", true, true },
        { "cancelled", "Hello", false, false },
        { "confirmed without text", "", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the text an earlier case placed, as the checks below expect an empty document
        // before the drag.
        shapes().RemoveAll();
        dialog.text = c.text;
        dialog.confirm = c.confirm;
        EXPECT_EQ(editor.BeginDialogInsert(std::make_unique<kv::SText>(0, 0), kv::kToolText, dialog, stays),
            c.placed);
        EXPECT_EQ(editor.tool(), c.placed ? kv::kToolText : kv::kToolIdle);
        EXPECT_TRUE(shapes().objects.empty()); // nothing reaches the document before the drag
        if (!c.placed)
            continue;
        drag(client(20, 30), {}, client(120, 60));
        ASSERT_EQ(order().size(), 1u);
        const auto& text = static_cast<const kv::SText&>(*order().front());
        EXPECT_EQ(text.text, "Hello");
        EXPECT_EQ((std::array { text.x1, text.y1, text.x2, text.y2 }), (std::array { 20, 30, 120, 60 }));
        // The object was created with times 0 and 0; its real start is set when it is placed.
        EXPECT_EQ(text.startTime, int32_t(doc->start_time) + 500);
        EXPECT_EQ(editor.tool(), kv::kToolIdle);
    }
}

TEST_F(Editing, AWaitingPlacementSaysWhatToDoUntilItIsPlacedOrGivenUpWithEsc)
{
    TextDialog dialog;
    dialog.text = "Hello";
    auto stays = [](const kv::Shap& s) { return !static_cast<const kv::SText&>(s).text.empty(); };
    // Turns a null prompt into an empty string, since a std::string must not be built from a null
    // pointer.
    auto prompt = [&] { return std::string(editor.placementPrompt() ? editor.placementPrompt() : ""); };

    // While the dialog is open nothing waits yet; after OK the text does.
    struct PromptDuringDialog : TextDialog {
        bool RunTextDialog(kv::TextDialogValues& values) override
        {
            during = editor->placementPrompt();
            return TextDialog::RunTextDialog(values);
        }
        kv::ObjectEditor* editor = nullptr;
        // Starts as a text, so that finding null afterwards proves the dialog was really run and
        // asked the editor.
        const char* during = "unset";
    } asking;
    asking.text = "Hello";
    asking.editor = &editor;
    ASSERT_TRUE(editor.BeginDialogInsert(std::make_unique<kv::SText>(0, 0), kv::kToolText, asking, stays));
    EXPECT_EQ(asking.during, nullptr);
    EXPECT_EQ(prompt(), "Drag on the frame to place the text");
    EXPECT_EQ(host.placementChanges, 1);

    // Esc: nothing is added, the tool is Select, the prompt goes.
    EXPECT_TRUE(editor.CancelPlacement());
    EXPECT_EQ(editor.tool(), kv::kToolIdle);
    EXPECT_EQ(editor.pendingObject(), nullptr);
    EXPECT_EQ(prompt(), "");
    EXPECT_EQ(host.placementChanges, 2);
    drag(client(20, 30), {}, client(120, 60));
    EXPECT_TRUE(shapes().objects.empty());
    EXPECT_FALSE(editor.CancelPlacement()); // nothing waits: Esc leaves everything as it is

    // A drawing tool waits from the moment it is chosen; the drag that
    // places its object ends the wait.
    editor.SetTool(kv::kToolRect);
    EXPECT_EQ(prompt(), "Drag on the frame to draw the rectangle");
    drag(client(20, 30), { client(60, 40) }, client(120, 60));
    EXPECT_EQ(order().size(), 1u);
    EXPECT_EQ(prompt(), "");
    // The host hears of each start and end of a wait: the confirmed dialog, Esc, the choice of the
    // tool and the drag that drew. The drag and the Esc with nothing waiting added no call.
    EXPECT_EQ(host.placementChanges, 4);
}

TEST(PlacementPrompt, NamesTheKindThatWaitsAndNothingWithoutAnObjectToPlace)
{
    struct Case {
        int tool;
        bool pending;
        const char* prompt; // null: none
    };
    // Drawing tools have a prompt without an object, as the drag creates it. Tools fed by a dialog
    // or a prepared group have one only once their object exists.
    const Case cases[] = {
        { kv::kToolNote, true, "Drag on the frame to place the note" },
        { kv::kToolNote, false, nullptr }, // its dialog is still open
        { kv::kToolButton, true, "Drag on the frame to place the button" },
        { kv::kToolImage, true, "Click on the frame to place the picture" },
        { kv::kToolPlace, true, "Click on the frame to place the group" },
        { kv::kToolPlace, false, nullptr },
        { kv::kToolLine, false, "Drag on the frame to draw the line" },
        { kv::kToolEllipse, false, "Drag on the frame to draw the ellipse" },
        { kv::kToolControlBar, false, "Drag on the frame to place the control bar" },
        { kv::kToolTextField, false, "Drag on the frame to place the text field" },
        { kv::kToolSound, true, nullptr }, // a sound joins the project at once
        { kv::kToolIdle, false, nullptr },
        { kv::kToolMoveFocus, true, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "tool " << c.tool << (c.pending ? " with" : " without") << " an object");
        const char* prompt = kv::PlacementPrompt(c.tool, c.pending);
        // A missing prompt is checked as a pointer; texts need EXPECT_STREQ, which compares
        // characters where EXPECT_EQ would compare addresses.
        if (!c.prompt)
            EXPECT_EQ(prompt, nullptr);
        else
            EXPECT_STREQ(prompt, c.prompt);
    }
}

TEST(ShiftOntoFrame, MovesAsLittleAsKeepsTheExtentOnTheFrameWhereItFits)
{
    const kv::Rect frame { 100, 80, 420, 280 };
    struct Case {
        const char* what;
        kv::Rect extent;
        kv::Point shift;
    };
    // The frame is 320 by 200 with its corner away from zero. An extent ending at 450 by 300 goes
    // back by 450 - 420 = 30 and 300 - 280 = 20. An empty extent is left alone even though it lies
    // off the frame.
    const Case cases[] = {
        { "inside", { 150, 100, 250, 200 }, { 0, 0 } },
        { "past the left edge", { 40, 100, 140, 200 }, { 60, 0 } },
        { "past the right and bottom edges", { 380, 250, 450, 300 }, { -30, -20 } },
        { "past the top edge", { 150, 60, 250, 100 }, { 0, 20 } },
        { "as wide as the frame", { 90, 100, 410, 200 }, { 10, 0 } },
        { "wider than the frame: its left edge at the frame's", { 300, 100, 700, 200 }, { -200, 0 } },
        { "empty", { 10, 10, 10, 10 }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kv::Point shift = kv::ShiftOntoFrame(c.extent, frame);
        EXPECT_EQ((std::array { shift.x, shift.y }), (std::array { c.shift.x, c.shift.y }));
    }
}

} // namespace
