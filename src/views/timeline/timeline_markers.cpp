/*
 * Finds, inserts, moves and removes markers in two separate lists, the document's stop flags and
 * the SAction records of its project objects. Lookups by position give an index, which holds only
 * until that list changes. Insertions look for the first later entry, so they rely on the time
 * order that they themselves keep. Marker times are absolute and positions relative; the
 * difference is taken in 64 bits, so a marker before the movie's start gets a negative offset
 * instead of a huge one.
 */
#include "views/timeline/timeline_markers.h"

#include "views/timeline/timeline_scale.h"

#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "objects/project_objects.h"
#include "platform/app_services.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace kv {

namespace {

// With a start of 1000 and a position of 500, times from 1475 to 1525 match.
bool Matches(int64_t time, const glimpser& document, int32_t position)
{
    return std::llabs(time - (int64_t(position) + document.start_time)) <= kMarkerMatchMs;
}

} // namespace

std::vector<std::unique_ptr<SAction>>* MarkerListOf(glimpser& document)
{
    ProjectObjects* objects = projectObjectsOf(document);
    return objects ? &objects->Markers() : nullptr;
}

const std::vector<std::unique_ptr<SAction>>* MarkerListOf(const glimpser& document)
{
    ProjectObjects* objects = projectObjectsOf(document);
    return objects ? &objects->Markers() : nullptr;
}

int FindStopFlagAt(const glimpser& document, int32_t position)
{
    for (size_t i = 0; i < document.stop_flags.size(); ++i)
        if (Matches(document.stop_flags[i], document, position))
            return int(i);
    return -1;
}

int FindActionAt(const glimpser& document, int32_t position)
{
    const auto* markers = MarkerListOf(document);
    if (!markers)
        return -1;
    for (size_t i = 0; i < markers->size(); ++i)
        if ((*markers)[i] && Matches((*markers)[i]->time, document, position))
            return int(i);
    return -1;
}

// The search needs a sorted list and passes equal times: 200 put into 100, 200, 300 lands at index
// 2.
void InsertStopFlag(glimpser& document, uint32_t time)
{
    ObjectEditScope step(&document, "Stop Flag");
    auto& flags = document.stop_flags;
    flags.insert(std::upper_bound(flags.begin(), flags.end(), time), time);
}

// Takes ownership, so a record without a list to go to is destroyed on return. A record goes
// behind those of the same time.
void AddActionInOrder(glimpser& document, std::unique_ptr<SAction> action)
{
    auto* markers = MarkerListOf(document);
    if (!action || !markers)
        return;
    const int32_t time = action->time;
    auto at = std::find_if(markers->begin(), markers->end(), [&](const auto& m) { return m->time > time; });
    markers->insert(at, std::move(action));
}

// Where a stop flag and an action lie at one position, the first call removes the flag and a
// second one the action.
bool DeleteFlagAt(glimpser& document, int32_t position)
{
    ObjectEditScope step(&document, "Delete Flag");
    const int flag = FindStopFlagAt(document, position);
    if (flag >= 0) {
        document.stop_flags.erase(document.stop_flags.begin() + flag);
        return true;
    }
    const int action = FindActionAt(document, position);
    if (action < 0)
        return false;
    auto* markers = MarkerListOf(document);
    markers->erase(markers->begin() + action);
    return true;
}

bool RemoveAllFlags(glimpser& document)
{
    ObjectEditScope step(&document, "Remove All Flags");
    auto* markers = MarkerListOf(document);
    // Noted before the lists are cleared, since it is the result.
    const bool any = !document.stop_flags.empty() || (markers && !markers->empty());
    document.stop_flags.clear();
    if (markers)
        markers->clear();
    return any;
}

