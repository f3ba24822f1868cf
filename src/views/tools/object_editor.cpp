/*
 * Carries out pointer events and edit commands on the document's annotation objects and tells the
 * host what to repaint and list. Press, Drag and Release look up the state of the current tool
 * mode and hand it this editor to work on. A new object waits in m_newObject, owned here, until
 * CommitNewObject moves it into the document's list; m_focus and m_selection are bare pointers
 * into that list, so Prune has to run before they are dereferenced. Edits open a history scope
 * first, change the objects, then mark the document modified and repaint. Undo and Redo swap
 * objects behind those pointers, and afterHistoryStep brings the pointers and the host back in
 * line.
 */
#include "views/tools/object_editor.h"

#include "core/document/glimpser.h"
#include "core/document/mouse_item.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "views/tools/new_object_placement.h"
#include "views/tools/placement_prompt.h"
#include "views/tools/tool_state.h"
#include "views/view_core.h"
#include "views/view_transform.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

namespace kv {

namespace {

bool Contains(const std::vector<Shap*>& list, const Shap* object)
{
    return std::find(list.begin(), list.end(), object) != list.end();
}

// The kind an insert tool draws; 0 for a tool that places a prepared object.
uint8_t KindOfTool(int mode)
{
    switch (mode) {
    case kToolLine:
        return SHAP_LINE;
    case kToolEllipse:
        return SHAP_ELLIPS;
    case kToolRect:
        return SHAP_RECT;
    case kToolControlBar:
        return SHAP_FC;
    case kToolTextField:
        return SHAP_EDIT;
    default:
        return 0;
    }
}

} // namespace

ObjectEditor::ObjectEditor(ViewCore& core, EditHost& host)
    : m_core(core)
    , m_host(host)
{
}

ObjectEditor::~ObjectEditor()
{
    // A pending object was not yet handed to the document, so its resources are released here; the
    // focused and selected objects are the document's and are left alone.
    if (m_newObject)
        m_newObject->ReleaseResources();
}

void ObjectEditor::Reset()
{
    // Comes first because it closes a drag step through m_dragHistory, a pointer that must not
    // outlive the document it came from.
    ClearUndo();
    // Selection and focus are dropped here without SelectionCleared or FocusChanged; a caller that
    // shows them has to refresh its own display.
    m_selection.clear();
    m_rcSelection = {};
    m_focus = nullptr;
    SelectTool();
    m_drag = {};
}

void ObjectEditor::BeginDragStep()
{
    // Closes a step left open by a press whose release did not arrive; without it m_dragHistory
    // would be overwritten while that step is still open.
    EndDragStep(nullptr);
    m_dragHistory = history();
    // Opened without a name, since what the drag did is known at the release; EndDragStep supplies
    // it.
    if (m_dragHistory)
        m_dragHistory->Open(nullptr);
}

void ObjectEditor::EndDragStep(const char* name)
{
    // The document the drag began on is still the view's: Reset closes the
    // step before a document goes.
    if (!m_dragHistory)
        return;
    // The name goes to the open step, so it has to be set before Close.
    m_dragHistory->NameOpenStep(name);
    // The member is emptied before Close runs, so a second EndDragStep returns at the test above
    // instead of closing twice.
    std::exchange(m_dragHistory, nullptr)->Close();
}

ObjectHistory* ObjectEditor::history() const
{
    return HistoryOf(m_core.document());
}

bool ObjectEditor::CanUndo() const
{
    const ObjectHistory* h = history();
    return h && h->CanUndo();
}

bool ObjectEditor::CanRedo() const
{
    const ObjectHistory* h = history();
    return h && h->CanRedo();
}

void ObjectEditor::ClearUndo()
{
    // An open drag step is closed before the history is cleared, so that no later release tries to
    // close a step that is gone.
    EndDragStep(nullptr);
    if (ObjectHistory* h = history())
        h->Clear();
}

ShapList* ObjectEditor::objects() const
{
    glimpser* doc = m_core.document();
    ProjectObjects* objects = doc ? projectObjectsOf(*doc) : nullptr;
    return objects ? &objects->Shapes() : nullptr;
}

int64_t ObjectEditor::playTime() const
{
    glimpser* doc = m_core.document();
    return doc ? int64_t(doc->start_time) + m_core.position() : 0;
}

bool ObjectEditor::IsShownNow(const Shap& object) const
{
    const int64_t t = playTime();
    // Both ends count: an object from 1000 to 2000 ms is shown at 1000 and still at 2000.
    return object.startTime <= t && t <= object.endTime && object.scene == m_core.scene;
}

int ObjectEditor::zoom() const
{
    return m_core.zoom();
}

int32_t ObjectEditor::ToObject(int32_t clientDistance) const
{
    // The product is formed in 64 bits so that a large distance cannot overflow. Division
    // truncates toward zero: at zoom 150, 10 gives 6 and -10 gives -6. The zoom must not be 0.
    return int32_t(int64_t(clientDistance) * 100 / zoom());
}

Point ObjectEditor::ClientToObject(Point client) const
{
    // The origin is taken off before scaling: with origin 20 and zoom 50, client 35 is 15 pixels
    // in and becomes object pixel 30.
    return { ToObject(client.x - m_origin.x), ToObject(client.y - m_origin.y) };
}

Rect ObjectEditor::BoundsOf(const Shap& object) const
{
    return object.GetBounds(m_origin.x, m_origin.y, zoom());
}

Shap* ObjectEditor::HitTestObject(Point client) const
{
    return m_core.HitTestObject(client, m_origin);
}

// Const, and working on mutable fields, because the getters focus() and selection() call it. The
// host is not told and m_rcSelection is not recomputed; UpdateSelectionBounds does the latter.
void ObjectEditor::Prune() const
{
    ShapList* list = objects();
    auto inDocument = [list](const Shap* object) {
        // Without a document nothing can be in it, so the focus and the whole selection are
        // dropped.
        if (!list)
            return false;
        return std::any_of(list->objects.begin(), list->objects.end(),
            [object](const std::unique_ptr<Shap>& o) { return o.get() == object; });
    };
    // The focus may already point to a destroyed object, so it is compared by address and not
    // dereferenced.
    if (m_focus && !inDocument(m_focus))
        m_focus = nullptr;
    std::erase_if(m_selection, [&](const Shap* o) { return !inDocument(o); });
}

void ObjectEditor::SelectTool()
{
    if (m_newObject) {
        m_newObject->ReleaseResources();
        m_newObject.reset();
    }
    m_drag.dragNew = false;
    m_tool = kToolIdle;
    // Runs after both the mode and the pending object are settled, because the prompt is worked
    // out from the two together.
    placementMayHaveChanged();
}

void ObjectEditor::SetTool(int mode)
{
    m_tool = mode;
    placementMayHaveChanged();
}

const char* ObjectEditor::placementPrompt() const
{
    return PlacementPrompt(m_tool, m_newObject != nullptr);
}

bool ObjectEditor::CancelPlacement()
{
    if (!placementPrompt())
        return false;
    // The repaint comes before SelectTool, which destroys the object whose bounds are needed.
    if (m_newObject)
        m_host.InvalidateRect(BoundsOf(*m_newObject));
    SelectTool();
    return true;
}

Rect ObjectEditor::frameRect() const
{
    return m_core.document() ? m_core.transform({}).movie : Rect {};
}

void ObjectEditor::placementMayHaveChanged()
{
    const char* now = placementPrompt();
    // Compares pointers, not text. Two pointers to equal text would merely cost one extra call to
    // the host.
    if (now == m_shownPrompt)
        return;
    // Stored before the host is told, so a host that calls back into the editor does not set off
    // the same notice again.
    m_shownPrompt = now;
    m_host.PlacementChanged();
}

void ObjectEditor::LeaveScene()
{
    SelectTool();
    // The multi-selection goes before the focus: while objects are selected,
    // SetFocusObject(nullptr) drops the focus without repainting it or telling the host.
    ClearMultiSelection();
    SetFocusObject(nullptr, true);
}

void ObjectEditor::SetPendingObject(std::unique_ptr<Shap> object, int mode)
{
    // Releases an earlier pending object and sets the mode to idle, so the new object and mode
    // have to be stored after it.
    SelectTool();
    m_newObject = std::move(object);
    m_tool = mode;
    placementMayHaveChanged();
}

std::unique_ptr<Shap> ObjectEditor::TakePendingObject()
{
    m_drag.dragNew = false;
    // The move leaves m_newObject null, which is what the prompt check below has to see.
    std::unique_ptr<Shap> taken = std::move(m_newObject);
    placementMayHaveChanged();
    return taken;
}

bool ObjectEditor::BeginDialogInsert(std::unique_ptr<Shap> object, int mode, ObjectDialogs& dialogs,
    const std::function<bool(const Shap&)>& stays)
{
    SelectTool();
    if (!objects() || !object)
        return false;
    const int32_t t = int32_t(playTime());
    object->startTime = t;
    object->endTime = t + 1000;
    object->scene = m_core.scene;
    // The mode is set while the dialog is open, but the host hears of it at the end. A refusal
    // puts it back to idle, so the prompt the host was last told still holds.
    m_tool = mode;
    // `stays` is asked after the user has confirmed, so it judges the finished content. On either
    // refusal the object's resources are released before it is destroyed on return.
    if (!object->Edit(dialogs) || !stays(*object)) {
        object->ReleaseResources();
        m_tool = kToolIdle;
        return false;
    }
    m_newObject = std::move(object);
    placementMayHaveChanged();
    return true;
}

void ObjectEditor::StartNewObject(Point client)
{
    if (!objects())
        return;
    m_drag.dragNew = true;
    const Point q = ClientToObject(client);
    const int32_t t = int32_t(playTime());
    // Line, ellipse, rectangle, control bar and text field tools make a fresh object at each
    // press. The other modes give 0 and place what SetPendingObject or BeginDialogInsert left
    // waiting.
    if (const uint8_t kind = KindOfTool(m_tool)) {
        const ShapKindHooks* hooks = FindShapKind(kind);
        if (!hooks || !hooks->create) {
            // Nothing can be created for this kind, so the moves that follow must not size an
            // object left from before.
            m_drag.dragNew = false;
            return;
        }
        if (m_newObject)
            m_newObject->ReleaseResources();
        m_newObject = hooks->create();
        m_newObject->type = kind;
    }
    if (!m_newObject)
        return;
    // A prepared object gets its times again, since the play position may have moved after its
    // dialog closed. A press at 5000 ms gives 5000 to 6000.
    m_newObject->startTime = t;
    m_newObject->endTime = t + 1000;
    m_newObject->scene = m_core.scene;
    PlaceNewObject(*m_newObject, m_tool, q);
    m_host.InvalidateRect(BoundsOf(*m_newObject));
}

void ObjectEditor::DragNewObject(Point client)
{
    if (!m_newObject || !m_drag.dragNew)
        return;
    // The old bounds are taken before sizing and repainted with the new ones; otherwise a
    // shrinking object would leave its former outline on screen.
    const Rect before = BoundsOf(*m_newObject);
    SizeNewObject(*m_newObject, m_tool, ClientToObject(client));
    m_host.InvalidateRect(before.united(BoundsOf(*m_newObject)));
}

void ObjectEditor::CommitNewObject()
{
    if (!m_newObject)
        return;
    m_drag.dragNew = false;
    // Needs the tool mode, so it runs before the mode goes back to idle, and before the object is
    // moved into the list.
    FinishNewObject(*m_newObject, m_tool);
    Shap* object = AddObject(std::move(m_newObject));
    SetFocusObject(object, true);
    m_tool = kToolIdle;
    placementMayHaveChanged();
    m_host.InvalidateAll();
}

Shap* ObjectEditor::AddObject(std::unique_ptr<Shap> object)
{
    if (!objects() || !object)
        return nullptr;
    ObjectEditScope step(m_core.document(), "Add");
    return insertObject(std::move(object));
}

Shap* ObjectEditor::insertObject(std::unique_ptr<Shap> object)
{
    ShapList* list = objects();
    if (!list || !object)
        return nullptr;
    // The address is kept before ownership moves; the object itself stays where it is, so the
    // pointer is good for as long as the list holds it.
    Shap* added = object.get();
    // The front of the list is the top layer; BringFocusToTop moves toward the same end.
    list->AddFirst(std::move(object));
    m_host.ObjectAdded(added);
    m_host.SetModified(true);
    return added;
}

void ObjectEditor::SetFocusObject(Shap* object, bool tellTree)
{
    if (!objects() || object == m_focus)
        return;
    // While several objects are selected, the focus may only be one of them. Any other object, or
    // null, just drops the focus, with no repaint and no call to the host, so callers that want
    // those clear the selection first.
    if (!m_selection.empty() && !Contains(m_selection, object)) {
        m_focus = nullptr;
        return;
    }
    if (m_focus)
        m_host.InvalidateRect(BoundsOf(*m_focus).inflated(5));
    if (object)
        m_host.InvalidateRect(BoundsOf(*object));
    m_focus = object;
    if (tellTree)
        m_host.FocusChanged(object);
}

void ObjectEditor::AddToSelection(Shap* object)
{
    if (!object)
        return;
    Prune();
    if (m_selection.empty()) {
        m_rcSelection = {};
        // The focused object joins the selection and stops being focused.
        if (m_focus) {
            m_rcSelection = BoundsOf(*m_focus);
            m_selection.push_back(m_focus);
            m_host.SelectionAdded(m_focus);
            // Emptied before the host is told, so that a host asking for the focus finds none.
            // SetFocusObject would not do here: with the selection no longer empty it would skip
            // the notice.
            m_focus = nullptr;
            m_host.FocusChanged(nullptr);
        }
    }
    // If `object` was the focus, it joined just above and is not added a second time.
    if (!Contains(m_selection, object)) {
        m_selection.push_back(object);
        m_host.SelectionAdded(object);
        m_rcSelection = m_rcSelection.united(BoundsOf(*object));
    }
    m_host.InvalidateAll();
}

void ObjectEditor::SelectInRect(const Rect& client, bool touching)
{
    ShapList* list = objects();
    if (!list)
        return;
    Prune();
    // Remembered because a rectangle that catches nothing must still repaint the objects selected
    // before.
    const bool hadSelection = !m_selection.empty();
    // Emptied before SetFocusObject(nullptr), which would otherwise drop the focus silently.
    m_selection.clear();
    m_host.SelectionCleared();
    SetFocusObject(nullptr, true);
    m_rcSelection = {};
    for (const auto& object : list->objects) {
        if (!IsShownNow(*object))
            continue;
        const Rect bounds = BoundsOf(*object);
        // An object lies inside when cutting its bounds by the rectangle changes nothing. Bounds
        // from x 10 to 30 against a rectangle from 0 to 20 leave 10 to 20, so that object is taken
        // with `touching` alone.
        const bool match = touching ? bounds.intersects(client) : bounds.intersected(client) == bounds;
        if (!match)
            continue;
        m_selection.push_back(object.get());
        m_host.SelectionAdded(object.get());
        m_rcSelection = m_rcSelection.united(bounds);
    }
    // A single match becomes the focus instead of a selection of one. It is still in m_selection
    // when SetFocusObject runs, which therefore accepts it; the list is emptied afterwards.
    if (m_selection.size() == 1) {
        m_host.SelectionCleared();
        SetFocusObject(m_selection.front(), true);
        m_selection.clear();
        m_rcSelection = {};
    }
    if (!m_selection.empty() || hadSelection)
        m_host.InvalidateAll();
}

void ObjectEditor::ClearMultiSelection()
{
    if (!objects() || m_selection.empty())
        return;
    m_selection.clear();
    m_rcSelection = {};
    m_host.SelectionCleared();
    m_host.ShowAlignBar(false);
    m_host.InvalidateAll();
}

void ObjectEditor::UpdateSelectionBounds()
{
    Prune();
    // Built anew from the objects, because uniting with the old rectangle could not make it
    // smaller. It is in client pixels, so a new zoom or origin makes it stale.
    m_rcSelection = {};
    for (Shap* object : m_selection)
        m_rcSelection = m_rcSelection.united(BoundsOf(*object));
    m_host.InvalidateAll();
}

void ObjectEditor::removeObject(Shap* object, std::vector<std::unique_ptr<Shap>>& handedOut)
{
    ShapList* list = objects();
    std::unique_ptr<Shap> removed = list ? list->RemoveObject(object) : nullptr;
    if (!removed)
        return;
    // The host is told while `removed` still keeps the object alive; ownership passes to the
    // caller's list after that.
    m_host.ObjectRemoved(removed.get());
    handedOut.push_back(std::move(removed));
}

std::vector<std::unique_ptr<Shap>> ObjectEditor::DeleteSelection(bool recordUndo)
{
    std::vector<std::unique_ptr<Shap>> handedOut;
    Prune();
    if (!objects() || (m_focus && m_focus->type == SHAP_RECTBAR))
        return handedOut;
    if (m_selection.empty() && !m_focus)
        return handedOut;
    // Present only when an undo step is wanted, and alive until the function returns, so that the
    // selection and the focus go in one step.
    std::optional<ObjectEditScope> step;
    if (recordUndo)
        step.emplace(m_core.document(), "Delete");
    // The focus has its own branch below; left in the selection too, it would be removed here and
    // then used again there.
    std::erase(m_selection, m_focus);
    if (!m_selection.empty()) {
        // Document order, so that the caller gets (and undo restores) the
        // objects in the order they were layered.
        std::vector<Shap*> ordered;
        // The objects are gathered first and removed afterwards, since removing them during the
        // walk would invalidate the loop's iterator.
        for (const auto& object : objects()->objects)
            if (Contains(m_selection, object.get()))
                ordered.push_back(object.get());
        for (Shap* object : ordered)
            removeObject(object, handedOut);
        m_selection.clear();
        m_rcSelection = {};
        m_host.SetModified(true);
        m_host.InvalidateAll();
    }
    if (m_focus) {
        Shap* object = m_focus;
        m_host.InvalidateRect(BoundsOf(*object));
        m_focus = nullptr;
        m_host.FocusChanged(nullptr);
        removeObject(object, handedOut);
        m_host.SetModified(true);
    }
    m_host.ShowAlignBar(false);
    if (recordUndo) {
        // The undo step keeps what it needs of them.
        for (auto& object : handedOut)
            object->ReleaseResources();
        handedOut.clear();
    }
    return handedOut;
}

ObjectEditor::StepDone ObjectEditor::Undo()
{
    StepDone done;
    // Nothing is taken back while a step is open, for instance during a drag begun with
    // BeginDragStep.
    if (ObjectHistory* h = history(); h && !h->IsOpen() && h->CanUndo()) {
        // Stale pointers are dropped before the history acts, so that afterHistoryStep matches
        // addresses of objects that were in the document.
        Prune();
        // Read before the undo, after which the newest step is a different one.
        done.name = h->UndoName();
        ObjectHistory::Result result = h->Undo();
        if (!result.done)
            done.name.clear(); // the step no longer fitted the movie and went
        // Copied out before the result is moved on to afterHistoryStep.
        done.timelineChanged = result.timelineChanged;
        afterHistoryStep(std::move(result));
    }
    return done;
}

ObjectEditor::StepDone ObjectEditor::Redo()
{
    StepDone done;
    if (ObjectHistory* h = history(); h && !h->IsOpen() && h->CanRedo()) {
        Prune();
        // As in Undo, the name is read before the step is taken.
        done.name = h->RedoName();
        ObjectHistory::Result result = h->Redo();
        if (!result.done)
            done.name.clear(); // the step no longer fitted the movie and went
        done.timelineChanged = result.timelineChanged;
        afterHistoryStep(std::move(result));
    }
    return done;
}

void ObjectEditor::afterHistoryStep(ObjectHistory::Result done)
{
    if (!done.done)
        return;
    // The focus and the selection follow an object to what took its place,
    // and let go of the objects that left, before those are destroyed.
    const bool hadSelection = !m_selection.empty();
    // Each pointer is swapped in place, so the selection keeps its order: with A and B selected
    // and A replaced by C, it becomes C and B.
    for (auto [before, now] : done.replaced) {
        if (m_focus == before)
            m_focus = now;
        std::replace(m_selection.begin(), m_selection.end(), before, now);
    }
    for (const auto& object : done.taken) {
        if (m_focus == object.get())
            m_focus = nullptr;
        std::erase(m_selection, object.get());
        // `done` still owns the object here, so the host can drop its row before the release and
        // destruction below.
        m_host.ObjectRemoved(object.get());
    }
    for (Shap* object : done.put)
        m_host.ObjectAdded(object);
    m_host.ObjectsReordered();
    for (auto& object : done.taken)
        object->ReleaseResources();
    done.taken.clear();
    if (hadSelection) {
        // The host's selection is rebuilt from nothing because its pointers may have changed. If
        // every selected object left, it ends up cleared with the align bar hidden.
        m_host.SelectionCleared();
        for (Shap* object : m_selection)
            m_host.SelectionAdded(object);
        m_host.ShowAlignBar(m_selection.size() >= 2);
    }
    // Told even when the pointer is the same; SetFocusObject would return early in that case.
    m_host.FocusChanged(m_focus);
    UpdateSelectionBounds();
    m_host.SetModified(true);
    m_host.InvalidateAll();
}

void ObjectEditor::afterLayerMove(Shap& object)
{
    m_host.ObjectsReordered();
    m_host.SetModified(true);
    m_host.InvalidateRect(BoundsOf(object).inflated(10));
}

namespace {

using ObjectList = std::list<std::unique_ptr<Shap>>;

ObjectList::iterator FindIn(ObjectList& list, const Shap* object)
{
    return std::find_if(
        list.begin(), list.end(), [object](const std::unique_ptr<Shap>& o) { return o.get() == object; });
}

} // namespace

template <typename F> void ObjectEditor::moveFocusLayer(F move)
{
    // Ensures that the focus is in the list, so FindIn does not return end() and the moves may
    // step to its neighbours.
    Prune();
    ShapList* list = objects();
    if (!list || !m_focus)
        return;
    ObjectEditScope step(m_core.document(), "Order");
    auto& objects = list->objects;
    if (move(objects, FindIn(objects, m_focus)))
        afterLayerMove(*m_focus);
}

void ObjectEditor::MoveFocusUp()
{
    moveFocusLayer([this](ObjectList& objects, ObjectList::iterator it) {
        if (it == objects.begin())
            return false;
        auto before = std::prev(it);
        // Only the direct neighbour is tried; if it is not shown now, the order stays as it is.
        if (!IsShownNow(**before))
            return false;
        // Splicing relinks the list node, so no object changes its address and the focus pointer
        // stays good. A, F becomes F, A.
        objects.splice(before, objects, it);
        return true;
    });
}

void ObjectEditor::MoveFocusDown()
{
    moveFocusLayer([this](ObjectList& objects, ObjectList::iterator it) {
        auto after = std::next(it);
        if (after == objects.end() || !IsShownNow(**after))
            return false;
        // Splice inserts in front of a position, so going behind `after` means in front of its
        // successor, which may be end().
        objects.splice(std::next(after), objects, it);
        return true;
    });
}

void ObjectEditor::BringFocusToTop()
{
    moveFocusLayer([this](ObjectList& objects, ObjectList::iterator it) {
        for (auto other = objects.begin(); other != objects.end(); ++other) {
            if (other == it || !IsShownNow(**other))
                continue;
            // The first other shown object directly follows the focus, which is then already on
            // top of those shown. Otherwise the focus goes right in front of it: A, H, F with H
            // not shown becomes F, A, H.
            if (other == std::next(it))
                return false;
            objects.splice(other, objects, it);
            return true;
        }
        return false;
    });
}

void ObjectEditor::SendFocusToBottom()
{
    moveFocusLayer([this](ObjectList& objects, ObjectList::iterator it) {
        for (auto other = objects.rbegin(); other != objects.rend(); ++other) {
            auto base = std::prev(other.base()); // the element `other` names
            if (base == it || !IsShownNow(**base))
                continue;
            // The focus already lies directly behind the last other shown object. Otherwise it
            // goes there: F, A, H with H not shown becomes A, F, H.
            if (std::next(base) == it)
                return false;
            objects.splice(std::next(base), objects, it);
            return true;
        }
        return false;
    });
}

void ObjectEditor::Nudge(int dx, int dy)
{
    Prune();
    std::vector<Shap*> moved = m_selection;
    if (moved.empty() && m_focus)
        moved.push_back(m_focus);
    if (moved.empty())
        return;
    ObjectEditScope step(m_core.document(), "Move");
    for (Shap* object : moved) {
        const Rect before = BoundsOf(*object);
        object->Move(dx, dy);
        m_host.InvalidateRect(before.united(BoundsOf(*object)).inflated(10));
    }
    // The frame around the selection is shifted by the same move turned into client pixels: 10
    // object pixels at zoom 150 are 15.
    if (!m_selection.empty())
        m_rcSelection = m_rcSelection.translated(
            int32_t(int64_t(dx) * zoom() / 100), int32_t(int64_t(dy) * zoom() / 100));
    m_host.SetModified(true);
}

template <typename F> void ObjectEditor::changeFocusStyle(F change)
{
    // Runs first because the focus is dereferenced below. Objects that are selected but not
    // focused keep their style.
    Prune();
    if (!m_focus)
        return;
    ObjectEditScope step(m_core.document(), "Style");
    change(*m_focus);
    m_host.SetModified(true);
    m_host.InvalidateRect(BoundsOf(*m_focus));
}

void ObjectEditor::SetFocusFillColor(uint32_t value)
{
    changeFocusStyle([value](Shap& s) { s.fillColor = value; });
}

void ObjectEditor::SetFocusLineColor(uint32_t value)
{
    changeFocusStyle([value](Shap& s) { s.lineColor = value; });
}

void ObjectEditor::SetFocusTextColor(uint32_t value)
{
    changeFocusStyle([value](Shap& s) { s.textColor = value; });
}

void ObjectEditor::SetFocusLineWidth(int32_t value)
{
    changeFocusStyle([value](Shap& s) { s.lineWidth = value; });
}

namespace {

uint32_t WithAlpha(uint32_t colour, int alpha)
{
    // Alpha is the low byte. Clamping keeps an outside value from spilling into the colour: 300
    // becomes 255. 0x11223344 with alpha 128 gives 0x11223380.
    return (colour & 0xFFFFFF00u) | uint32_t(std::clamp(alpha, 0, 255));
}

} // namespace

void ObjectEditor::SetFocusFillAlpha(int alpha)
{
    changeFocusStyle([alpha](Shap& s) { s.fillColor = WithAlpha(s.fillColor, alpha); });
}

void ObjectEditor::SetFocusLineAlpha(int alpha)
{
    changeFocusStyle([alpha](Shap& s) { s.lineColor = WithAlpha(s.lineColor, alpha); });
}

void ObjectEditor::SetFocusTextAlpha(int alpha)
{
    changeFocusStyle([alpha](Shap& s) { s.textColor = WithAlpha(s.textColor, alpha); });
}

void ObjectEditor::Press(Point client, bool ctrl)
{
    if (!objects())
        return;
    Prune();
    // The state is looked up for each event, so when a press changes the tool mode, the next Drag
    // goes to the new mode's state.
    ToolStateFor(m_tool).Press(*this, { client, ctrl });
}

void ObjectEditor::Drag(Point client)
{
    if (!objects())
        return;
    Prune();
    ToolStateFor(m_tool).Drag(*this, { client, false });
}

void ObjectEditor::Release(Point client, bool ctrl)
{
    if (!objects())
        return;
    Prune();
    ToolStateFor(m_tool).Release(*this, { client, ctrl });
}

namespace {

// The square repainted around a pointer sample: 5 object pixels each way.
Rect SampleSquare(const ObjectEditor& editor, const mouse_item& m)
{
    const Point o = editor.origin();
    const int z = editor.zoom();
    return Rect { Shap::ToView(o.x, m.x - 5, z), Shap::ToView(o.y, m.y - 5, z),
        Shap::ToView(o.x, m.x + 5, z) + 1, Shap::ToView(o.y, m.y + 5, z) + 1 };
}

} // namespace

bool ObjectEditor::PickCursorPoint(Point client)
{
    const ViewCore::SampleHit hit = m_core.HitTestCursorPoint(client, m_origin);
    // The old pick is fetched before the indices change, so that its square can be repainted too.
    const mouse_item* before = m_core.sample(m_core.pickedSample);
    // A hit on a track that is not editable falls through and is treated like a press beside the
    // samples.
    if (hit.index >= 0 && m_core.trackEditable) {
        if (before)
            m_host.InvalidateRect(SampleSquare(*this, *before));
        m_core.pickedSample = hit.index;
        m_core.pickedPrevious = hit.previous;
        m_core.pickedNext = hit.next;
        m_host.InvalidateRect(SampleSquare(*this, *m_core.sample(hit.index)));
        return true;
    }
    if (!before)
        return false;
    m_host.InvalidateRect(SampleSquare(*this, *before));
    // A negative index means that nothing is picked; MovePickedSample returns on it.
    m_core.pickedSample = m_core.pickedPrevious = m_core.pickedNext = -1;
    return true;
}

void ObjectEditor::MovePickedSample(Point client)
{
    glimpser* doc = m_core.document();
    const int index = m_core.pickedSample;
    // The negative test comes before the cast to size_t, and the size test before std::next, which
    // must not walk past the end.
    if (!doc || index < 0 || size_t(index) >= doc->track.samples.size())
        return;
    mouse_item& sample = *std::next(doc->track.samples.begin(), index);
    const Point q = ClientToObject(client);
    // Sample coordinates have 16 bits. Clamping holds 40000 at 32767, where a plain cast would
    // wrap it to -25536.
    sample.x = int16_t(std::clamp<int32_t>(q.x, INT16_MIN, INT16_MAX));
    sample.y = int16_t(std::clamp<int32_t>(q.y, INT16_MIN, INT16_MAX));
    // A moved sample is an edit of the project, to be saved like any other.
    m_host.SetModified(true);
    m_host.InvalidateAll();
}

std::vector<Point> ObjectEditor::sampleDragLine() const
{
    std::vector<Point> line;
    if (m_tool != kToolDragSample || !m_drag.sampleShown)
        return line;
    auto toClient = [this](const mouse_item& m) {
        return Point { Shap::ToView(m_origin.x, m.x, zoom()), Shap::ToView(m_origin.y, m.y, zoom()) };
    };
    // The first sample has no previous one and the last no next, so the line may have two points
    // instead of three.
    if (const mouse_item* previous = m_core.sample(m_core.pickedPrevious))
        line.push_back(toClient(*previous));
    // Already a client point, unlike the neighbours, which are converted from object pixels.
    line.push_back(m_drag.last);
    if (const mouse_item* next = m_core.sample(m_core.pickedNext))
        line.push_back(toClient(*next));
    return line;
}

std::optional<Rect> ObjectEditor::dragFrame() const
{
    auto normalised = [](Point a, Point b) {
        return Rect { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
    };
    // The drag may go up or left, so the corners are sorted: from (50, 40) to (10, 90) gives left
    // 10, top 40, right 50, bottom 90.
    if (m_tool == kToolRubberBand)
        return normalised(m_drag.start, m_drag.last);
    // The offset is measured from the drag's start each time and m_rcSelection is left as it is,
    // so rounding does not add up over many moves.
    if (m_tool == kToolMoveSelection)
        return m_rcSelection.translated(m_drag.last.x - m_drag.start.x, m_drag.last.y - m_drag.start.y);
    return std::nullopt;
}

} // namespace kv
