/*
 * Copies a project's named files into another folder and records what became of them. Each name
 * passes the checks for duplicates, plain form and presence before a target is chosen. A target
 * taken by different bytes is replaced by a name from FreeCopyName. One failure does not stop the
 * rest, so the caller has to look at failed, and apply renamed to the project.
 */
#include "shell/project/copy_project_files.h"

#include "core/util/free_name.h"
#include "core/util/msglog.h"
#include "shell/long_ops/sound_files.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace {

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The first "<stem>_<n><ext>" in folder that is no file there and none of
// the names; empty when none is free.
std::filesystem::path FreeCopyName(
    const std::filesystem::path& folder, const std::string& name, const std::vector<std::string>& names)
{
    const std::filesystem::path plain(name);
    const std::string free = FirstFreeName(
        plain.stem().string(), plain.extension().string(), 1, 100000, [&](const std::string& candidate) {
            std::error_code ec;
            // Names still to be copied are avoided too: if "a.wav" became "a_1.wav" while the
            // project also names "a_1.wav", that file would find its place taken.
            return std::find(names.begin(), names.end(), candidate) == names.end()
                && !std::filesystem::exists(std::filesystem::symlink_status(folder / candidate, ec));
        });
    return free.empty() ? std::filesystem::path() : folder / free;
}

} // namespace

ProjectFilesCopy CopyProjectFiles(
    const std::filesystem::path& from, const std::filesystem::path& to, const std::vector<std::string>& names)
{
    ProjectFilesCopy result;
    std::error_code ec;
    // Within one folder each file is already in place, so the result stays empty.
    if (std::filesystem::equivalent(from, to, ec))
        return result;
    for (auto it = names.begin(); it != names.end(); ++it) {
        const std::string& name = *it;
        // A file several objects use is copied once.
        if (std::find(names.begin(), it, name) != it)
            continue;
        if (!IsPlainName(name)) {
            msglog_add("copying project files: %s is not a plain file name; skipped\n", name.c_str());
            continue;
        }
        const std::filesystem::path source = from / name;
        if (!std::filesystem::is_regular_file(source, ec))
            continue;
        std::filesystem::path target = to / name;
        // The link itself is examined, so a link whose target is gone also counts as taken.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
            if (SameFileContents(source, target))
                continue;
            target = FreeCopyName(to, name, names);
            if (target.empty()) {
                result.failed.push_back(name);
                continue;
            }
        }
        // With no copy option set, an existing target is an error, so a file that appears after
        // the test above is not overwritten.
        if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, ec) || ec) {
            result.failed.push_back(name);
            continue;
        }
        result.made.push_back(target);
        // The names differ only when FreeCopyName chose the target.
        if (target.filename() != name) {
            msglog_add("copying project files: %s holds another file of that name; copied as %s\n",
                to.string().c_str(), target.filename().string().c_str());
            result.renamed.emplace_back(name, target.filename().string());
        }
    }
    return result;
}

} // namespace kv
