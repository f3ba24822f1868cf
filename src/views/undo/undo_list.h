// UndoList: the editing view's list of undoable edits, oldest first. Every
// edit of the document's objects is one step: a new object, a move, a handle
// drag, a deletion, a change of properties, style, size, place or layer order.
// A step is found by comparing the objects as the edit found them (a
// Snapshot, taken before the edit) with the objects after it, and keeps what
// gives back the state before the edit: the objects' order, the whole record
// of every object the edit changed or removed (as the object clipboard writes
// an object), and the objects the edit added.
//
// Steps name objects by Shap::objectId, never by address. Undo puts an object
// back as a new object read from its record; the older steps then name it by
// the new object's id. An object that another command removed or destroyed
// since the edit (a time-range cut) is not brought back, and an object the
// step added that is gone already is simply not found.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kv {

class Shap;
class ShapList;

// The document's objects as an edit found them, front (top) first.
class UndoSnapshot {
public:
    // The objects of `objects` now.
    static UndoSnapshot Take(const ShapList& objects);

private:
    friend class UndoList;
    struct Entry {
        uint64_t id = 0;
        std::vector<uint8_t> record;
    };
    const ShapList* m_source = nullptr;
    std::vector<Entry> m_objects;
};

class UndoList {
public:
    // What an Undo changed in the document.
    struct Result {
        // A step was taken back.
        bool done = false;
        // Out of the document: the caller lets go of every reference to
        // them, then releases and destroys them.
        std::vector<std::unique_ptr<Shap>> taken;
        // Put into the document.
        std::vector<Shap*> put;
        // An object taken out and the one that took its place (both listed above).
        std::vector<std::pair<Shap*, Shap*>> replaced;
    };

    UndoList() = default;
    UndoList(const UndoList&) = delete;
    UndoList& operator=(const UndoList&) = delete;

    // Ends the edit that `before` began on `objects`: one step when the
    // objects or their order changed (true), nothing otherwise, nor for a
    // snapshot of another list.
    bool Record(UndoSnapshot before, const ShapList& objects);

    // Takes back the newest step: the objects it added leave `objects`, the
    // ones it changed or removed come back as they were, and the objects take
    // their former order. Nothing for an empty list. Objects put back link
    // their pictures to the list's pictures (as a paste does).
    Result Undo(ShapList& objects);

    void Clear() { m_steps.clear(); }
    bool empty() const { return m_steps.empty(); }
    size_t size() const { return m_steps.size(); }

private:
    struct Saved {
        uint64_t id = 0;
        bool removed = false; // the edit took it out of the document
        std::vector<uint8_t> record;
    };
    struct Step {
        std::vector<uint64_t> order; // before the edit, front first
        std::vector<Saved> saved;
        std::vector<uint64_t> added;
    };
    // The older steps name the object `from` by `to` from now on.
    void Rename(uint64_t from, uint64_t to);

    std::vector<Step> m_steps;
};

} // namespace kv
