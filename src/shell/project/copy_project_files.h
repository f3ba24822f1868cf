// Copying a project's own files (its sound files) into another folder, as
// saving a project under a new name and folder needs. Any thread; touches
// the file system.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kv {

struct ProjectFilesCopy {
    // The names that could not be copied (missing ones excepted).
    std::vector<std::string> failed;
    // The files made in the new folder.
    std::vector<std::filesystem::path> made;
    // (name, the name of its copy) where the new folder held another file of
    // that name: the project is to use the copy's name there.
    std::vector<std::pair<std::string, std::string>> renamed;
};

// Copies each named file from `from` into `to`, never over a file there.
// Only plain file names are taken (a name with a folder part or ".." is
// skipped); a file missing in `from` is skipped. A file of that name already
// in `to` is used as it is when it holds the same bytes; else the copy takes
// the first free name "<stem>_<n><ext>" that is neither a file of `to` nor
// one of the names.
ProjectFilesCopy CopyProjectFiles(const std::filesystem::path& from, const std::filesystem::path& to,
    const std::vector<std::string>& names);

} // namespace kv