// The entry keeps its index, so the clone must still bear the original's time or the list loses
// its order.
void ReplaceEditedAction(glimpser& document, int index, std::unique_ptr<SAction> clone)
{
    auto* markers = MarkerListOf(document);
    if (!markers || !clone || index < 0 || size_t(index) >= markers->size())
        return;
    clone->kind = (*markers)[size_t(index)]->kind;
    if (clone->events.empty())
        markers->erase(markers->begin() + index);
    else
        (*markers)[size_t(index)] = std::move(clone);
}

void MoveMarker(glimpser& document, bool isAction, int index, uint32_t time)
{
    ObjectEditScope step(&document, "Move Flag");
    if (!isAction) {
        if (index < 0 || size_t(index) >= document.stop_flags.size())
            return;
        // Moving index 0 of 100, 200, 300 to 250 leaves 200, 300 and then gives 200, 250, 300. The
        // insertion opens its own edit scope inside this one.
        document.stop_flags.erase(document.stop_flags.begin() + index);
        InsertStopFlag(document, time);
        return;
    }
    auto* markers = MarkerListOf(document);
    if (!markers || index < 0 || size_t(index) >= markers->size())
        return;
    std::unique_ptr<SAction> moved = std::move((*markers)[size_t(index)]);
    // The move left a null entry, which must go before AddActionInOrder runs, because its search
    // reads the time of the entries it passes.
    markers->erase(markers->begin() + index);
    moved->time = int32_t(time);
    AddActionInOrder(document, std::move(moved));
}

std::string MakeDefaultLabelName(const glimpser* document)
{
    std::set<std::string> taken;
    if (const auto* markers = document ? MarkerListOf(*document) : nullptr)
        for (const auto& m : *markers)
            if (m->kind == ACTION_LABEL)
                taken.insert(m->label);
    // Ends at the first gap: with Label0 and Label2 taken, n = 1 gives Label1.
    for (int n = 0;; ++n) {
        std::string name = "Label" + std::to_string(n);
        if (!taken.count(name))
            return name;
    }
}

namespace {

std::vector<int64_t> MarkerPositions(const glimpser& document)
{
    std::vector<int64_t> positions;
    for (uint32_t t : document.stop_flags)
        positions.push_back(int64_t(t) - document.start_time);
    if (const auto* markers = MarkerListOf(document))
        for (const auto& m : *markers)
            positions.push_back(int64_t(m->time) - document.start_time);
    std::sort(positions.begin(), positions.end());
    return positions;
}

} // namespace

// Compares rounded steps, as the strip's position is one. At position 1200 a marker at 1210 that
// rounds to 1200 is passed over; compared unrounded, it would give 1200 again and the caller would
// not move.
std::optional<int32_t> NextMarkerPosition(const glimpser& document, int32_t position)
{
    for (int64_t p : MarkerPositions(document))
        if (p >= 0 && TimelineStep(p) > position)
            return TimelineStep(p);
    return std::nullopt;
}

std::optional<int32_t> PrevMarkerPosition(const glimpser& document, int32_t position)
{
    const auto positions = MarkerPositions(document);
    // Walks back from the latest, so the first hit is the nearest. Negative offsets are skipped,
    // since rounding would turn a marker before the start into position 0.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (*it >= 0 && TimelineStep(*it) < position)
            return TimelineStep(*it);
    return std::nullopt;
}

// The divisor must not be 0, and the division drops the remainder: with a start of 1000, a label
// at 3550 and a divisor of 100, 2550 / 100 gives 25.
std::vector<LabelChoice> LabelChoices(const glimpser* document, int32_t divisor)
{
    std::vector<LabelChoice> choices { { Translated("Head"), 0 } };
    if (!document) {
        choices.push_back({ Translated("End"), 0 });
        return choices;
    }
    if (const auto* markers = MarkerListOf(*document))
        for (const auto& m : *markers)
            if (m->kind == ACTION_LABEL)
                choices.push_back({ m->label, int32_t((int64_t(m->time) - document->start_time) / divisor) });
    choices.push_back(
        { Translated("End"), int32_t((int64_t(document->end_time) - document->start_time) / divisor) });
    return choices;
}

} // namespace kv
