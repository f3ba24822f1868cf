#include "platform/atomic_file.h"

#include "platform/folder_swap.h"
#include "platform/shown_name.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

std::string describe(const char* what, const std::filesystem::path& path, int error)
{
    return std::string(what) + " " + ShownName(path.string()) + ": " + std::strerror(error);
}

// The process's file-creation mask, read without changing it (umask() would
// change it for every thread for a moment).
mode_t currentUmask()
{
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned mask = 0;
            if (std::sscanf(line, "Umask: %o", &mask) == 1) {
                std::fclose(f);
                return mode_t(mask);
            }
        }
        std::fclose(f);
    }
    return 022;
}

std::filesystem::path folderOf(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Temporary files of a target are named "." + file name + ".save-" + the
// writer's pid + "-" + six random characters, in the target's folder. The
// longest pid and the rest take 24 bytes: a longer file name is shortened (at
// a character's start) so that the name stays within the file system's limit.
constexpr size_t kMaxPidDigits = 9;
constexpr std::string_view kTemporaryMark = ".save-";
constexpr size_t kTemporaryTail = kTemporaryMark.size() + kMaxPidDigits + 1 + 6;

std::string temporaryPrefix(const std::filesystem::path& target)
{
    std::string name = target.filename().string();
    if (const size_t room = NAME_MAX - 1 - kTemporaryTail; name.size() > room) {
        size_t cut = room;
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return "." + name + std::string(kTemporaryMark);
}

// The pid written in digits, or 0 when they are none or not all digits.
pid_t pidOf(std::string_view digits)
{
    if (digits.empty() || digits.size() > kMaxPidDigits)
        return 0;
    pid_t pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// The pid in a temporary file's name after the prefix, or 0 when the rest is
// not "<pid>-XXXXXX".
pid_t writerOf(std::string_view rest)
{
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > kMaxPidDigits || rest.size() != dash + 7)
        return 0;
    for (char c : rest.substr(dash + 1))
        if (!std::isalnum(uint8_t(c)))
            return 0;
    return pidOf(rest.substr(0, dash));
}

// An earlier version's AVI export wrote its unfinished movie, unlocked, as
// "." + the movie's name + ".part-" + its pid. The pid in such a name, or 0.
constexpr std::string_view kOldMovieMark = ".part-";

pid_t oldMovieWriterOf(std::string_view name)
{
    const size_t mark = name.rfind(kOldMovieMark);
    if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2)
        return 0;
    const std::string_view digits = name.substr(mark + kOldMovieMark.size());
    return digits.size() <= kMaxPidDigits ? pidOf(digits) : 0;
}

// Whether an old export's file holds what that export wrote: the start of
// an AVI file, or nothing yet (killed before its first bytes reached the
// disk) when the movie's name ends in ".avi". A file of the user's that is
// only named alike holds something else.
bool holdsAnUnfinishedMovie(int fd, const struct stat& st, std::string_view name)
{
    if (st.st_size == 0) {
        const std::string_view movie = name.substr(0, name.rfind(kOldMovieMark));
        return movie.size() > 4 && ::strncasecmp(movie.data() + movie.size() - 4, ".avi", 4) == 0;
    }
    char start[12];
    return ::pread(fd, start, sizeof start, 0) == ssize_t(sizeof start) && std::memcmp(start, "RIFF", 4) == 0
        && std::memcmp(start + 8, "AVI ", 4) == 0;
}

bool processAlive(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the file when no live writer holds it: its writer's process is gone
// and nobody holds its lock (a writer on another machine sharing the folder);
// with a check of its content, only when that holds too.
using ContentCheck = bool (*)(int fd, const struct stat& st, std::string_view name);

void removeIfStale(const std::filesystem::path& path, pid_t writer, ContentCheck check = nullptr)
{
    if (processAlive(writer))
        return;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
        && (!check || check(fd, st, path.filename().string())))
        ::unlink(path.c_str());
    ::close(fd);
}

} // namespace

void RemoveStaleTemporaries(const std::filesystem::path& target)
{
    const std::string prefix = temporaryPrefix(target);
    std::error_code error;
    std::filesystem::directory_iterator it(folderOf(target), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > prefix.size() && name.starts_with(prefix))
            if (pid_t writer = writerOf(std::string_view(name).substr(prefix.size())); writer > 0)
                removeIfStale(it->path(), writer);
    }
}

void RemoveStaleTemporariesIn(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : folder, error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        const size_t mark = name.rfind(kTemporaryMark);
        if (name.starts_with('.') && mark != std::string::npos && mark > 1)
            if (pid_t writer = writerOf(std::string_view(name).substr(mark + kTemporaryMark.size()));
                writer > 0)
                removeIfStale(it->path(), writer);
        if (pid_t writer = oldMovieWriterOf(name); writer > 0)
            removeIfStale(it->path(), writer, holdsAnUnfinishedMovie);
    }
}

