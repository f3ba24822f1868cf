// Putting a whole folder in place at once: a folder made complete under a
// temporary name beside its target takes the target's place in one step, so
// that a reader sees either the old folder or the new one, never a mix or
// none (on file systems that cannot swap two folders in one step, the old one
// is moved aside first, leaving the name empty for that moment).
//
// Any thread; no shared state. Several processes may put folders in place
// under the same name: the last one wins and every old folder is removed.
#pragma once

#include "platform/file_result.h"

#include <filesystem>
#include <string>

namespace kv {

// Makes a new, empty hidden folder beside target to build the new content
// in: "." + target's name + ".tmp-" + this process's id + "-" + six random
// characters. Empty on failure.
std::filesystem::path MakeStagingFolder(const std::filesystem::path& target);

// The longest name MakeStagingFolder can give a folder staged for target, so
// that a caller can tell beforehand whether it fits its folder.
std::filesystem::path LongestStagingFolder(const std::filesystem::path& target);

// Removes the staging folders of target (named as above) whose process is
// gone, as a killed export leaves them. Others and failures are left alone.
void RemoveStaleStagingFolders(const std::filesystem::path& target);

// Moves the folder staged to target, replacing a folder there (whose content
// is then removed). Fails, leaving target as it was and staged in place, when
// target is something other than a folder or the rename fails.
FileResult ReplaceFolder(const std::filesystem::path& staged, const std::filesystem::path& target);

} // namespace kv
