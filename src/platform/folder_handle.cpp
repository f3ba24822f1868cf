#include "platform/folder_handle.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

bool UniqueFd::close()
{
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int OpenOwnFolder(int at, const char* name, bool make, unsigned mode)
{
    if (make && ::mkdirat(at, name, mode_t(mode)) != 0 && errno != EEXIST)
        return -1;
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

std::vector<std::string> NamesIn(int folder)
{
    std::vector<std::string> names;
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return names;
    }
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            return false;
        }
        data += put;
        size -= size_t(put);
    }
    return true;
}

bool IsSameFolder(int at, const char* name, int folder)
{
    struct stat there {
    }, own {};
    return ::fstatat(at, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode)
        && ::fstat(folder, &own) == 0 && there.st_dev == own.st_dev && there.st_ino == own.st_ino;
}

bool RemoveContentsOf(int folder)
{
    bool all = true;
    for (const std::string& name : NamesIn(folder))
        all = RemoveTreeAt(folder, name.c_str()) && all;
    return all;
}

bool RemoveTreeAt(int at, const char* name)
{
    if (::unlinkat(at, name, 0) == 0 || errno == ENOENT)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const UniqueFd folder(OpenOwnFolder(at, name, false));
    if (folder.get() < 0)
        return false;
    RemoveContentsOf(folder.get());
    return ::unlinkat(at, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

namespace {

void tallyInto(int folder, FolderTally& tally, int depth)
{
    for (const std::string& name : NamesIn(folder)) {
        struct stat st { };
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            ++tally.files;
            tally.bytes += uint64_t(st.st_size);
            continue;
        }
        ++tally.folders;
        if (depth < 64)
            if (const UniqueFd below(OpenOwnFolder(folder, name.c_str(), false)); below.get() >= 0)
                tallyInto(below.get(), tally, depth + 1);
    }
}

} // namespace

bool TallyFolder(const std::filesystem::path& path, FolderTally& tally)
{
    const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (folder.get() < 0)
        return false;
    FolderTally counted;
    tallyInto(folder.get(), counted, 0);
    tally = counted;
    return true;
}

} // namespace kv
