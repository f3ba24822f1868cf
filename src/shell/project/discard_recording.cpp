/*
 * Deletes what a new recording created and reports what went and what stayed. A first pass brings
 * each listed path to a normal form, keeps those outside the project folder, deletes files and
 * only collects folders. A second pass removes the collected folders, which can be empty only once
 * their files are gone.
 */
#include "shell/project/discard_recording.h"

#include "core/util/msglog.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace {

std::filesystem::path Normal(const std::filesystem::path& p)
{
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(p, ec);
    // Only the text of the path is normalized; links are not resolved, so a link is later judged
    // and deleted as itself.
    return (ec ? p : full).lexically_normal();
}

// Whether p is folder itself or lies below it.
bool IsWithin(const std::filesystem::path& p, const std::filesystem::path& folder)
{
    // For folder /p/song, /p/song/a.wav gives "a.wav" and the folder itself ".", while /p/x/a.wav
    // gives "../x/a.wav" and is outside.
    const std::filesystem::path relative = p.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

DiscardResult DiscardNewRecording(
    const std::filesystem::path& projectFolder, const std::vector<std::string>& createdFiles)
{
    DiscardResult result;
    const std::filesystem::path folder = Normal(projectFolder);
    std::vector<std::filesystem::path> folders;
    for (const std::string& entry : createdFiles) {
        if (entry.empty())
            continue;
        std::filesystem::path p = Normal(entry);
        // A path ending in a slash has an empty file name; parent_path drops the slash, so both
        // spellings compare equal.
        if (!p.has_filename())
            p = p.parent_path();
        if (!IsWithin(p, folder)) {
            msglog_add("discarding a recording: %s is not in its folder; kept\n", p.string().c_str());
            result.kept.push_back(p);
            continue;
        }
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::symlink_status(p, ec);
        // An entry that is already gone appears in neither list.
        if (ec || !std::filesystem::exists(status))
            continue;
        if (std::filesystem::is_directory(status)) {
            // A folder listed twice would be removed once and then wrongly reported as kept.
            if (std::find(folders.begin(), folders.end(), p) == folders.end())
                folders.push_back(p);
            continue;
        }
        if (p == folder || !std::filesystem::remove(p, ec) || ec)
            result.kept.push_back(p);
        else
            result.removed.push_back(p);
    }
    // Deepest first, so that a folder inside another goes before it.
    std::sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
        // Depth is the number of path elements: /p/song/sub has one more than /p/song and goes
        // first.
        return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
    });
    for (const std::filesystem::path& p : folders) {
        std::error_code ec;
        if (std::filesystem::is_empty(p, ec) && !ec && std::filesystem::remove(p, ec) && !ec)
            result.removed.push_back(p);
        else
            result.kept.push_back(p);
    }
    return result;
}

} // namespace kv
