// The new-project wizard's first page as plain functions: the project folder
// made of the root folder and the name, and the check of that folder before
// the wizard goes on.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

// The name alone under an empty root; root + name when the root ends with a
// path separator; else root + separator + name. The name is taken as typed.
std::string ProjectFolderOf(const std::string& rootFolder, const std::string& name);

// A project name that names one folder inside the root: not empty and
// without a folder part ("/"), "." or "..". The text for the user when it is
// not, else empty.
std::string ProjectNameProblem(const std::string& name);

// What creating the project folder for a test found.
enum class FolderCheck {
    Free, // it could be made, with any missing folder above it (all removed again)
    Exists, // something of that name exists: ask before using it
    Failed, // it could not be made for another reason: see `why`
};
FolderCheck CheckProjectFolder(const std::filesystem::path& folder, std::string* why);

} // namespace kv
