// Saving files so that a failed save never destroys the previous file.
//
// AtomicFile writes into a fresh temporary file in the target's own folder and
// renames it over the target in commit(), only when every byte was written,
// flushed and synced, then syncs the folder. Until then the target is
// untouched; an AtomicFile dropped without commit() removes its temporary
// file. The target's name ends as the file written or commit() fails: a
// link or another file put at the temporary name meanwhile never takes the
// target's place. A replaced regular file keeps its permission bits (less
// setuid and setgid) unless setPermissions names others; a new file, and
// one in place of a link, gets a new file's. One thread uses an AtomicFile
// at a time.
//
// The temporary file is hidden: "." + the target's name + ".save-" + the
// writer's pid + "-" + six random characters, locked (flock) by its writer;
// the target's name is shortened there when the whole would pass the file
// system's limit of 255 bytes. One that a killed writer left behind is
// removed by the next AtomicFile of the same target, or by
// RemoveStaleTemporaries or RemoveStaleTemporariesIn.
#pragma once

#include "platform/file_result.h"
#include "platform/folder_handle.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kv {

class AtomicFile {
public:
    // Creates the temporary file; check error() before writing.
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Failure so far (creating, writing or committing), or success.
    const FileResult& result() const { return m_result; }
    bool failed() const { return !m_result.ok; }

    // The buffered stream of the temporary file, for writers that take a
    // FILE* (the archive, the SWF writer); null when the file could not be
    // created. Do not close it.
    std::FILE* stream() const { return m_stream; }

    // Appends bytes; false (and result() says why) on failure.
    bool write(std::span<const uint8_t> bytes);

    // The permission bits the new file gets in commit(), before the rename,
    // instead of the replaced file's (or a new file's usual ones). When they
    // cannot be set, commit() fails and the target stays as it was.
    void setPermissions(std::filesystem::perms permissions) { m_permissions = permissions; }

    // Flushes, syncs and renames over the target, then syncs the folder. Fails
    // when any earlier write failed, when the stream shows an error, or when
    // the rename or a sync fails; the result then says why.
    FileResult commit();

    const std::filesystem::path& target() const { return m_target; }

private:
    void syncFolder();
    void fail(const char* what, const std::filesystem::path& path, int error);
    void discard() noexcept;
    // Whether name in the folder is, without following a link, the file
    // this writer made.
    bool holdsOurFile(const std::string& name) const;

    std::filesystem::path m_target;
    std::string m_name; // the target's name in m_folder
    UniqueFd m_folder; // the target's folder, as it was when writing began
    std::string m_tempName; // in m_folder; empty once not ours to remove
    UniqueFd m_fd; // the temporary file, held so that it is known by its identity
    struct stat m_written { }; // its device and inode
    std::FILE* m_stream = nullptr;
    FileResult m_result;
    std::optional<std::filesystem::perms> m_permissions;
};

// Steps of AtomicFile::commit() at which a test may act on the temporary
// file (a test of what happens when someone else renames it meanwhile):
// once it is written, and once it was checked just before the rename.
enum class AtomicFileStep { Written, Checked };
// The hook is called with the step and the temporary file's path; an empty
// one removes it. Not for use while files are being written.
void SetAtomicFileTestHook(std::function<void(AtomicFileStep, const std::filesystem::path&)> hook);

// Removes the temporary files of target that no live writer holds: those
// named by the pattern above whose process is gone and whose lock nobody
// holds. Other files are never touched; failures are ignored.
void RemoveStaleTemporaries(const std::filesystem::path& target);

// The same for the temporary files of every target in folder (those a killed
// export of another name left there), and for the unfinished movies of the
// AVI export of earlier versions: "." + the movie's name + ".part-" + the
// pid, removed when that process is gone and the file holds the start of an
// AVI file (or nothing, for a movie named *.avi).
void RemoveStaleTemporariesIn(const std::filesystem::path& folder);

// Creates a new empty file beside target, named and locked as an AtomicFile's
// temporary file, so that one a killed process leaves is removed as theirs
// are. Its descriptor (the lock lasts while it is open), the path in created;
// -1 with errno set on failure.
int CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& created);

// Opens path for reading when it is a regular file, with flags added to
// O_RDONLY | O_CLOEXEC (O_NOFOLLOW, say). A FIFO or a device is never waited
// on: it is refused like a folder. -1 with errno set on failure (EINVAL when
// the file is not regular).
int OpenRegularFile(const std::filesystem::path& path, int flags = 0);
// The same for name in the folder open as folder (AT_FDCWD: the current one).
int OpenRegularFileAt(int folder, const char* name, int flags = 0);

// Reads the whole file into bytes; on failure the result says why. A file
// that is not regular, or larger than maxBytes, is refused before anything
// is read.
FileResult ReadWholeFile(
    const std::filesystem::path& path, std::vector<uint8_t>& bytes, uint64_t maxBytes = UINT64_MAX);

// Writes the pieces one after the other as the new content of path, atomically.
FileResult WriteFileAtomically(
    const std::filesystem::path& path, std::initializer_list<std::span<const uint8_t>> pieces);

} // namespace kv
