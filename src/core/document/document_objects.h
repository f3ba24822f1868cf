// The annotation objects and timeline actions of a project as the document
// sees them. The objects layer implements this interface over its object
// container and action list and installs a factory for it at start-up
// (setDocumentObjectsFactory); the core never sees the object classes.
//
// Used by the thread that uses the document; no locking of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Archive;
class glimpser;

// One sound that the mouse-effect settings ask to play at a sample's time.
struct ClickSound {
    uint32_t time = 0; // ms, the sample's time
    std::string file; // the sound file name, without folder

    friend bool operator==(const ClickSound&, const ClickSound&) = default;
};

class DocumentObjects {
public:
    virtual ~DocumentObjects() = default;

    // Reads or writes the object container's record (version = the file's
    // version when reading). Reading appends each object as soon as it is
    // read, so a record that ends early keeps the objects before the damage.
    // Writing leaves out generated sound objects and deletes nothing.
    // Throws ArchiveException for data that ends early or cannot be held.
    virtual void serializeObjects(Archive& ar, int32_t version) = 0;

    // Reads or writes the action count and the actions, likewise appending
    // each action as it is read.
    virtual void serializeActions(Archive& ar, int32_t version) = 0;

    // A deep copy of every object, shared picture and action. Null when
    // memory runs out.
    virtual std::unique_ptr<DocumentObjects> clone() const = 0;

    // Frees every object, shared picture and action.
    virtual void clear() = 0;

    // The document that holds these objects (not owned), told by the document
    // whenever it takes them: their undo steps cover its frames too.
    virtual void setDocument(glimpser* /*document*/) { }

    virtual size_t objectCount() const = 0;
    virtual size_t actionCount() const = 0;

    // The latest start or end time of any object; 0 without objects.
    virtual uint32_t latestObjectTime() const = 0;

    // Removes and frees every generated sound object (those a previous call
    // made), then appends one generated sound object per entry, in order.
    virtual void replaceClickSounds(const std::vector<ClickSound>& sounds) = 0;

    // Called once the project file in folder was saved completely and is in
    // place: deletes the files that the objects stopped using (sound files
    // replaced by a cut or a split). Never called after a failed save.
    virtual void deleteObsoleteFiles(const std::filesystem::path& folder) = 0;

    // The plain names of the files the project may still need: those the
    // objects name and those the last saved project file may name (replaced by
    // an edit not saved yet).
    virtual std::vector<std::string> filesInUse() const { return {}; }

    // Whole-movie editing. The defaults suit a container without objects or
    // markers. Times are ms on the recording clock, points movie pixels.

    // Moves every object's points by (dx, dy).
    virtual void moveObjects(int32_t /*dx*/, int32_t /*dy*/) { }
    // Multiplies every object's points by (sx, sy), cut toward zero.
    virtual void scaleObjects(double /*sx*/, double /*sy*/) { }
    // Moves one side of a split at time p into target, an empty container of
    // the installed factory: former the objects before p, otherwise those from
    // p on; objects spanning p are cut in two, their sound files split into
    // new files of folder. Markers stay. False with a reason, and neither
    // container changed (files written on the way removed), when a sound's
    // file cannot be split.
    virtual bool splitObjects(DocumentObjects& /*target*/, const std::filesystem::path& /*folder*/,
        uint32_t /*p*/, bool /*former*/, std::string& /*error*/)
    {
        return true;
    }
    // Removes the span start + from to start + to (both included): objects
    // inside it go, later ones move earlier by to - from, sounds lose the span
    // from their files (new files of folder); markers inside it go, later ones
    // move earlier, and Goto Frame targets follow the frames they named. False
    // with a reason, and nothing changed, when a sound's file cannot be cut.
    virtual bool cutObjects(const std::filesystem::path& /*folder*/, uint32_t /*from*/, uint32_t /*to*/,
        uint32_t /*start*/, std::string& /*error*/)
    {
        return true;
    }
    // Appends copies of other's objects (not its markers), their times moved
    // later by timeShift and their points by (dx, dy), linked to this
    // container's shared pictures of the same names; other's pictures that
    // this container lacks are copied. Throws std::bad_alloc before it
    // changes anything, or not at all.
    virtual void appendObjects(
        const DocumentObjects& /*other*/, uint32_t /*timeShift*/, int32_t /*dx*/, int32_t /*dy*/)
    {
    }
};

using DocumentObjectsFactory = std::function<std::unique_ptr<DocumentObjects>()>;

// Installs the factory every new document gets its objects from; an empty
// function restores the default, which holds no objects and actions and
// refuses a file that stores any (ArchiveException). Returns the factory
// installed before. Call it before documents are made, not while they are.
DocumentObjectsFactory setDocumentObjectsFactory(DocumentObjectsFactory factory);

// A new, empty object container from the installed factory.
std::unique_ptr<DocumentObjects> makeDocumentObjects();

} // namespace kv
