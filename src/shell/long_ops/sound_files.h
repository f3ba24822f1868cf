// The sound files of a project when a long operation moves movie parts
// between project folders: a split saves its cut part in a new folder, a
// merge brings the inserted project's sounds into the current folder.
//
// Nothing here overwrites a file, and a source file is deleted only after its
// copy was written and read back equal, and only when no project still names
// it. Any thread; touches only the file system and the documents given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv {

class glimpser;

// The plain names of the sound files the document's sound objects name, each
// once, in object order.
std::vector<std::string> SoundFileNames(const glimpser& document);

// Copies source to target (a file that does not exist yet) through a
// temporary file beside target, which is compared with source byte for byte
// before it takes target's name. False with the reason in error, and nothing
// left at target, when any step fails.
bool CopyFileVerified(
    const std::filesystem::path& source, const std::filesystem::path& target, std::string& error);

// True when both regular files hold the same bytes.
bool SameFileContents(const std::filesystem::path& a, const std::filesystem::path& b);

// Copies every sound file of the document from sourceFolder into the
// document's own folder (CopyFileVerified). A file already there with the
// same bytes counts as copied; one with other bytes is never overwritten and
// is a failure, as is a missing source. When move is set and every copy
// succeeded, the sources that are not in keep (the names another project
// still needs) are then deleted. Returns the names that failed; empty on
// success.
std::vector<std::string> CopySoundFiles(const glimpser& document, const std::filesystem::path& sourceFolder,
    bool move, const std::vector<std::string>& keep = {});

// Brings the sound files of `inserted` (read from its own folder) into
// targetFolder before the merge. A name already taken in targetFolder by
// other bytes, or named in taken, gets a free name "<stem>_<n><ext>", and the
// sound objects of `inserted` are renamed to it; a file of the same bytes is
// shared. On failure every file copied so far is removed, the objects keep
// their names, and error says why. created receives the files this call
// wrote (to be removed if the merge fails later).
bool ImportSoundFiles(glimpser& inserted, const std::filesystem::path& targetFolder,
    const std::vector<std::string>& taken, std::vector<std::filesystem::path>& created, std::string& error);

// The wave file a dub records into: "<name>.wav", else the first free of
// "<name>1.wav", "<name>2.wav", ... in folder. Empty when none of the first
// 10000 is free.
std::string DubFileName(const std::filesystem::path& folder, const std::string& name);

// Whether anything is at path: a file, a folder or a link, even one whose
// target is gone. A path that cannot be examined counts as free.
bool AnythingAt(const std::filesystem::path& path);

} // namespace kv
