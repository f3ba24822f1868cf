// ObjectEditor: what the mouse and the edit commands do to the annotation
// objects of the editing view, without a window: the tool mode, the pending
// new object, the focused object and the multi-selection, moves, resizes,
// deletion and undo, layer order, nudges and the style setters.
//
// The view sets the drawing origin before it passes an event (SetOrigin);
// client points are viewport pixels, object points recorded screen pixels,
// and a client distance d is d × 100 / zoom object pixels, truncated. The
// play time is the document's start time plus the core's position.
//
// Ownership: the document owns its objects; the editor borrows the focused
// and selected ones and forgets any that left the document (Prune runs at
// every entry point, comparing addresses only). The pending object is the
// editor's.
//
// Undo: every edit of the document's objects is one step of the document's
// history (objects/object_history.h): the editor's own edits open an
// ObjectEditScope, as the timeline, dialogs and commands do. GUI thread only.
#pragma once

#include "objects/object_edit_scope.h"
#include "objects/object_history.h"
#include "platform/geom.h"
#include "views/tools/align.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class Shap;
class ShapList;
class ViewCore;
class ObjectDialogs;
class SGroup;

// What the editor needs of the window that shows it.
class EditHost {
public:
    virtual ~EditHost() = default;
    // Client rectangles to paint again.
    virtual void InvalidateRect(const Rect& client) = 0;
    virtual void InvalidateAll() = 0;
    virtual void SetModified(bool modified) = 0;
    // Shown for two or more selected objects, hidden otherwise.
    virtual void ShowAlignBar(bool show) { (void)show; }
    // The focused object changed (colour buttons, the timeline's current row).
    virtual void FocusChanged(Shap* focus) { (void)focus; }
    // The timeline's rows follow the document's objects and the selection.
    // A removed object's row must go before the object can be destroyed.
    virtual void ObjectAdded(Shap* object) { (void)object; }
    virtual void ObjectRemoved(Shap* object) { (void)object; }
    virtual void ObjectsReordered() { }
    virtual void SelectionAdded(Shap* object) { (void)object; }
    virtual void SelectionCleared() { }
    // The editor's placementPrompt changed: an insert tool began or stopped
    // waiting for the press that places its object.
    virtual void PlacementChanged() { }
};

// Tool modes; insert tools are the values above kToolRubberBand.
enum ToolMode : int {
    kToolIdle = 0,
    kToolDragSample = 1,
    kToolMoveFocus = 3,
    kToolResizeFocus = 4,
    kToolMoveSelection = 8,
    kToolRubberBand = 9,
    kToolLine = 10,
    kToolEllipse = 11,
    kToolText = 12,
    kToolNote = 13,
    kToolImage = 14,
    kToolButton = 15,
    kToolSound = 16,
    kToolRect = 17,
    kToolControlBar = 18,
    kToolTextField = 20,
    kToolPlace = 21,
};

class ObjectEditor {
public:
    ObjectEditor(ViewCore& core, EditHost& host);
    ~ObjectEditor();
    ObjectEditor(const ObjectEditor&) = delete;
    ObjectEditor& operator=(const ObjectEditor&) = delete;

    // Forgets the selection, the pending object and the document's undo and
    // redo steps; tool 0. For a newly attached (or detached) document.
    void Reset();

    // The document's objects; null without a document.
    ShapList* objects() const;
    // Document start time + play position, ms.
    int64_t playTime() const;
    // Visible now, in the view's scene and with its visible flag set.
    bool IsShownNow(const Shap& object) const;

    void SetOrigin(Point origin) { m_origin = origin; }
    Point origin() const { return m_origin; }
    int zoom() const;
    // Client distance as object pixels.
    int32_t ToObject(int32_t clientDistance) const;
    Point ClientToObject(Point client) const;
    Rect BoundsOf(const Shap& object) const;

