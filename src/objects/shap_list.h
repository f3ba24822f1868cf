// ShapList: a project's annotation objects in drawing order, the picture
// items they share, and the files to delete later: files the next successful
// save makes obsolete, and files made since the last save that go when the
// project is discarded. It also carries the timeline operations that touch
// the objects as a set (cut a time range, split at a time, copy, merge the
// streaming soundtracks of two merged movies).
//
// Drawing order: objects.front() is the top layer; the view draws from the
// back to the front. New objects go to the front.
//
// Ownership: the container owns its objects and items; objects point to
// items of the same container (or to none), and item names are unique when
// compared without case. An object leaves the container through RemoveObject
// (the caller then owns it) or is released and destroyed by it. GUI thread
// only; the export works on its own clone.
//
// Files: paths in obsoleteFiles and newFiles are full paths. Nothing is
// deleted while an object of the container names the file, and obsolete
// files only after a save succeeded (SaveSucceeded).
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Archive;
class Shap;
class SImageItem;

class ShapList {
public:
    ShapList();
    // RemoveAll; no listed file is deleted.
    ~ShapList();
    ShapList(const ShapList&) = delete;
    ShapList& operator=(const ShapList&) = delete;

    // Inserts at the front (top layer); null is ignored.
    void AddFirst(std::unique_ptr<Shap> object);
    // Appends at the back (bottom layer); null is ignored.
    void AddLast(std::unique_ptr<Shap> object);
    // Unlinks the object and hands it to the caller; null when it is not here.
    std::unique_ptr<Shap> RemoveObject(Shap* object);
    // True when the item is one of this container's.
    bool FindImageItem(const SImageItem* item) const;
    // The first item whose name equals the name without regard to case; null when none.
    SImageItem* FindImageItemByName(std::string_view name) const;
    // The item of a picture file: an item of that name (compared without
    // case), else a new item loaded from the file by its extension (see
    // picture_file_loader.h), appended when add is true. Null when the file
    // cannot be loaded, and for a new item when add is false (the container
    // keeps only items it owns). The item keeps the path in its own case.
    SImageItem* GetImageItem(const std::string& path, bool add);
    // Releases and destroys every object and item; the file lists stay.
    void RemoveAll();
    // Destroys the items no object uses, and sets every item's use count.
    void PurgeUnusedImages();

    // Reads or writes the objects part of a project file (also used by the
    // group library). version is the file version being read (writing always
    // writes every field).
    //
    // Writing: the object count without generated sounds, each object's kind
    // byte and record (front first), then, after PurgeUnusedImages, the item
    // count and the items. No file is deleted here: the document calls
    // SaveSucceeded once the whole file is safely in place.
    //
    // Reading: appends the objects in file order (the first becomes the front
    // of those read) and the items, then relinks the objects to the items by
    // name. An entry whose kind code no kind registered is its code alone:
    // it makes nothing and the count advances. Throws ArchiveException on a
    // short or damaged record; the objects read before stay.
    bool Serialize(Archive& ar, int version);

    // Called by the document after a save into `savedFolder` succeeded:
    // deletes the obsolete files inside that folder that no object names and
    // forgets the rest (a save into another folder leaves the old folder's
    // files to the project still there); newFiles now belong to the saved
    // project and are forgotten.
    void SaveSucceeded(const std::filesystem::path& savedFolder);
    // Deletes every obsolete file that no object names (failures ignored) and
    // empties the list.
    void DeleteObsoleteFiles();
    // Deletes every file in newFiles that no object names (failures ignored)
    // and empties the list; for discarding a project's changes, whose steps
    // go with it.
    void DeleteNewFiles();

    // Appends clones of the other's objects and items and relinks.
    void CopyFrom(const ShapList& other);

    // Removes the time range [a + c, b + c] (a, b relative to the movie, c the
    // document's start time) from every object: objects inside it go, later
    // ones move earlier, overlapping ones are shortened; a sound's file in
    // `folder` is rewritten without the range into a new file. False when a
    // sound's file could be read but its new file not written (that sound
    // keeps its old file; the other objects are cut all the same).
    bool CutTimeRange(const std::filesystem::path& folder, uint32_t a, uint32_t b, uint32_t c);

    // Moves one side of a split of `source` at time T into this (empty)
    // container: side != 0 the part before T, side == 0 the part from T on.
    // Objects spanning T are cut in two, sounds by splitting their files in
    // `folder`. The source's items are cloned here. False when a sound's file
    // could be read but its two parts not written (that sound then stays
    // whole in the source; everything else is split all the same).
    bool SplitAt(const std::filesystem::path& folder, ShapList& source, uint32_t T, int side);

    // Joins the first two streaming sounds into one file in `folder`, the
    // later one starting offsetMs after the earlier one's start; the earlier
    // sound takes the new file and the later one goes. Only when the new file
    // was written and reads back as a sound; otherwise both stay (the later
    // one without its streaming flag).
    void MergeStreamingSounds(const std::filesystem::path& folder, int32_t offsetMs);

    // Moves other's objects to the back of this container and those of its
    // items whose names this container lacks here (the rest are destroyed),
    // then links every object to this container's items by name. Throws
    // std::bad_alloc before it changes either container, or not at all.
    void AppendFrom(ShapList& other);

    // The plain names of the files the objects use.
    std::vector<std::string> NamedFiles() const;
    // Makes every object that uses the file `from` use `to` (plain names).
    void RenameNamedFile(const std::string& from, const std::string& to);

    std::list<std::unique_ptr<Shap>> objects;
    std::vector<std::unique_ptr<SImageItem>> images;
    std::vector<std::filesystem::path> obsoleteFiles;
    std::vector<std::filesystem::path> newFiles;
    // Plain names of files the document's undo and redo steps name: no
    // clean-up deletes them while a step may bring their objects back.
    std::vector<std::string> heldFiles;

private:
    void Relink();
    // An object names the file, or (with countHeld) an undo or redo step.
    bool IsNamed(const std::filesystem::path& path, bool countHeld = true) const;
    // stem + suffix + extension in the folder, or with a number after the
    // suffix when that file exists or an object names it.
    std::string FreeSiblingName(const std::filesystem::path& folder, const std::string& stem,
        const std::string& suffix, const std::string& ext) const;
};

// Duration of a WAVE file: trunc(samples / (channels × rate) × 1000) ms,
// samples counting every channel's, read from the chunks alone (any sample
// form that WaveReader reads); 1000 when the file cannot be read or its
// samples are in a form that is not read.
int32_t WaveFileDurationMs(const std::filesystem::path& path);

} // namespace kv
