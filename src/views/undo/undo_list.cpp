/*
 * Finds what an edit did by comparing serialised objects, and reverses it from those bytes. Take
 * writes a record per object before the edit; Record, called after it on the same list, matches by
 * id, keeps the records of changed and missing objects and drops the rest. Undo pops the newest
 * step, takes out what was added, reads the kept records into new objects and lets Reorder restore
 * the sequence. As those objects can carry new ids, Rename carries the ids over into the steps
 * that remain.
 */
#include "views/undo/undo_list.h"

#include "core/util/msglog.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "platform/archive.h"
#include "views/clipboard/object_clipboard.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace kv {

namespace {

// Record compares these bytes to tell whether an object changed, so writing an unchanged object
// twice must give the same bytes.
std::vector<uint8_t> RecordOf(const Shap& object)
{
    Archive ar = Archive::forWriting();
    WriteObjectRecord(ar, object);
    return ar.takeBytes();
}

// A new object read from a record RecordOf wrote, its pictures linked to the
// list's; null when the record does not read (it always should).
std::unique_ptr<Shap> ObjectOf(const std::vector<uint8_t>& record, ShapList& list)
{
    try {
        Archive ar = Archive::forReading(record);
        std::unique_ptr<Shap> object = ReadObjectRecord(ar, ar.readByte());
        if (object)
            LinkPastedPictures(*object, list);
        return object;
    } catch (const std::exception& e) {
        msglog_add("UndoList: an object record does not read: %s\n", e.what());
        return nullptr;
    }
}

using ObjectList = std::list<std::unique_ptr<Shap>>;

ObjectList::iterator FindById(ObjectList& objects, uint64_t id)
{
    return std::find_if(objects.begin(), objects.end(),
        [id](const std::unique_ptr<Shap>& object) { return object->objectId() == id; });
}

// The objects named in `order` take that order among themselves, in the
// places they hold together; the others keep their places.
void Reorder(ObjectList& objects, const std::vector<uint64_t>& order)
{
    std::unordered_map<uint64_t, size_t> rank;
    // For an id listed twice, emplace keeps the first rank.
    for (size_t i = 0; i < order.size(); ++i)
        rank.emplace(order[i], i);
    std::vector<std::unique_ptr<Shap>> all;
    all.reserve(objects.size());
    for (auto& object : objects)
        all.push_back(std::move(object));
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
    // With the list A, X, B, C and the order C, A, B, the places are 0, 2 and 3 and the result is
    // C, X, A, B: X is not named and does not move.
    for (size_t i = 0; i < places.size(); ++i)
        all[places[i]] = std::move(ranked[i]);
    for (auto& object : all)
        objects.push_back(std::move(object));
}

} // namespace

UndoSnapshot UndoSnapshot::Take(const ShapList& objects)
{
    UndoSnapshot snapshot;
    snapshot.m_source = &objects;
    snapshot.m_objects.reserve(objects.objects.size());
    for (const auto& object : objects.objects)
        snapshot.m_objects.push_back({ object->objectId(), RecordOf(*object) });
    return snapshot;
}

bool UndoList::Record(UndoSnapshot before, const ShapList& objects)
{
    // The lists are compared by address, so a snapshot fits just the very list it was taken from.
    if (before.m_source != &objects)
        return false;
    Step step;
    std::unordered_map<uint64_t, const Shap*> now;
    std::vector<uint64_t> orderNow;
    for (const auto& object : objects.objects) {
        now.emplace(object->objectId(), object.get());
        orderNow.push_back(object->objectId());
    }
    std::unordered_set<uint64_t> was;
    for (UndoSnapshot::Entry& entry : before.m_objects) {
        was.insert(entry.id);
        step.order.push_back(entry.id);
        // An id no longer in the list was removed; one still there is saved if its record differs.
        // The record is moved out of the snapshot, which is used up here.
        const auto found = now.find(entry.id);
        if (found == now.end())
            step.saved.push_back({ entry.id, true, std::move(entry.record) });
        else if (RecordOf(*found->second) != entry.record)
            step.saved.push_back({ entry.id, false, std::move(entry.record) });
    }
    for (uint64_t id : orderNow)
        if (!was.contains(id))
            step.added.push_back(id);
    // A pure change of layer order saves and adds nothing, so it shows in the comparison of the
    // two orders alone.
    if (step.saved.empty() && step.added.empty() && step.order == orderNow)
        return false;

    m_steps.push_back(std::move(step));
    return true;
}

UndoList::Result UndoList::Undo(ShapList& list)
{
    Result result;
    if (m_steps.empty())
        return result;
    // The step leaves m_steps before anything is renamed, so Rename does not reach it; its own
    // order is corrected in the loop below.
    Step step = std::move(m_steps.back());
    m_steps.pop_back();
    result.done = true;
    ObjectList& objects = list.objects;

    for (uint64_t id : step.added) {
        const auto at = FindById(objects, id);
        if (at == objects.end())
            continue;
        result.taken.push_back(std::move(*at));
        objects.erase(at);
    }
    for (Saved& saved : step.saved) {
        const auto at = FindById(objects, saved.id);
        // A changed object that another command took away since stays away.
        if (at == objects.end() && !saved.removed)
            continue;
        std::unique_ptr<Shap> object = ObjectOf(saved.record, list);
        // When the record does not read, a changed object stays in the list in its present form.
        if (!object)
            continue;
        Shap* put = object.get();
        const uint64_t id = put->objectId();
        for (uint64_t& named : step.order)
            if (named == saved.id)
                named = id;
        // If object 7 comes back as 12, an older step that added 7 must take out 12 when its turn
        // comes.
        Rename(saved.id, id);
        result.put.push_back(put);
        if (at == objects.end()) {
            // The front is a provisional place; Reorder below moves the object to where the step's
            // order has it.
            objects.push_front(std::move(object));
            continue;
        }
        // The first pointer of the pair is owned by result.taken from the next line on, so it is
        // valid as long as that entry lives.
        result.replaced.emplace_back(at->get(), put);
        result.taken.push_back(std::exchange(*at, std::move(object)));
    }
    Reorder(objects, step.order);
    return result;
}

void UndoList::Rename(uint64_t from, uint64_t to)
{
    auto rename = [from, to](uint64_t& id) {
        if (id == from)
            id = to;
    };
    for (Step& step : m_steps) {
        std::for_each(step.order.begin(), step.order.end(), rename);
        std::for_each(step.added.begin(), step.added.end(), rename);
        for (Saved& saved : step.saved)
            rename(saved.id);
    }
}

} // namespace kv
