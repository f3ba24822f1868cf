// UndoList: the editing view's list of undoable changes, oldest first. Three
// kinds of change are kept: objects taken out of the document (the record
// owns the object until it is given back or the list is cleared), objects
// moved (the record holds the displacement that moves the object back) and
// objects reshaped by a handle (the record owns a clone of the object as it
// was, whose shape it gives back). All records of one user action share a serial taken from
// g_undoSerial, and Undo takes back the newest action as a whole.
//
// A move record names its object by Shap::objectId and finds it in the
// document's list when it is used: an object that another command removed
// or destroyed since (a time-range cut, a movie operation) is simply not
// found, and its record is dropped. A record never holds the address of an
// object it does not own.
//
// Displacements are object (recorded screen) pixels. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv {

class Shap;
class ShapList;

// The serial of the newest undoable user action, shared by every view;
// a view resets it to 0 when it attaches a document.
extern int32_t g_undoSerial;

enum UndoKind : int32_t { UNDO_REMOVED = 0, UNDO_MOVED = 1, UNDO_RESHAPED = 2 };

struct UndoRecord {
    int32_t serial = 0;
    int32_t kind = UNDO_REMOVED;
    int32_t dx = 0; // UNDO_MOVED: the displacement that moves the object back
    int32_t dy = 0;
    uint64_t objectId = 0;
    std::unique_ptr<Shap> object; // UNDO_REMOVED: the removed object; UNDO_RESHAPED: the clone
};

class UndoList {
public:
    // What Undo did, for the caller's repaint: the objects given back to the
    // document and the objects moved (both now in the document's list).
    struct Result {
        std::vector<Shap*> restored;
        std::vector<Shap*> moved;
    };
    // Puts an object back into the document; the list hands it over.
    using Restore = std::function<void(std::unique_ptr<Shap>)>;

    UndoList() = default;
    ~UndoList();
    UndoList(const UndoList&) = delete;
    UndoList& operator=(const UndoList&) = delete;

    // Takes ownership of a removed object (null is ignored).
    void RecordRemoval(int32_t serial, std::unique_ptr<Shap> object);
    // (dx, dy) moves the object back to where it was.
    void RecordMove(int32_t serial, const Shap& object, int32_t dx, int32_t dy);
    // before: the object as it was before its handle was dragged (a clone
    // of it, which the record clones again).
    void RecordReshape(int32_t serial, const Shap& object, const Shap& before);

    // Takes back the newest action: from the newest record on, every record
    // with its serial and kind. A removed object goes to restore (which puts
    // it on top); a moved object that is still in `objects` moves by the
    // record's displacement, a reshaped one takes its former shape back (both
    // count as moved), and one that is not in `objects` is forgotten. Nothing for
    // an empty list.
    Result Undo(const ShapList& objects, const Restore& restore);

    // Destroys the objects the records own, and the records.
    void Clear();
    bool empty() const { return m_records.empty(); }
    size_t size() const { return m_records.size(); }
    const std::vector<UndoRecord>& records() const { return m_records; }

private:
    std::vector<UndoRecord> m_records;
};

} // namespace kv
