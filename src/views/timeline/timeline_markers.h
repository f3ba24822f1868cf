// The project's timeline markers as the flag strip edits them: stop flags
// (absolute times in the document's stop-flag list) and frame actions and
// labels (SAction records of the document's marker list), both in ascending
// time order. Positions are ms from the movie's start; marker times are
// absolute (movie start + offset). A marker lies at a position when its time
// is within 25 ms of it, both ends included; the first such entry in list
// order counts.
//
// Every function takes the document it works on; a document whose objects
// are not the objects layer's has no actions (the action functions then do
// nothing). GUI thread only.
#pragma once

#include "objects/s_action.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class glimpser;

constexpr int32_t kMarkerMatchMs = 25;

// The document's marker list, or null when it has none.
std::vector<std::unique_ptr<SAction>>* MarkerListOf(glimpser& document);
const std::vector<std::unique_ptr<SAction>>* MarkerListOf(const glimpser& document);

// Index of the first stop flag / action or label at the position; -1 when none.
int FindStopFlagAt(const glimpser& document, int32_t position);
int FindActionAt(const glimpser& document, int32_t position);

// Inserts a stop flag before the first flag whose time is greater; equal
// times keep their order, the new one last. Duplicates are allowed.
// This and the removals and moves below are each one undo step of the
// document (its stop flags are part of its steps; its actions and labels
// are not).
void InsertStopFlag(glimpser& document, uint32_t time);
// Inserts the record before the first record whose time is greater, else at
// the end. Nothing for null or a document without a marker list.
void AddActionInOrder(glimpser& document, std::unique_ptr<SAction> action);

// Removes the stop flag at the position, or when there is none the action or
// label there. True when something was removed.
bool DeleteFlagAt(glimpser& document, int32_t position);
// Removes every stop flag, action and label. True when something was removed.
bool RemoveAllFlags(glimpser& document);

// Puts the edited clone of the action at index in place of it: the clone
// takes the original's kind; a clone left without events removes the entry.
// Nothing when index is not an entry.
void ReplaceEditedAction(glimpser& document, int index, std::unique_ptr<SAction> clone);

// Moves a dragged stop flag (isAction false) or action or label (true) at
// index to an absolute time, keeping its list in time order.
void MoveMarker(glimpser& document, bool isAction, int index, uint32_t time);

// The first "Label%d" (n = 0, 1, 2, ...) that no frame label of the document
// bears exactly. "Label0" without a document.
std::string MakeDefaultLabelName(const glimpser* document);

// The position (ms from the movie's start) of the nearest stop flag or
// action after / before the position; none when there is none.
std::optional<int32_t> NextMarkerPosition(const glimpser& document, int32_t position);
std::optional<int32_t> PrevMarkerPosition(const glimpser& document, int32_t position);

// A frame label at an absolute time. A choice of the lists of the movement
// dialog and the Goto Frame editor: its text and its time or frame.
struct LabelChoice {
    std::string text;
    int32_t value = 0;
};
// "Head" with 0, every frame label in list order with (label time − movie
// start) / divisor, "End" with (movie end − movie start) / divisor. Texts
// are translated. divisor 1 gives ms, 100 gives frame numbers.
std::vector<LabelChoice> LabelChoices(const glimpser* document, int32_t divisor);

} // namespace kv
