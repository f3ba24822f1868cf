// Copying a project's own files (its sound files) into another folder, as
// saving a project under a new name and folder needs. Any thread; touches
// the file system.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv {

// Copies each named file from `from` into `to`. Only plain file names are
// taken (a name with a folder part or ".." is skipped); a file missing in
// `from` is skipped; a file of that name already in `to` stays as it is.
// Returns the names that could not be copied (missing ones excepted);
// copied, when given, receives the files made in `to`.
std::vector<std::string> CopyProjectFiles(const std::filesystem::path& from, const std::filesystem::path& to,
    const std::vector<std::string>& names, std::vector<std::filesystem::path>* copied = nullptr);

} // namespace kv