    int tool() const { return m_tool; }
    // Sets the tool mode; an insert tool keeps a pending object only when
    // the object was prepared for it (see SetPendingObject).
    void SetTool(int mode);
    // SelectTool: drops the pending object, tool 0.
    void SelectTool();
    // While an insert tool waits for the press or drag that puts its object
    // on the frame: what the status bar tells the user (a translation key,
    // see placement_prompt.h); null otherwise.
    const char* placementPrompt() const;
    // Esc: gives up a waiting placement (nothing is added, tool 0) and
    // returns true; false, and nothing changes, when none waits.
    bool CancelPlacement();
    // The frame (the movie's canvas) in object pixels; empty without a
    // document.
    Rect frameRect() const;
    // The view changes scene (the movie, the loading screen, crop mode),
    // whose objects the other scenes do not show: the pending object, the
    // focus and the multi-selection are dropped, so that no edit reaches an
    // object the user cannot see.
    void LeaveScene();
    // An object prepared elsewhere (a dialog, the group library) that the
    // next press of tool `mode` places.
    void SetPendingObject(std::unique_ptr<Shap> object, int mode);
    Shap* pendingObject() const { return m_newObject.get(); }
    // Hands the pending object to the caller; the tool mode stays.
    std::unique_ptr<Shap> TakePendingObject();
    // Dialog-first insertion: the object gets the play time to one second
    // later and the view's scene, and its dialog opens. When the user
    // confirms it and `stays` accepts what it holds (a text, say), it waits
    // as the pending object of tool `mode` for the drag that places it (true);
    // otherwise it is destroyed and the tool is 0 (false).
    bool BeginDialogInsert(std::unique_ptr<Shap> object, int mode, ObjectDialogs& dialogs,
        const std::function<bool(const Shap&)>& stays);

    // Insert tools: the press creates (or positions) the pending object,
    // moves size it, the release hands it to the document.
    void StartNewObject(Point client);
    void DragNewObject(Point client);
    void CommitNewObject();

    // Adds on top of the document's list; the object is the document's. An
    // undo step of its own unless an ObjectEditScope is open.
    Shap* AddObject(std::unique_ptr<Shap> object);

    Shap* focus() const
    {
        Prune();
        return m_focus;
    }
    void SetFocusObject(Shap* object, bool tellTree = true);
    const std::vector<Shap*>& selection() const
    {
        Prune();
        return m_selection;
    }
    Rect selectionBounds() const { return m_rcSelection; }
    // Empties the multi-selection.
    void ClearMultiSelection();
    void AddToSelection(Shap* object);
    // Selects the objects shown now whose bounds lie inside the client
    // rectangle (intersecting it with `touching`).
    void SelectInRect(const Rect& client, bool touching);
    void UpdateSelectionBounds();

    // Removes the selected objects and the focused one. With recordUndo the
    // removal is an undo step and the objects are destroyed; without, they
    // are returned to the caller, in document order. Nothing while the
    // loading bar is focused.
    std::vector<std::unique_ptr<Shap>> DeleteSelection(bool recordUndo);
    // What an undo or redo did: the step's name ("Move"; empty when there
    // was none to take, or it no longer fitted the movie), and whether it
    // changed the recording's frames, pointer samples or stop flags.
    struct StepDone {
        std::string name;
        bool timelineChanged = false;
    };
    // Takes back the newest step: the document's objects are as they were
    // before that edit. Objects put back in place of the focused and selected
    // ones are focused and selected.
    StepDone Undo();
    // Gives the newest step taken back again, the same way.
    StepDone Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    void ClearUndo();
    // The document's history; null without a document.
    ObjectHistory* history() const;

    // A pointer drag that may change objects: the step opens at the press
    // and closes at the release with the name of what the drag did. A drag
    // still open when another begins, or when the document goes, is closed
    // first.
    void BeginDragStep();
    void EndDragStep(const char* name);

    // Layer order of the focused object against its neighbours shown now.
    void MoveFocusUp();
    void MoveFocusDown();
    void BringFocusToTop();
    void SendFocusToBottom();

    // Moves the multi-selection, else the focused object, by object pixels.
    void Nudge(int dx, int dy);

    // The multi-selection's rectangles aligned with, or given the size of,
    // the reference object (AlignReference), or spaced evenly (three
    // objects or more); see align.h (selection_shape.cpp).
    void AlignSelection(AlignEdge edge);
    void SameSizeSelection(SameSize which);
    void DistributeSelection(bool horizontal);
    // Opens the focused object's dialog; true when the user confirmed it.
    bool EditFocus(ObjectDialogs& dialogs);

