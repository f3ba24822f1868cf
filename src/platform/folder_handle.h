// Reaching folders and files through descriptors rather than paths: a folder
// opened once is the same folder for every later step, whatever is renamed
// or put in its place meanwhile, and a link is never followed below it.
// Any thread; no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// Owns a file descriptor and closes it.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1)
        : m_fd(fd)
    {
    }
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(other.release())
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return m_fd; }
    // Closes now; false when the close reports a failed write.
    bool close();
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1);

private:
    int m_fd;
};

// A folder of its own in the folder open as `at`, made (with `mode`, less
// the umask) when missing and `make`; never a link followed, a FIFO never
// waited on. -1 with errno set when it is not a folder or cannot be opened.
int OpenOwnFolder(int at, const char* name, bool make, unsigned mode = 0700);

// The names in a folder, "." and ".." left out.
std::vector<std::string> NamesIn(int folder);

// Writes all the bytes; false (errno set) on failure.
bool WriteAll(int fd, const uint8_t* data, size_t size);

// True when name in the folder open as `at` is, without following a link,
// the folder open as `folder`.
bool IsSameFolder(int at, const char* name, int folder);

// Removes name in the folder open as `at` with everything below it, walking
// it through descriptors: a link anywhere is removed itself, never followed.
// False when something stayed.
bool RemoveTreeAt(int at, const char* name);
// Removes everything in the folder open as folder; false when something
// stayed.
bool RemoveContentsOf(int folder);

// What a folder holds, everything below it counted: a link counts as a file
// (its own size) and is never followed.
struct FolderTally {
    uint64_t files = 0;
    uint64_t folders = 0;
    uint64_t bytes = 0; // the sizes of the files
};
// False, leaving tally as it is, when path is not a folder (a link to one
// is not) or cannot be opened.
bool TallyFolder(const std::filesystem::path& path, FolderTally& tally);

} // namespace kv
