#include "platform/folder_swap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <system_error>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string stagingPrefix(const fs::path& target)
{
    std::string prefix = ".";
    prefix += target.filename().string();
    prefix += ".tmp-";
    return prefix;
}

std::string randomSuffix()
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string s;
    for (int i = 0; i < 6; ++i)
        s.push_back(digits[device() % (sizeof digits - 1)]);
    return s;
}

FileResult failure(const char* what, const fs::path& path, int error)
{
    return FileResult::failure(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

} // namespace

fs::path MakeStagingFolder(const fs::path& target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path staged
            = folder / (stagingPrefix(target) + std::to_string(::getpid()) + "-" + randomSuffix());
        std::error_code ec;
        if (fs::create_directory(staged, ec))
            return staged;
        if (ec && ec != std::errc::file_exists)
            return {};
    }
    return {};
}

fs::path LongestStagingFolder(const fs::path& target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Process ids go up to 2^22 (7 digits), whatever pid_max is set to.
    return folder / (stagingPrefix(target) + std::string(7, '9') + "-" + std::string(6, 'x'));
}

void RemoveStaleStagingFolders(const fs::path& target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = stagingPrefix(target);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash)
            continue;
        const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
        if (pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::error_code removeError;
        fs::remove_all(entry.path(), removeError);
    }
}

FileResult ReplaceFolder(const fs::path& staged, const fs::path& target)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::exists(status) && !fs::is_directory(status))
        return FileResult::failure(
            "The folder " + target.string() + " cannot be made: a file is in the way.");
    if (!fs::exists(status) && ::rename(staged.c_str(), target.c_str()) == 0)
        return FileResult::success();
    // A folder is there (or came meanwhile): swap the two, then remove the old.
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        fs::remove_all(staged, ec);
        return FileResult::success();
    }
    if (errno != EINVAL && errno != ENOSYS)
        return failure("Cannot put in place", target, errno);
    // No swap on this file system: the old folder moves aside first.
    const fs::path aside = MakeStagingFolder(target);
    if (aside.empty() || ::rename(target.c_str(), aside.c_str()) != 0) {
        const int error = errno;
        if (!aside.empty())
            fs::remove(aside, ec);
        return failure("Cannot replace", target, error);
    }
    if (::rename(staged.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::rename(aside.c_str(), target.c_str());
        return failure("Cannot put in place", target, error);
    }
    fs::remove_all(aside, ec);
    return FileResult::success();
}

} // namespace kv
