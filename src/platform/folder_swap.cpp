#include "platform/folder_swap.h"

#include "platform/shown_name.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMark = ".tmp-";

std::string stagingPrefix(const std::string& targetName)
{
    return "." + targetName + kMark;
}

// The process that made a staging folder of that name (after its prefix:
// "<pid>-<6 characters>"); 0 when the rest is not of that form.
pid_t makerOf(const std::string& rest)
{
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() != dash + 7
        || rest.find_first_not_of("0123456789") != dash)
        return 0;
    return pid_t(std::strtol(rest.substr(0, dash).c_str(), nullptr, 10));
}

bool processGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

FileResult failure(const std::string& what, const fs::path& path, int error)
{
    return FileResult::failure(what + " " + ShownName(path.string()) + ": " + std::strerror(error));
}

} // namespace

std::string RandomFolderName(size_t length)
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string s;
    for (size_t i = 0; i < length; ++i)
        s.push_back(digits[device() % (sizeof digits - 1)]);
    return s;
}

std::string StagingFolderName(const std::string& targetName, bool longest)
{
    // Process ids go up to 2^22 (7 digits), whatever pid_max is set to.
    if (longest)
        return stagingPrefix(targetName) + std::string(7, '9') + "-" + std::string(6, 'x');
    return stagingPrefix(targetName) + std::to_string(::getpid()) + "-" + RandomFolderName(6);
}

bool IsLiveStagingFolder(const std::string& name)
{
    const size_t mark = name.rfind(kMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark < 1)
        return false;
    const pid_t maker = makerOf(name.substr(mark + std::strlen(kMark)));
    return maker > 0 && !processGone(maker);
}

void RemoveStaleStagingFolders(int parent, const std::string& targetName)
{
    const std::string prefix = stagingPrefix(targetName);
    for (const std::string& name : NamesIn(parent)) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const pid_t maker = makerOf(name.substr(prefix.size()));
        if (maker > 0 && maker != ::getpid() && processGone(maker))
            RemoveTreeAt(parent, name.c_str());
    }
}

StagedFolder::StagedFolder(int parent, std::string targetName, fs::path shownTarget)
    : m_parent(parent)
    , m_target(std::move(targetName))
    , m_shown(std::move(shownTarget))
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_name = StagingFolderName(m_target);
        // Made and opened by its name once: from here on it is reached only
        // through its descriptor. Made without a name of someone else's
        // there, so that what is opened is what was made.
        if (::mkdirat(m_parent, m_name.c_str(), 0777) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        m_fd.reset(OpenOwnFolder(m_parent, m_name.c_str(), false));
        if (m_fd.get() >= 0)
            return;
        if (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) {
            // Taken away between the two steps.
            m_result = swapped();
            return;
        }
        break;
    }
    m_result = failure("Cannot make a folder beside", m_shown, errno ? errno : EEXIST);
}

StagedFolder::~StagedFolder()
{
    if (m_placed || m_fd.get() < 0)
        return;
    // What it wrote goes, wherever the folder was moved; the folder itself
    // only while its name still holds it.
    RemoveContentsOf(m_fd.get());
    if (IsSameFolder(m_parent, m_name.c_str(), m_fd.get()))
        ::unlinkat(m_parent, m_name.c_str(), AT_REMOVEDIR);
}

FileResult StagedFolder::WriteFile(const std::string& name, std::span<const uint8_t> bytes) const
{
    if (!m_result)
        return m_result;
    const fs::path shown = m_shown / name;
    UniqueFd fd(
        ::openat(m_fd.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        return failure("Cannot write", shown, errno);
    if (!WriteAll(fd.get(), bytes.data(), bytes.size()) || (::fsync(fd.get()) != 0 && errno != EINVAL)
        || !fd.close()) {
        const int error = errno;
        ::unlinkat(m_fd.get(), name.c_str(), 0);
        return failure("Cannot write", shown, error);
    }
    return FileResult::success();
}

FileResult StagedFolder::swapped() const
{
    return FileResult::failure("The folder " + ShownName((m_shown.parent_path() / m_name).string())
        + " was replaced by something else while the export wrote into it, so nothing was put in place as "
        + ShownName(m_shown.string()) + ".");
}

FileResult StagedFolder::PutInPlace()
{
    if (!m_result)
        return m_result;
    ::fsync(m_fd.get());
    if (!IsSameFolder(m_parent, m_name.c_str(), m_fd.get()))
        return swapped();
    const char* staged = m_name.c_str();
    const char* target = m_target.c_str();
    bool exchanged = false;
    if (::renameat2(m_parent, staged, m_parent, target, RENAME_NOREPLACE) != 0) {
        struct stat st { };
        const bool noReplaceless = errno == EINVAL || errno == ENOSYS;
        if (errno != EEXIST && !noReplaceless)
            return failure("Cannot put in place", m_shown, errno);
        if (::fstatat(m_parent, target, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || ::renameat(m_parent, staged, m_parent, target) != 0)
                return failure("Cannot put in place", m_shown, errno);
        } else if (!S_ISDIR(st.st_mode)) {
            return FileResult::failure(
                "The folder " + ShownName(m_shown.string()) + " cannot be made: a file is in the way.");
        } else if (::renameat2(m_parent, staged, m_parent, target, RENAME_EXCHANGE) == 0) {
            exchanged = true;
        } else if (errno != EINVAL && errno != ENOSYS) {
            return failure("Cannot put in place", m_shown, errno);
        } else {
            // No swap on this file system: the old folder moves aside first.
            const std::string aside = StagingFolderName(m_target);
            if (::renameat(m_parent, target, m_parent, aside.c_str()) != 0)
                return failure("Cannot replace", m_shown, errno);
            if (::renameat(m_parent, staged, m_parent, target) != 0) {
                const int error = errno;
                ::renameat(m_parent, aside.c_str(), m_parent, target);
                return failure("Cannot put in place", m_shown, error);
            }
            RemoveTreeAt(m_parent, aside.c_str());
        }
    }
    if (!IsSameFolder(m_parent, target, m_fd.get())) {
        // Swapped in the moment between the check and the rename: what was
        // put at the target goes back where it came from.
        if (exchanged)
            ::renameat2(m_parent, staged, m_parent, target, RENAME_EXCHANGE);
        else
            ::renameat2(m_parent, target, m_parent, staged, RENAME_NOREPLACE);
        return swapped();
    }
    m_placed = true;
    if (exchanged)
        RemoveTreeAt(m_parent, staged); // the old folder, now under the staging name
    ::fsync(m_parent);
    return FileResult::success();
}

} // namespace kv