    // Grouping (object_grouping.cpp). GroupSelection takes the selected
    // objects out of the document into a new group of the view's scene that
    // spans their times, puts it on top and focuses it; sounds and
    // control-bar rectangles are not grouped and stay where they are. Null,
    // and nothing changes, without a multi-selection or when it holds nothing
    // a group can take. One undo step.
    SGroup* GroupSelection();
    // Puts the focused group's children back into the document on top, in
    // their order, with the group's times; the emptied group leaves the
    // document and the first child is focused. One undo step. Null unless a
    // group is focused and nothing is multi-selected.
    Shap* UngroupFocus();
    bool CanGroup() const { return !selection().empty(); }
    bool CanUngroup() const;

    // The loading screen's bar and "Loading..." text in the middle of the
    // movie, shown from the play time for a second in the view's scene
    // (loading_screen_objects.cpp). False, and nothing is added, without a
    // document or when it holds a loading bar already. One undo step (the
    // loading screen itself stays).
    bool CreateLoadingScreenObjects();

    // Style of the focused object; the alphas replace only the low byte.
    void SetFocusFillColor(uint32_t value);
    void SetFocusLineColor(uint32_t value);
    void SetFocusTextColor(uint32_t value);
    void SetFocusLineWidth(int32_t value);
    void SetFocusFillAlpha(int alpha);
    void SetFocusLineAlpha(int alpha);
    void SetFocusTextAlpha(int alpha);

    // Pointer events, passed to the state of the current tool mode.
    void Press(Point client, bool ctrl);
    void Drag(Point client);
    void Release(Point client, bool ctrl);

    // The 1-pixel frame a drag shows (rubber band, moved selection); none
    // outside such a drag.
    std::optional<Rect> dragFrame() const;

    // Drag bookkeeping shared by the tool states.
    struct DragState {
        Point press; // where a move began: the undo displacement is measured from it
        Point focusLast; // last pointer of a move of the focused object
        Point start; // start of a rubber band or a move of the selection
        Point last; // its last pointer position
        Point moved; // object pixels the moved objects have travelled since the press
        Rect focusBounds; // the focused object's bounds when the move began
        bool dragNew = false; // the pending object follows the pointer
        bool sampleShown = false; // a dragged pointer sample's lines are shown at `last`
    };
    DragState& drag() { return m_drag; }
    EditHost& host() { return m_host; }
    ViewCore& core() { return m_core; }
    Shap* HitTestObject(Point client) const;

    // Pointer samples: a press on a sample of the shown track picks it (when
    // the track is editable) and answers true; a press beside the samples
    // while one is picked unpicks it and answers true too. False when the
    // press has nothing to do with the samples.
    bool PickCursorPoint(Point client);
    // The picked sample moves to the client point.
    void MovePickedSample(Point client);
    // The client points of the lines a sample drag shows (the previous
    // sample, the pointer, the next sample); empty outside such a drag.
    std::vector<Point> sampleDragLine() const;

    // Drops the focused and selected objects that left the document.
    void Prune() const;

private:
    // Takes an undo or redo's result into the focus, the selection and the host.
    void afterHistoryStep(ObjectHistory::Result done);
    // Tells the host when placementPrompt is not the one it was last told.
    void placementMayHaveChanged();
    void removeObject(Shap* object, std::vector<std::unique_ptr<Shap>>& handedOut);
    // AddObject without an undo step of its own.
    Shap* insertObject(std::unique_ptr<Shap> object);
    // The selection's objects take the rectangles, in selection order.
    void reshapeSelection(const std::vector<Rect>& rects);
    template <typename F> void reshapeAgainstReference(F reshape);
    void afterLayerMove(Shap& object);
    // Runs a layer move of the focused object: `move(objects, at)` gets the
    // focus's list and its place in it and returns whether it moved it;
    // nothing runs without a focus.
    template <typename F> void moveFocusLayer(F move);
    // Runs a style change on the focused object: modified, repainted.
    template <typename F> void changeFocusStyle(F change);

    ViewCore& m_core;
    EditHost& m_host;
    Point m_origin;
    int m_tool = kToolIdle;
    // The prompt the host was last told of (placementMayHaveChanged).
    const char* m_shownPrompt = nullptr;
    std::unique_ptr<Shap> m_newObject;
    // Borrowed; Prune forgets those that left the document.
    mutable Shap* m_focus = nullptr;
    mutable std::vector<Shap*> m_selection;
    Rect m_rcSelection;
    DragState m_drag;
    // The document history a drag's step is open in.
    ObjectHistory* m_dragHistory = nullptr;
};

} // namespace kv
