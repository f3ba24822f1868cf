// Putting a whole folder in place at once: a folder made complete under a
// temporary name beside its target takes the target's place in one step, so
// that a reader sees either the old folder or the new one, never a mix or
// none (on file systems that cannot swap two folders in one step, the old one
// is moved aside first, leaving the name empty for that moment).
//
// The temporary folder is reached only through its own descriptor, from the
// moment it is made: when someone renames it away and puts a link or another
// folder at its name, nothing is written through that, and the folder is not
// put in place (the caller is told). Its parent is reached through the
// descriptor the caller opened it with.
//
// Any thread; no shared state. Several processes may put folders in place
// under the same name: the last one wins and every old folder is removed.
#pragma once

#include "platform/file_result.h"
#include "platform/folder_handle.h"

#include <filesystem>
#include <span>
#include <string>

namespace kv {

// A new, empty hidden folder beside its target, in the folder open as
// `parent`: "." + target's name + ".tmp-" + this process's id + "-" + six
// random characters. The caller keeps `parent` open while this lives.
class StagedFolder {
public:
    // `shownTarget` is the target's path as the user knows it, for messages.
    StagedFolder(int parent, std::string targetName, std::filesystem::path shownTarget);
    // Not put in place: removes what it wrote, and the folder when its name
    // still holds it.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Whether the folder was made; why not.
    const FileResult& result() const { return m_result; }
    int fd() const { return m_fd.get(); }

    // Writes a new file of that name into the folder. Several threads may
    // write files of different names at once.
    FileResult WriteFile(const std::string& name, std::span<const uint8_t> bytes) const;

    // Puts the folder in place of its target, replacing a folder there (whose
    // content is then removed). Fails, leaving the target as it was, when the
    // folder's name no longer holds this folder, when the target is something
    // other than a folder, or when the rename fails.
    FileResult PutInPlace();

private:
    FileResult swapped() const;

    int m_parent;
    std::string m_target;
    std::string m_name;
    std::filesystem::path m_shown;
    UniqueFd m_fd;
    FileResult m_result;
    bool m_placed = false;
};

// The name StagedFolder gives a folder staged for a target of that name;
// `longest` gives the longest one it can, so that a caller can tell
// beforehand whether it fits its folder.
std::string StagingFolderName(const std::string& targetName, bool longest = false);

// A name of `length` random letters and digits, for a new folder.
std::string RandomFolderName(size_t length);

// True when name in a folder is one that a StagedFolder of a live process
// (another one's or this one's) has made for any target.
bool IsLiveStagingFolder(const std::string& name);

// Removes the staging folders of target (named as above) in the folder open
// as parent whose process is gone, as a killed export leaves them. Others and
// failures are left alone.
void RemoveStaleStagingFolders(int parent, const std::string& targetName);

} // namespace kv
