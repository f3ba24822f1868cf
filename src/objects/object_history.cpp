/*
 * Records edits by comparing snapshots and replays them by rebuilding objects from their
 * serialized records. The outermost Open captures the objects, and the matching Close captures
 * them again, keeps only the differences, copies the pictures those need and hands the step to
 * push. Undo and Redo share apply, which moves a step between the two lists and swaps in objects
 * made by materialize. Since a rebuilt object has a new id, rename must run through both lists
 * before the steps are used again. Whatever drops or rewrites steps also refreshes the container's
 * held file names.
 */
#include "objects/object_history.h"

#include "core/util/msglog.h"
#include "objects/object_record.h"
#include "objects/s_button.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "objects/shap.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "platform/archive.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace kv {

namespace {

using ObjectList = std::list<std::unique_ptr<Shap>>;

ObjectList::iterator FindById(ObjectList& objects, uint64_t id)
{
    return std::find_if(objects.begin(), objects.end(),
        [id](const std::unique_ptr<Shap>& object) { return object->objectId() == id; });
}

// The object's start and end, then each group child's, depth first.
void CollectTimes(const Shap& object, std::vector<int32_t>& times)
{
    times.push_back(object.startTime);
    times.push_back(object.endTime);
    if (const auto* group = dynamic_cast<const SGroup*>(&object))
        for (const auto& child : group->children)
            CollectTimes(*child, times);
}

// Gives the object and its children the times CollectTimes took; `at`
// advances over them.
void RestoreTimes(Shap& object, const std::vector<int32_t>& times, size_t& at)
{
    if (at + 2 > times.size())
        return;
    object.startTime = times[at];
    object.endTime = times[at + 1];
    at += 2;
    if (auto* group = dynamic_cast<SGroup*>(&object))
        for (const auto& child : group->children)
            RestoreTimes(*child, times, at);
}

// The lists are compared whole, so a group that gained or lost a child differs too, even if the
// remaining times agree.
bool SameTimes(const Shap& object, const std::vector<int32_t>& times)
{
    std::vector<int32_t> now;
    CollectTimes(object, now);
    return now == times;
}

// Snapshots, orders and comparisons must all leave these sounds out. If only one side did,
// rebuilding them would look like an edit.
bool IsGenerated(const Shap& object)
{
    const auto* sound = dynamic_cast<const SSoundA*>(&object);
    return sound && sound->generated;
}

// Gathers the items in the order first met, skipping nulls and repeats, so a button with one item
// on several faces lists it once.
void CollectItems(const Shap& object, std::vector<const SImageItem*>& items)
{
    auto add = [&items](const SImageItem* item) {
        if (item && std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    };
    // By class, not kind code: a later library may give a code other objects.
    if (const auto* image = dynamic_cast<const SImage*>(&object))
        add(image->item);
    else if (const auto* button = dynamic_cast<const SButton*>(&object))
        for (const SImageItem* item : button->faceItems)
            add(item);
    else if (const auto* group = dynamic_cast<const SGroup*>(&object))
        for (const auto& child : group->children)
            CollectItems(*child, items);
}

size_t BytesOf(const SImageItem& item)
{
    return item.packedImage.size() + (item.gif ? item.gif->bytes().size() : 0);
}

// The name counts as well as the bytes, because materialize looks pictures up by name. Equal
// pixels under two names therefore stay two copies.
bool SamePicture(const SImageItem& a, const SImageItem& b)
{
    if (a.name != b.name || a.packedImage != b.packedImage || (a.gif == nullptr) != (b.gif == nullptr))
        return false;
    return !a.gif || a.gif->bytes() == b.gif->bytes();
}

// A new object read from a record RecordOf wrote; null when it does not read
// (it always should).
std::unique_ptr<Shap> ReadRecord(const std::vector<uint8_t>& record)
{
    // The leading byte is the kind code, which has to be taken off before the rest of the record
    // can be read. A failure is logged and becomes null, which callers treat as an object to skip.
    try {
        Archive ar = Archive::forReading(record);
        return ReadObjectRecord(ar, ar.readByte());
    } catch (const std::exception& e) {
        msglog_add("ObjectHistory: an object record does not read: %s\n", e.what());
        return nullptr;
    }
}

std::vector<uint8_t> RecordOf(const Shap& object)
{
    Archive ar = Archive::forWriting();
    WriteObjectRecord(ar, object);
    return ar.takeBytes();
}

// The objects named in `order` take that order among themselves, in the
// places they hold together; the others keep their places.
void Reorder(ObjectList& objects, const std::vector<uint64_t>& order)
{
    // With objects A X B C and order C B A, the places are 0, 2 and 3, and the result is C X B A.
    // Ids in the order that are no longer in the list have no effect.
    std::unordered_map<uint64_t, size_t> rank;
    for (size_t i = 0; i < order.size(); ++i)
        rank.emplace(order[i], i);
    std::vector<std::unique_ptr<Shap>> all;
    all.reserve(objects.size());
    for (auto& object : objects)
        all.push_back(std::move(object));
    // By now the list holds only emptied pointers. The objects themselves do not move in memory,
    // so raw pointers to them stay valid, but iterators into the list do not.
    objects.clear();
    std::vector<size_t> places;
    std::vector<std::unique_ptr<Shap>> ranked;
    for (size_t i = 0; i < all.size(); ++i)
        if (rank.contains(all[i]->objectId())) {
            places.push_back(i);
            ranked.push_back(std::move(all[i]));
        }
    std::stable_sort(ranked.begin(), ranked.end(),
        [&rank](const auto& a, const auto& b) { return rank.at(a->objectId()) < rank.at(b->objectId()); });
    for (size_t i = 0; i < places.size(); ++i)
        all[places[i]] = std::move(ranked[i]);
    for (auto& object : all)
        objects.push_back(std::move(object));
}

// The objects' ids front first, without the generated click sounds: they
// are rebuilt from the pointer settings, never edited, and no step holds them.
std::vector<uint64_t> OrderOf(const ShapList& list)
{
    std::vector<uint64_t> order;
    order.reserve(list.objects.size());
    for (const auto& object : list.objects)
        if (!IsGenerated(*object))
            order.push_back(object->objectId());
    return order;
}

} // namespace

ObjectHistory::ObjectHistory(ShapList& objects, size_t maxSteps, size_t maxPictureBytes)
    : m_objects(objects)
    , m_maxSteps(maxSteps)
    , m_maxPictureBytes(maxPictureBytes)
{
}

// The container is used here, so it must outlive the history.
ObjectHistory::~ObjectHistory()
{
    m_objects.heldFiles.clear();
}

// Pictures are noted only as pointers to the container's items. Close has keepPictures turn them
// into copies for the states that end up in a step.
ObjectHistory::State ObjectHistory::capture(const Shap& object) const
{
    State state;
    state.record = RecordOf(object);
    CollectTimes(object, state.times);
    if (const ShapKindHooks* hooks = FindShapKind(object.type); hooks && hooks->namedFiles)
        hooks->namedFiles(object, state.files);
    CollectItems(object, state.liveItems);
    return state;
}

void ObjectHistory::keepPictures(State& state)
{
    // The pointer may dangle by now, so it is looked up in the container before anything is read
    // through it.
    for (const SImageItem* item : state.liveItems) {
        // An item the edit itself destroyed is past saving.
        if (!m_objects.FindImageItem(item) || !item->HasPicture())
            continue;
        const auto kept = std::find_if(m_pictures.begin(), m_pictures.end(),
            [item](const auto& picture) { return SamePicture(*picture, *item); });
        if (kept != m_pictures.end()) {
            state.pictures.push_back(*kept);
            continue;
        }
        std::unique_ptr<SImageItem> copy = item->Clone();
        // The use count belongs to the container's item, and the kept copy starts without users.
        copy->useCount = 0;
        m_pictures.push_back(std::shared_ptr<const SImageItem>(std::move(copy)));
        state.pictures.push_back(m_pictures.back());
    }
    // A step outlives the container's items, so it must not hold on to their addresses.
    state.liveItems.clear();
}

std::unique_ptr<Shap> ObjectHistory::materialize(const State& state)
{
    // The pictures a save or a cancelled paste purged come back first, so
    // that the object links to them by name.
    for (const auto& picture : state.pictures)
        if (!m_objects.FindImageItemByName(picture->name)) {
            std::unique_ptr<SImageItem> copy = picture->Clone();
            copy->useCount = 0;
            m_objects.images.push_back(std::move(copy));
        }
    std::unique_ptr<Shap> object = ReadRecord(state.record);
    if (!object)
        return nullptr;
    // The record is read first and the captured times then overwrite those it gave. Images are
    // linked last, once the container has every picture the object names.
    size_t at = 0;
    RestoreTimes(*object, state.times, at);
    if (const ShapKindHooks* hooks = FindShapKind(object->type); hooks && hooks->linkImages)
        hooks->linkImages(*object, m_objects);
    return object;
}

void ObjectHistory::Open(const char* name)
{
    // Inner scopes only raise the count and may supply a name. The snapshot stays the one the
    // outermost scope took.
    if (m_open++ > 0) {
        NameOpenStep(name);
        return;
    }
    m_openName = name ? name : "";
    m_before.clear();
    m_before.reserve(m_objects.objects.size());
    for (const auto& object : m_objects.objects)
        if (!IsGenerated(*object))
            m_before.emplace_back(object->objectId(), capture(*object));
    m_orderBefore = OrderOf(m_objects);
    m_timelineBefore = m_document ? TakeTimelineSnapshot(*m_document) : TimelineSnapshot();
}

void ObjectHistory::NameOpenStep(const char* name)
{
    // Opening with null, then "Move", then "Resize" leaves "Move". An empty name counts as none,
    // so a later one can still fill it.
    if (m_open > 0 && m_openName.empty() && name)
        m_openName = name;
}

void ObjectHistory::Close()
{
    // After two Opens the first Close goes from 2 to 1 and returns, and the second reaches 0 and
    // records. A Close without an Open leaves the count at 0.
    if (m_open == 0 || --m_open > 0)
        return;
    std::vector<std::pair<uint64_t, State>> before = std::move(m_before);
    m_before.clear();
    Step step;
    step.name = std::move(m_openName);
    step.orderBefore = std::move(m_orderBefore);
    step.orderAfter = OrderOf(m_objects);

    std::unordered_map<uint64_t, const Shap*> now;
    for (const auto& object : m_objects.objects)
        if (!IsGenerated(*object))
            now.emplace(object->objectId(), object.get());
    std::unordered_set<uint64_t> was;
    // An id gone from the container is a removal, without an after state. An id still there is
    // captured again and kept only if its record or times differ.
    for (auto& [id, state] : before) {
        was.insert(id);
        const auto found = now.find(id);
        if (found == now.end()) {
            step.changes.push_back({ id, std::move(state), std::nullopt });
            continue;
        }
        State after = capture(*found->second);
        if (!(after == state))
            step.changes.push_back({ id, std::move(state), std::move(after) });
    }
    // Ids the opening snapshot did not have are additions, without a before state.
    for (const auto& object : m_objects.objects)
        if (!IsGenerated(*object) && !was.contains(object->objectId()))
            step.changes.push_back({ object->objectId(), std::nullopt, capture(*object) });
    if (m_document)
        step.timeline = DiffTimelines(m_timelineBefore, TakeTimelineSnapshot(*m_document));
    m_timelineBefore.clear();
    const bool timelineChanged = !step.timeline.before.empty() || !step.timeline.after.empty();
    // Returning before push matters: a scope that changed nothing leaves the redo list intact.
    if (step.changes.empty() && step.orderBefore == step.orderAfter && !timelineChanged)
        return;
    // Pictures are copied only for states that go into the step, while their items can still be
    // looked up in the container.
    for (Change& change : step.changes) {
        if (change.before)
            keepPictures(*change.before);
        if (change.after)
            keepPictures(*change.after);
    }
    push(std::move(step));
}

void ObjectHistory::push(Step step)
{
    // Numbers are not reused. After saving at state 2, undoing to 1 and making a new edit, the
    // state is 3, so AtSaved stays false although there are two steps again.
    step.state = ++m_lastState;
    m_undo.push_back(std::move(step));
    // The redo steps start from a state the new edit has left behind. They go before trim runs, so
    // that their pictures are released as well.
    m_redo.clear();
    trim();
    updateHeldFiles();
    // The listener is called last, when the lists, limits and held files are already up to date.
    if (m_stepListener)
        m_stepListener();
}

// A picture shared by several steps is counted once.
size_t ObjectHistory::pictureBytes() const
{
    size_t bytes = 0;
    for (const auto& picture : m_pictures)
        bytes += BytesOf(*picture);
    return bytes;
}

void ObjectHistory::trim()
{
    // A use count of 1 means that only m_pictures still holds the copy and no step needs it.
    auto dropUnused = [this] { std::erase_if(m_pictures, [](const auto& p) { return p.use_count() == 1; }); };
    dropUnused();
    // With a limit of 100, the 101st step pushes out the oldest. The picture limit alone stops at
    // one remaining step, however large its pictures are.
    while (m_undo.size() > m_maxSteps || (m_undo.size() > 1 && pictureBytes() > m_maxPictureBytes)) {
        // With no step left to undo, the objects stand as the dropped
        // step left them.
        m_floorState = m_undo.front().state;
        m_undo.erase(m_undo.begin());
        dropUnused();
    }
}

ObjectHistory::Result ObjectHistory::Undo()
{
    return apply(true);
}

ObjectHistory::Result ObjectHistory::Redo()
{
    return apply(false);
}

ObjectHistory::Result ObjectHistory::apply(bool undo)
{
    Result result;
    std::vector<Step>& from = undo ? m_undo : m_redo;
    std::vector<Step>& to = undo ? m_redo : m_undo;
    // Nothing is undone inside an open scope: the replaced objects would have new ids, and Close
    // would record them as removals and additions.
    if (from.empty() || m_open > 0)
        return result;
    // A command changed the recording's frames or samples since without a
    // step: this step no longer fits them, nor do those built on it. They
    // go, rather than be reported as taken while changing nothing.
    const TimelineChange& timeline = from.back().timeline;
    // This is checked before any object is touched, so a refused step leaves the container as it
    // was and the result says not done.
    if (m_document && (!timeline.before.empty() || !timeline.after.empty())
        && !TimelineChangeFits(*m_document, timeline, undo)) {
        // StateId is read while the steps are still there. Once the list is empty the floor gives
        // the same number, so AtSaved does not change its answer.
        if (undo)
            m_floorState = StateId(); // the objects stay as they are
        from.clear();
        trim();
        updateHeldFiles();
        return result;
    }
    to.push_back(std::move(from.back()));
    from.pop_back();
    result.done = true;
    ObjectList& objects = m_objects.objects;

    // The step itself is renamed with the others, so it is held in `to`.
    for (size_t i = 0; i < to.back().changes.size(); ++i) {
        Change& change = to.back().changes[i];
        // Undoing a deletion has a target but no current state, so the object is made anew.
        // Undoing an addition has a current state but no target, so the object is taken out.
        const std::optional<State>& target = undo ? change.before : change.after;
        const std::optional<State>& current = undo ? change.after : change.before;
        const auto at = FindById(objects, change.id);
        // An object another command took away since stays away, and one
        // whose times changed since without a step keeps them.
        if (current && (at == objects.end() || !SameTimes(**at, current->times)))
            continue;
        if (!target) {
            if (at != objects.end()) {
                result.taken.push_back(std::move(*at));
                objects.erase(at);
            }
            continue;
        }
        std::unique_ptr<Shap> object = materialize(*target);
        if (!object)
            continue;
        Shap* put = object.get();
        // Later steps and this step's order must know the new id, or the next undo or redo would
        // not find the object and would skip the change.
        rename(change.id, put->objectId());
        result.put.push_back(put);
        if (at == objects.end()) {
            // The front is only a temporary place, and Reorder below moves the object to where the
            // step's order has it.
            objects.push_front(std::move(object));
            continue;
        }
        result.replaced.emplace_back(at->get(), put);
        // The old object moves into the result instead of being destroyed, which keeps the
        // pointers in `replaced` valid for the caller.
        result.taken.push_back(std::exchange(*at, std::move(object)));
    }
    const Step& step = to.back();
    // The order is applied after all changes, when the objects it names are in the container under
    // their new ids.
    Reorder(objects, undo ? step.orderBefore : step.orderAfter);
    if (m_document && (!step.timeline.before.empty() || !step.timeline.after.empty()))
        result.timelineChanged = ApplyTimelineChange(*m_document, step.timeline, undo);
    return result;
}

std::string ObjectHistory::UndoName() const
{
    return m_undo.empty() ? std::string() : m_undo.back().name;
}

std::string ObjectHistory::RedoName() const
{
    return m_redo.empty() ? std::string() : m_redo.back().name;
}

void ObjectHistory::Clear()
{
    // A fresh number for the floor cannot equal an earlier saved mark: with the last state 5
    // saved, the floor becomes 6.
    m_floorState = ++m_lastState;
    m_undo.clear();
    m_redo.clear();
    m_pictures.clear();
    updateHeldFiles();
}

// If object 7 comes back as 12, every change and order entry naming 7 in either list now names 12.
void ObjectHistory::rename(uint64_t from, uint64_t to)
{
    auto renameIn = [from, to](std::vector<Step>& steps) {
        for (Step& step : steps) {
            std::replace(step.orderBefore.begin(), step.orderBefore.end(), from, to);
            std::replace(step.orderAfter.begin(), step.orderAfter.end(), from, to);
            for (Change& change : step.changes)
                if (change.id == from)
                    change.id = to;
        }
    };
    renameIn(m_undo);
    renameIn(m_redo);
}

// Both lists count, since a redo step may need its files again. Each name appears once.
std::vector<std::string> ObjectHistory::NamedFiles() const
{
    std::vector<std::string> names;
    auto add = [&names](const std::optional<State>& state) {
        if (!state)
            return;
        for (const std::string& name : state->files)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    };
    for (const std::vector<Step>* steps : { &m_undo, &m_redo })
        for (const Step& step : *steps)
            for (const Change& change : step.changes) {
                add(change.before);
                add(change.after);
            }
    return names;
}

void ObjectHistory::RenameNamedFile(const std::string& from, const std::string& to)
{
    auto renameIn = [&](std::optional<State>& state) {
        // States that do not name the file are left alone, which spares reading and rewriting
        // their records.
        if (!state || std::find(state->files.begin(), state->files.end(), from) == state->files.end())
            return;
        std::unique_ptr<Shap> object = ReadRecord(state->record);
        const ShapKindHooks* hooks = object ? FindShapKind(object->type) : nullptr;
        if (!hooks || !hooks->renameFile)
            return;
        hooks->renameFile(*object, from, to);
        // The name sits inside the serialized record, so the object is read, renamed and written
        // again. The state's times are kept apart and stay exact.
        state->record = RecordOf(*object);
        state->files.clear();
        if (hooks->namedFiles)
            hooks->namedFiles(*object, state->files);
        // The object served only to rewrite the record and never enters the container, so its
        // resources are released before it is destroyed.
        object->ReleaseResources();
    };
    for (std::vector<Step>* steps : { &m_undo, &m_redo })
        for (Step& step : *steps)
            for (Change& change : step.changes) {
                renameIn(change.before);
                renameIn(change.after);
            }
    updateHeldFiles();
}

void ObjectHistory::updateHeldFiles()
{
    // The list is replaced as a whole, which lets go of names that no step uses any more. An
    // ordinary undo or redo only moves a step across, so the names stay the same.
    m_objects.heldFiles = NamedFiles();
}

} // namespace kv
