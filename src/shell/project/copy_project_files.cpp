#include "shell/project/copy_project_files.h"

#include "core/util/msglog.h"

#include <system_error>

namespace kv {

namespace {

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

std::vector<std::string> CopyProjectFiles(const std::filesystem::path& from, const std::filesystem::path& to,
    const std::vector<std::string>& names, std::vector<std::filesystem::path>* copied)
{
    std::vector<std::string> failed;
    std::error_code ec;
    if (std::filesystem::equivalent(from, to, ec))
        return failed;
    for (const std::string& name : names) {
        if (!IsPlainName(name)) {
            msglog_add("copying project files: %s is not a plain file name; skipped\n", name.c_str());
            continue;
        }
        const std::filesystem::path source = from / name;
        const std::filesystem::path target = to / name;
        if (!std::filesystem::is_regular_file(source, ec))
            continue;
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) {
            msglog_add("copying project files: %s exists already; kept\n", target.string().c_str());
            continue;
        }
        if (!std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, ec) || ec)
            failed.push_back(name);
        else if (copied)
            copied->push_back(target);
    }
    return failed;
}

} // namespace kv
