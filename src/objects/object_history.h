// ObjectHistory: a document's undo and redo lists over its annotation
// objects. Every change of the objects, whichever view or command makes it,
// runs inside an ObjectEditScope (object_edit_scope.h) and becomes one step:
// the objects as the outermost scope found them against the objects when it
// ends. Scopes nest; a scope that changed nothing records nothing.
//
// A step keeps the exact state before and after of each object it changed,
// added or removed: the object's full record, its times and those of a
// group's children to the millisecond (the file form alone would round them),
// the pictures it shows and the files it names, and the objects' order
// before and after. Pictures are kept as copies of their pixels, shared by
// the steps that need the same picture, so that a picture a save or a
// cancelled paste purged comes back whole; the files the steps name are held
// in the container (ShapList::heldFiles) so that no clean-up deletes them.
// Both go when the last step naming them is dropped.
//
// With the document set (SetDocument), a step also covers the recording's
// frame list, pointer samples and stop flags (timeline_snapshot.h): a frame
// switched off, a frame dragged or a stop flag added is a step of the same
// history, and an object edit's step carries what a frame drag did to them.
//
// Steps name objects by Shap::objectId. Undo and redo put an object back as a
// new object (with a new id) that replaces the one standing for it; the steps
// then name it by the new id. An object another command took out of the
// document without a step is not brought back.
//
// The saved state: MarkSaved notes that the objects stand as the project file
// now holds them; undoing or redoing back to that point brings AtSaved back.
// A change made without a step (ForgetSaved) or the loss of the steps that
// led back there makes the point unreachable.
//
// Bounds: at most kMaxSteps steps and kMaxPictureBytes bytes of pictures
// kept alive (undo and redo steps together); the oldest steps go first (the
// newest step always stays).
//
// GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "objects/timeline_snapshot.h"

namespace kv {

class glimpser;
class Shap;
class ShapList;
class SImageItem;

class ObjectHistory {
public:
    static constexpr size_t kMaxSteps = 100;
    static constexpr size_t kMaxPictureBytes = size_t(64) << 20;

    // What an undo or redo changed in the container.
    struct Result {
        // A step was taken back or given again.
        bool done = false;
        // Out of the container: the caller lets go of every reference to
        // them, then releases and destroys them.
        std::vector<std::unique_ptr<Shap>> taken;
        // Put into the container.
        std::vector<Shap*> put;
        // An object taken out and the one that took its place (both listed above).
        std::vector<std::pair<Shap*, Shap*>> replaced;
        // The recording's frames, pointer samples or stop flags changed: the
        // caller rebuilds what it derived from their times.
        bool timelineChanged = false;
    };

    // The limits are the defaults above but in tests.
    explicit ObjectHistory(
        ShapList& objects, size_t maxSteps = kMaxSteps, size_t maxPictureBytes = kMaxPictureBytes);
    ~ObjectHistory();
    ObjectHistory(const ObjectHistory&) = delete;
    ObjectHistory& operator=(const ObjectHistory&) = delete;

    // The document whose frames, samples and stop flags the steps cover
    // (not owned; it owns the objects); null for none.
    void SetDocument(glimpser* document) { m_document = document; }

    // A scope opens and closes (ObjectEditScope does this). The outermost
    // Open takes the objects' state; its Close records the step. `name` is
    // what the Edit menu calls the step ("Move"); the first name given
    // while the outermost scope is open is kept.
    void Open(const char* name);
    void Close();
    bool IsOpen() const { return m_open > 0; }
    // Names the open step (a drag knows at its end whether it moved or
    // resized); nothing when no scope is open.
    void NameOpenStep(const char* name);

    Result Undo();
    Result Redo();
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The name of the step Undo or Redo would take; empty without one.
    std::string UndoName() const;
    std::string RedoName() const;
    size_t undoCount() const { return m_undo.size(); }
    size_t redoCount() const { return m_redo.size(); }

    // Empties both lists (a command that replaced the objects wholesale).
    // The saved point cannot be reached again afterwards.
    void Clear();

    // The state the steps lead to now; each recorded step makes a new one.
    uint64_t StateId() const { return m_undo.empty() ? m_floorState : m_undo.back().state; }
    void MarkSaved() { m_savedState = StateId(); }
    void ForgetSaved() { m_savedState.reset(); }
    bool AtSaved() const { return m_savedState == StateId(); }
    // Called each time a step is recorded (an edit, not an undo or redo);
    // empty for none.
    void SetStepListener(std::function<void()> listener) { m_stepListener = std::move(listener); }

    // The plain names of the files the steps name.
    std::vector<std::string> NamedFiles() const;
    // The steps name the file `to` wherever they named `from` (Save as used
    // another name in the new folder).
    void RenameNamedFile(const std::string& from, const std::string& to);
    // Bytes of pictures the steps keep alive.
    size_t pictureBytes() const;

private:
    // One object as a scope found it, or as a step keeps it.
    struct State {
        // The kind code and the object's record (every field).
        std::vector<uint8_t> record;
        // Start and end to the millisecond, the object's and then each
        // group child's in turn.
        std::vector<int32_t> times;
        // Plain names of the files the object names.
        std::vector<std::string> files;
        // The pictures it shows: while a scope is open, the container's
        // items; in a step, the shared copies.
        std::vector<const SImageItem*> liveItems;
        std::vector<std::shared_ptr<const SImageItem>> pictures;
        bool operator==(const State& other) const { return record == other.record && times == other.times; }
    };
    struct Change {
        uint64_t id = 0;
        std::optional<State> before; // none: the edit added it
        std::optional<State> after; // none: the edit removed it
    };
    struct Step {
        std::string name;
        std::vector<uint64_t> orderBefore, orderAfter; // front first
        std::vector<Change> changes;
        TimelineChange timeline; // empty when the step left them alone
        uint64_t state = 0; // the state the step leads to
    };

    State capture(const Shap& object) const;
    void keepPictures(State& state);
    std::unique_ptr<Shap> materialize(const State& state);

    Result apply(bool undo);
    void push(Step step);
    void trim();
    void rename(uint64_t from, uint64_t to);
    void updateHeldFiles();

    ShapList& m_objects;
    size_t m_maxSteps;
    size_t m_maxPictureBytes;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    int m_open = 0;
    std::string m_openName;
    std::vector<std::pair<uint64_t, State>> m_before;
    std::vector<uint64_t> m_orderBefore;
    glimpser* m_document = nullptr;
    TimelineSnapshot m_timelineBefore;
    // The picture copies the steps share.
    std::vector<std::shared_ptr<const SImageItem>> m_pictures;
    // States are numbered as they come; the floor is the state with no step
    // left to undo.
    uint64_t m_lastState = 0;
    uint64_t m_floorState = 0;
    std::optional<uint64_t> m_savedState;
    std::function<void()> m_stepListener;
};

} // namespace kv