int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& created)
{
    std::string path
        = (folderOf(target) / (temporaryPrefix(target) + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Held while the file is open: tells a cleaner on another machine
    // sharing the folder that the file is being written.
    ::flock(fd, LOCK_EX | LOCK_NB);
    created = path;
    return fd;
}

namespace {

std::function<void(AtomicFileStep, const std::filesystem::path&)>& testHook()
{
    static std::function<void(AtomicFileStep, const std::filesystem::path&)> hook;
    return hook;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void SetAtomicFileTestHook(std::function<void(AtomicFileStep, const std::filesystem::path&)> hook)
{
    testHook() = std::move(hook);
}

AtomicFile::AtomicFile(std::filesystem::path target)
    : m_target(std::move(target))
    , m_name(m_target.filename().string())
{
    RemoveStaleTemporaries(m_target);
    const std::filesystem::path folder = folderOf(m_target);
    // A folder that may be written but not read is reached by path alone
    // (and is then not synced).
    m_folder.reset(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (m_folder.get() < 0 && errno == EACCES)
        m_folder.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (m_folder.get() < 0) {
        fail("Cannot create a file in", folder, errno);
        return;
    }
    if (m_name.empty() || m_name == "." || m_name == "..") {
        fail("Cannot write", m_target, EISDIR);
        return;
    }
    // A name of our own, made afresh: never a file that was there, nor
    // through a link planted at it.
    const std::string prefix = temporaryPrefix(m_target) + std::to_string(::getpid()) + "-";
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && m_fd.get() < 0 && error == EEXIST; ++attempt) {
        m_tempName = prefix + RandomFolderName(6);
        m_fd.reset(::openat(
            m_folder.get(), m_tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        error = errno;
    }
    if (m_fd.get() < 0 || ::fstat(m_fd.get(), &m_written) != 0) {
        if (m_fd.get() >= 0)
            ::unlinkat(m_folder.get(), m_tempName.c_str(), 0);
        m_fd.reset();
        m_tempName.clear();
        fail("Cannot create a file in", folder, error);
        return;
    }
    // Held while the file is open: tells a cleaner on another machine
    // sharing the folder that the file is being written.
    ::flock(m_fd.get(), LOCK_EX | LOCK_NB);
    // The stream has a descriptor of its own, so that closing it leaves
    // m_fd holding the file: what commit() finds at a name is ours only when
    // it is this very file.
    const int streamFd = ::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0);
    if (streamFd < 0 || !(m_stream = ::fdopen(streamFd, "wb"))) {
        const int e = errno;
        if (streamFd >= 0)
            ::close(streamFd);
        fail("Cannot write", m_target, e);
        discard();
    }
}

AtomicFile::~AtomicFile()
{
    discard();
}

void AtomicFile::fail(const char* what, const std::filesystem::path& path, int error)
{
    if (m_result.ok)
        m_result = FileResult::failure(describe(what, path, error));
}

bool AtomicFile::holdsOurFile(const std::string& name) const
{
    struct stat st { };
    return ::fstatat(m_folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        && sameFile(st, m_written);
}

void AtomicFile::discard() noexcept
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    // Only our own file goes: whatever else came to have its name stays.
    if (!m_tempName.empty()) {
        if (holdsOurFile(m_tempName))
            ::unlinkat(m_folder.get(), m_tempName.c_str(), 0);
        m_tempName.clear();
    }
    m_fd.reset();
}

bool AtomicFile::write(std::span<const uint8_t> bytes)
{
    if (failed() || !m_stream)
        return false;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_stream) != bytes.size()) {
        fail("Cannot write", m_target, errno ? errno : EIO);
        return false;
    }
    return true;
}

FileResult AtomicFile::commit()
{
    if (!m_stream && m_result.ok)
        m_result = FileResult::failure("The file " + ShownName(m_target.string()) + " was already saved");
    if (failed()) {
        discard();
        return m_result;
    }
    // A replaced file keeps its permissions, unless others were asked for; a
    // new one, and one in place of a link or of anything but a file, gets a
    // new file's. Never a link target's, and never setuid or setgid: a
    // file's new content is not what was trusted to run as its owner. Only
    // asked-for ones must be set.
    struct stat st { };
    mode_t mode = 0;
    if (m_permissions)
        mode = mode_t(*m_permissions) & 07777;
    else if (::fstatat(m_folder.get(), m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 0777;
    else
        mode = 0666 & ~currentUmask();
    const int fd = ::fileno(m_stream);
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream))
        fail("Cannot write", m_target, errno ? errno : EIO);
    else if (::fchmod(fd, mode) != 0 && (m_permissions || errno != EPERM))
        fail("Cannot write", m_target, errno);
    else if (::fsync(fd) != 0 && errno != EINVAL)
        fail("Cannot write", m_target, errno);
    const int rc = std::fclose(m_stream);
    m_stream = nullptr;
    if (rc != 0)
        fail("Cannot write", m_target, errno);
    if (failed()) {
        discard();
        return m_result;
    }
    // In a folder that others may write to, the temporary name may have been
    // given to something else meanwhile (a link, say), which a rename by name
    // would put in the target's place. What is there is checked before the
    // rename, and what came to the target's name after it.
    const std::filesystem::path tempPath = folderOf(m_target) / m_tempName;
    if (auto& hook = testHook())
        hook(AtomicFileStep::Written, tempPath);
    if (!holdsOurFile(m_tempName)) {
        m_result = FileResult::failure("Cannot replace " + ShownName(m_target.string())
            + ": the file written for it was moved or replaced meanwhile");
        m_tempName.clear(); // not ours any more
        discard();
        return m_result;
    }
    if (auto& hook = testHook())
        hook(AtomicFileStep::Checked, tempPath);
    // The two names are exchanged where the file system can, so that the old
    // file can be put back when what came to the target's name is not ours.
    if (struct stat there {}; ::fstatat(m_folder.get(), m_name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISDIR(there.st_mode)) {
        fail("Cannot replace", m_target, EISDIR);
        discard();
        return m_result;
    }
    bool exchanged
        = ::renameat2(m_folder.get(), m_tempName.c_str(), m_folder.get(), m_name.c_str(), RENAME_EXCHANGE)
        == 0;
    if (!exchanged && errno != ENOENT && errno != EINVAL && errno != ENOSYS) {
        fail("Cannot replace", m_target, errno);
        discard();
        return m_result;
    }
    if (!exchanged && ::renameat(m_folder.get(), m_tempName.c_str(), m_folder.get(), m_name.c_str()) != 0) {
        fail("Cannot replace", m_target, errno);
        discard();
        return m_result;
    }
    if (!holdsOurFile(m_name)) {
        // Something else was put at the temporary name in the moment before
        // the rename and came to the target's name: the old file goes back,
        // or, when there was none to exchange with, the intruder is taken
        // away, so that the name is no link to, nor a copy of, someone
        // else's file.
        if (exchanged) {
            ::renameat2(m_folder.get(), m_tempName.c_str(), m_folder.get(), m_name.c_str(), RENAME_EXCHANGE);
        } else if (struct stat there {};
                   ::fstatat(m_folder.get(), m_name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
                   && !sameFile(there, m_written)) {
            ::unlinkat(m_folder.get(), m_name.c_str(), 0);
        }
        m_tempName.clear();
        m_result = FileResult::failure("Cannot replace " + ShownName(m_target.string())
            + ": the file written for it was moved or replaced meanwhile");
        discard();
        return m_result;
    }
    // The old file now has the temporary name, when the names were exchanged.
    if (exchanged)
        ::unlinkat(m_folder.get(), m_tempName.c_str(), 0);
    m_tempName.clear();
    syncFolder();
    discard();
    return m_result;
}

void AtomicFile::syncFolder()
{
    // The rename is durable only once the folder's entry is on the disk. A
    // folder that cannot be synced (file systems that do not support it) is
    // left to the system.
    if (::fsync(m_folder.get()) != 0 && errno != EINVAL && errno != EROFS && errno != EBADF)
        fail("Cannot write", folderOf(m_target), errno);
}

int OpenRegularFile(const std::filesystem::path& path, int flags)
{
    return OpenRegularFileAt(AT_FDCWD, path.c_str(), flags);
}

int OpenRegularFileAt(int folder, const char* name, int flags)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never
    // come; the check that follows would come too late.
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
    if (fd < 0)
        return -1;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = e;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

FileResult ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, uint64_t maxBytes)
{
    bytes.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return FileResult::failure(describe(errno == EINVAL ? "Cannot read" : "Cannot open", path, errno));
    struct stat st { };
    if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) > maxBytes) {
        const int e = uint64_t(st.st_size) > maxBytes ? EFBIG : errno;
        ::close(fd);
        return FileResult::failure(describe("Cannot read", path, e));
    }
    try {
        bytes.resize(size_t(st.st_size));
    } catch (const std::exception&) {
        // Larger than the memory there is (a huge sparse file, say).
        ::close(fd);
        bytes = {};
        return FileResult::failure(describe("Cannot read", path, ENOMEM));
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int e = n < 0 ? errno : EIO;
            ::close(fd);
            bytes.clear();
            return FileResult::failure(describe("Cannot read", path, e));
        }
        done += size_t(n);
    }
    ::close(fd);
    return FileResult::success();
}

FileResult WriteFileAtomically(
    const std::filesystem::path& path, std::initializer_list<std::span<const uint8_t>> pieces)
{
    AtomicFile file(path);
    for (std::span<const uint8_t> piece : pieces)
        file.write(piece);
    return file.commit();
}

} // namespace kv
