/*
 * Joins a name to a folder only after checking that it holds no folder part.
 */
#include "objects/project_file_name.h"

namespace kv {

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The length of 4 keeps the NUL in the set; without it the text would end there and lose the
    // colon.
    if (name.find_first_of(std::string_view("/\\\0:", 4)) != std::string_view::npos)
        return false;
    return true;
}

std::optional<std::filesystem::path> ProjectFilePath(
    const std::filesystem::path& folder, std::string_view name)
{
    if (!IsPlainFileName(name))
        return std::nullopt;
    return folder / std::filesystem::path(std::string(name));
}

} // namespace kv
