// File names that a project names inside its own folder (sound files). A name
// read from a project file is outside input: only a plain file name is
// accepted, so that no edit can write, and no later save can delete, a file
// outside the project folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kv {

// True for a non-empty name without a folder part: no "/" or "\", no NUL,
// not "." or "..", no drive letter.
bool IsPlainFileName(std::string_view name);

// folder / name when the name is plain; none otherwise.
std::optional<std::filesystem::path> ProjectFilePath(
    const std::filesystem::path& folder, std::string_view name);

} // namespace kv
