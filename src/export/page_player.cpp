/*
 * Puts what a web page needs to play an SWF movie beside that movie: a copy of the player, the
 * movie itself as base64 text in JavaScript files, and optionally the page. A long movie is cut
 * into parts; the first goes into the main script, the others into a freshly named folder, and
 * each script gives the address of the next. Everything is prepared under names that nothing
 * refers to yet, then put in place in a fixed order: player, parts, main script, page, and last
 * the removal of old parts. Until the main script is replaced, a failure or a cancel drops the new
 * parts and leaves the old script in use. Most file work goes through one open descriptor of the
 * page's folder.
 */
#include "export/page_player.h"

#include "export/html_page.h"

#include "core/util/swf_callback.h"
#include "platform/atomic_file.h"
#include "platform/folder_handle.h"
#include "platform/folder_swap.h"
#include "platform/regular_file.h"
#include "platform/shown_name.h"
#include "platform/usable_cores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace kv {

namespace {

// The page's folder, as the user chose it; -1 with errno set.
int openPageFolder(const std::filesystem::path& folder)
{
    // An empty path stands for the current folder, which open() would otherwise refuse.
    return ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// True when name in the folder open as `at` is a regular file (not a link)
// of exactly these bytes.
bool holdsBytes(int at, const char* name, const std::vector<uint8_t>& want)
{
    const UniqueFd fd(OpenRegularFileAt(at, name, O_NOFOLLOW));
    struct stat st { };
    // The size is compared first, so a file of another length is turned down without being read.
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || uint64_t(st.st_size) != want.size())
        return false;
    std::vector<uint8_t> bytes(want.size());
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(fd.get(), bytes.data() + done, bytes.size() - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes here means that the file became shorter after fstat; it then cannot match.
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return bytes == want;
}

// True when the folder `name` in the folder open as `at` (not a link) holds
// these files (by name) with these contents, and nothing else.
bool holdsExactly(int at, const char* name, const std::vector<std::filesystem::path>& files,
    const std::vector<std::vector<uint8_t>>& contents)
{
    const UniqueFd folder(OpenOwnFolder(at, name, false));
    // The equal count is what rules out extra entries: when three wanted files are all found among
    // exactly three names, there is no room for a fourth.
    if (folder.get() < 0 || NamesIn(folder.get()).size() != files.size())
        return false;
    for (size_t i = 0; i < files.size(); ++i)
        if (!holdsBytes(folder.get(), files[i].filename().c_str(), contents[i]))
            return false;
    return true;
}

// One hook for the whole process, read without a lock, so it must not be changed while an export
// runs.
PageWriteStep& stepHook()
{
    static PageWriteStep hook;
    return hook;
}

// False when the test's hook stops the step.
FileResult step(const char* name, const std::filesystem::path& shown)
{
    // An empty hook lets every step pass. A hook that returns false makes the step fail with the
    // message of a full disk, which sends the caller down its ordinary failure path.
    if (stepHook() && !stepHook()(name))
        return FileResult::failure(
            "Cannot write " + ShownName(shown.string()) + ": " + std::strerror(ENOSPC));
    return FileResult::success();
}

} // namespace

// Hands back the previous hook, so that a test can restore it afterwards.
PageWriteStep SetPageWriteStepHook(PageWriteStep hook)
{
    return std::exchange(stepHook(), std::move(hook));
}

namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Writes the base64 text of bytes at out, which has room for
// (bytes.size() + 2) / 3 * 4 characters.
void base64Into(std::span<const uint8_t> bytes, char* out)
{
    const char* digits = kBase64Digits;
    const uint8_t* in = bytes.data();
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, out += 4) {
        // Three bytes make 24 bits, read as four 6-bit digits: "Man" is 0x4D616E, giving 19, 22, 5
        // and 46, or "TWFu". The top digit needs no mask because nothing lies above bit 23.
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        out[0] = digits[v >> 18];
        out[1] = digits[(v >> 12) & 63];
        out[2] = digits[(v >> 6) & 63];
        out[3] = digits[v & 63];
    }
    // One or two bytes left over are filled up with zero bits and marked with '=': "M" gives
    // "TQ==" and "Ma" gives "TWE=".
    if (const size_t rest = bytes.size() - i; rest > 0) {
        const uint32_t v = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        out[0] = digits[v >> 18];
        out[1] = digits[(v >> 12) & 63];
        out[2] = rest == 2 ? digits[(v >> 6) & 63] : '=';
        out[3] = '=';
    }
}

} // namespace

std::string Base64(std::span<const uint8_t> bytes)
{
    // Rounds up to whole groups of four: no bytes give no text, 1 byte gives 4 characters and 4
    // bytes give 8.
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    base64Into(bytes, out.data());
    return out;
}

// Looks for the player's main script alone; an error while looking counts as not installed.
bool PagePlayerInstalled(const std::filesystem::path& programFolder)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(programFolder / kPagePlayerFolder / "ruffle.js", ec);
}

namespace {

// The files of the program folder's player and their contents.
FileResult readPlayer(const std::filesystem::path& programFolder, std::vector<std::filesystem::path>& files,
    std::vector<std::vector<uint8_t>>& contents)
{
    namespace fs = std::filesystem;
    const fs::path from = programFolder / kPagePlayerFolder;
    std::error_code ec;
    files.clear();
    // Names that begin with a dot and subfolders are not part of the player, so they are neither
    // copied nor expected by holdsExactly.
    for (const auto& entry : fs::directory_iterator(from, ec))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            files.push_back(entry.path());
    // A folder that cannot be opened and one without usable files are both reported as a missing
    // player; only the first has a system message to add.
    if (ec || files.empty())
        return FileResult::failure("The SWF player is missing from the program folder ("
            + ShownName(from.string()) + (ec ? ": " + ec.message() : std::string()) + ").");
    // contents[i] belongs to files[i]; the comparing and copying code relies on the two lists
    // running in step.
    contents.assign(files.size(), {});
    for (size_t i = 0; i < files.size(); ++i)
        if (FileResult r = ReadWholeFile(files[i], contents[i]); !r)
            return r;
    return FileResult::success();
}

// A bare name such as "movie.swf" has no parent, so it gives "." and not an empty path.
std::filesystem::path folderOf(const std::filesystem::path& movie)
{
    return movie.has_parent_path() ? movie.parent_path() : ".";
}

} // namespace

// Empty when an export would replace nothing: no entry of that name, a folder that already equals
// the program's player, or a program player that cannot be read and so cannot be copied either.
std::filesystem::path PagePlayerFolderToReplace(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie)
{
    const std::filesystem::path there = folderOf(movie) / kPagePlayerFolder;
    std::error_code ec;
    // symlink_status does not follow links, so even a link that leads nowhere counts as an entry
    // in the way.
    if (!std::filesystem::exists(std::filesystem::symlink_status(there, ec)))
        return {};
    std::vector<std::filesystem::path> files;
    std::vector<std::vector<uint8_t>> contents;
    const UniqueFd folder(openPageFolder(folderOf(movie)));
    if (!readPlayer(programFolder, files, contents)
        || (folder.get() >= 0 && holdsExactly(folder.get(), kPagePlayerFolder, files, contents)))
        return {};
    return there;
}

// Lists the names without looking whether the files exist; SwfPageFilesBeside is the one that
// checks the parts and the player on disk.
std::vector<std::filesystem::path> SwfPageFilesNamedAfter(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie)
{
    if (!PagePlayerInstalled(programFolder))
        return {};
    const std::filesystem::path script = MovieScriptPath(movie);
    return { SwfPagePath(movie), script, MoviePartsFolder(script) };
}

// The page and the script are listed in any case, the parts' folder only when something has its
// name, and the player only when it would be replaced. The checks do not follow links.
std::vector<std::filesystem::path> SwfPageFilesBeside(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie)
{
    if (!PagePlayerInstalled(programFolder))
        return {};
    const std::filesystem::path script = MovieScriptPath(movie);
    std::vector<std::filesystem::path> files { SwfPagePath(movie), script };
    std::error_code ec;
    if (std::filesystem::path parts = MoviePartsFolder(script);
        std::filesystem::exists(std::filesystem::symlink_status(parts, ec)))
        files.push_back(std::move(parts));
    if (std::filesystem::path player = PagePlayerFolderToReplace(programFolder, movie); !player.empty())
        files.push_back(std::move(player));
    return files;
}

namespace {

// Reads the whole player into memory first, so a player that cannot be read leaves the page's
// folder untouched. A copy equal to the current player is kept; otherwise a new one is built in a
// staging folder and put in place as the last step.
FileResult copyPagePlayerAt(int pageFolder, const std::filesystem::path& programFolder,
    const std::filesystem::path& to, const CopyCancelled& cancelled)
{
    std::vector<std::filesystem::path> files;
    std::vector<std::vector<uint8_t>> contents;
    if (FileResult r = readPlayer(programFolder, files, contents); !r)
        return r;
    // Copies of the player that killed exports left, new or old, go also
    // when the player in place is the current one.
    RemoveStaleStagingFolders(pageFolder, kPagePlayerFolder);
    if (holdsExactly(pageFolder, kPagePlayerFolder, files, contents))
        return FileResult::success();

    StagedFolder staged(pageFolder, kPagePlayerFolder, to);
    if (!staged.result())
        return FileResult::failure("The folder " + ShownName(to.string())
            + " for the page's player cannot be made. " + staged.result().error);
    // The callback may be empty, which means that the copy cannot be cancelled. It is asked before
    // each file and once more after the last, but not once PutInPlace has begun.
    const auto stopped = [&] { return cancelled && cancelled(); };
    for (size_t i = 0; i < files.size(); ++i) {
        if (stopped())
            return FileResult::failure("The copy of the page's player was cancelled.");
        if (FileResult r = staged.WriteFile(files[i].filename().string(), contents[i]); !r)
            return r;
    }
    if (stopped())
        return FileResult::failure("The copy of the page's player was cancelled.");
    if (FileResult r = step("player", to); !r)
        return r;
    return staged.PutInPlace();
}

} // namespace

FileResult CopyPagePlayer(const std::filesystem::path& programFolder, const std::filesystem::path& pageFolder,
    const CopyCancelled& cancelled)
{
    const std::filesystem::path to = pageFolder / kPagePlayerFolder;
    // The descriptor stays open for the whole copy, so the work goes on in this folder even if its
    // path is renamed meanwhile.
    const UniqueFd folder(openPageFolder(pageFolder));
    if (folder.get() < 0)
        return FileResult::failure(
            "Cannot open the folder " + ShownName(pageFolder.string()) + ": " + std::strerror(errno));
    return copyPagePlayerAt(folder.get(), programFolder, to, cancelled);
}

namespace {

// The movie's bytes, read a part at a time.
class MovieReader {
public:
    // Opening cannot report failure from here; the user has to ask ok() before the first read.
    explicit MovieReader(const std::filesystem::path& movie)
        : m_path(movie)
        , m_file(movie)
    {
    }

    uint64_t size() const { return m_file.size(); }
    FileResult failure() const
    {
        // Without an error number, the read came up short or the size no longer matched, hence the
        // wording about a shorter file.
        return FileResult::failure("Cannot read " + ShownName(m_path.string()) + ": "
            + (m_file.error() ? std::strerror(m_file.error()) : "the file is shorter than it was"));
    }
    bool ok() const { return m_file.isOpen() && m_file.error() == 0; }
    // The next `count` bytes; false when they cannot all be read.
    bool read(std::vector<uint8_t>& bytes, size_t count)
    {
        if (!readAt(bytes, m_at, count))
            return false;
        // The position moves only after a complete read, so a failed one does not skip bytes.
        m_at += count;
        return true;
    }
    // The `count` bytes from `at` on; false when they cannot all be read.
    bool readAt(std::vector<uint8_t>& bytes, uint64_t at, size_t count)
    {
        bytes.resize(count);
        return m_file.readAt(at, bytes) == int64_t(count);
    }

private:
    std::filesystem::path m_path;
    RegularFile m_file;
    uint64_t m_at = 0;
};

// One script of the movie: the call that hands its part to the page, made
// in `text` (whose memory a writer of several parts keeps for the next).
void partScript(
    uint64_t size, uint64_t at, const std::string& next, std::span<const uint8_t> bytes, std::string& text)
{
    // A single-part movie of 5 bytes begins with kelvaroMoviePart({ size: 5, at: 0, next: null },
    // " and then the base64 text. next goes in unescaped, so it must hold no quotes or
    // backslashes.
    const std::string head = "kelvaroMoviePart({ size: " + std::to_string(size)
        + ", at: " + std::to_string(at)
        + ", next: " + (next.empty() ? std::string("null") : "\"" + next + "\"") + " }, \"";
    static const char tail[] = "\");\n";
    // The exact length is set first and the three pieces are written in place, which spares a
    // second copy of the base64 text. The - 1 leaves out the tail's closing zero byte.
    text.resize(head.size() + (bytes.size() + 2) / 3 * 4 + sizeof tail - 1);
    std::memcpy(text.data(), head.data(), head.size());
    base64Into(bytes, text.data() + head.size());
    std::memcpy(text.data() + text.size() - (sizeof tail - 1), tail, sizeof tail - 1);
}

FileResult cancelledWrite()
{
    return FileResult::failure("The page's scripts of the movie were not written: the export was cancelled.");
}

} // namespace

std::filesystem::path MoviePartsFolder(const std::filesystem::path& script)
{
    // "movie.js" gives "movie_parts" in the same folder.
    return script.parent_path() / (script.stem().string() + "_parts");
}

namespace {

// Settles a file written whole before any of the page's renames: what a
// full disk refuses is refused now, not between them.
FileResult settle(AtomicFile& file)
{
    if (file.failed() || !file.stream())
        return file.result();
    // fflush has to come first, since fsync only covers what has already reached the system.
    // EINVAL is let through because it means that the target does not support syncing, not that
    // data was lost.
    if (std::fflush(file.stream()) != 0 || (::fsync(::fileno(file.stream())) != 0 && errno != EINVAL))
        return FileResult::failure(
            "Cannot write " + ShownName(file.target().string()) + ": " + std::strerror(errno ? errno : EIO));
    return FileResult::success();
}

FileResult prepare(AtomicFile& file, std::string_view text)
{
    // A failed write is not tested here; settle finds it through failed().
    file.write({ reinterpret_cast<const uint8_t*>(text.data()), text.size() });
    return settle(file);
}

// The parts of earlier exports in the parts' folder open as `parts`: all but
// `keep` and the folders that exports still running are writing.
void removeOldParts(int parts, const std::string& keep)
{
    for (const std::string& name : NamesIn(parts))
        if (name != keep && !IsLiveStagingFolder(name))
            RemoveTreeAt(parts, name.c_str());
}

// The scripts of the movie and, when `page` is given, the page holding
// `html`, in the folder open as `pageFolder`.
FileResult writeScripts(int pageFolder, const std::filesystem::path& movie,
    const std::filesystem::path& script, const std::filesystem::path* page, const std::string& html,
    swf_callback* progress)
{
    namespace fs = std::filesystem;
    MovieReader reader(movie);
    if (!reader.ok())
        return reader.failure();
    const uint64_t size = reader.size();
    // Rounded up, so a movie of two and a half parts makes three. An empty movie still makes one
    // part, as the main script has to exist.
    const uint64_t parts = std::max<uint64_t>(1, (size + kMoviePartBytes - 1) / kMoviePartBytes);
    // The progress range and the count of written parts are int.
    if (parts > uint64_t(INT32_MAX))
        return FileResult::failure("The movie " + ShownName(movie.string()) + " is too large for its page.");
    // Gives the full length for all but the last part, which gets the rest. part must be below
    // parts, or the unsigned subtraction would wrap around.
    const auto partLength = [&](uint64_t part) {
        return size_t(std::min<uint64_t>(kMoviePartBytes, size - part * kMoviePartBytes));
    };
    const fs::path folder = MoviePartsFolder(script);
    const std::string folderName = folder.filename().string();
    Report(progress, [&](swf_callback& p) { p.SetRange(int(parts)); });

    std::vector<uint8_t> first;
    // Read before anything in the folder is changed, so an unreadable movie fails without a trace.
    if (!reader.read(first, partLength(0)))
        return reader.failure();
    // Staging folders of the parts that older versions made beside them.
    RemoveStaleStagingFolders(pageFolder, folderName);

    // The parts of this export go into a folder of their own, under a name
    // no page names yet: whatever happens to it, the pages there stay whole.
    UniqueFd partsFolder;
    std::string own;
    bool madeParts = false;
    std::optional<StagedFolder> staged;
    // Undoes this export's parts from the inside out: the staging folder, then the folder under
    // its own name, then the parts' folder if this export made it. Calling it for a single-part
    // movie does nothing.
    const auto dropOwnParts = [&] {
        if (staged)
            staged.reset();
        if (partsFolder.get() >= 0 && !own.empty())
            RemoveTreeAt(partsFolder.get(), own.c_str());
        if (madeParts)
            ::unlinkat(pageFolder, folderName.c_str(), AT_REMOVEDIR); // only when empty
    };
    if (parts > 1) {
        struct stat st { };
        // Has to be asked before the next line, which may create the folder; afterwards nobody
        // could tell whether it was there already.
        madeParts = ::fstatat(pageFolder, folderName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0;
        partsFolder.reset(OpenOwnFolder(pageFolder, folderName.c_str(), true, 0777));
        if (partsFolder.get() < 0)
            return FileResult::failure(errno == ENOTDIR || errno == ELOOP
                    ? "The folder " + ShownName(folder.string()) + " cannot be made: a file is in the way."
                    : "The folder " + ShownName(folder.string())
                        + " for the movie's scripts cannot be made: " + std::strerror(errno));
        // Draws names until one is free, so that earlier parts, which a page may still use, are
        // not touched.
        do
            own = RandomFolderName(8);
        while (::fstatat(partsFolder.get(), own.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0);
        staged.emplace(partsFolder.get(), own, folder / own);
        if (!staged->result()) {
            const FileResult failed = FileResult::failure("The folder " + ShownName(folder.string())
                + " for the movie's scripts cannot be made. " + staged->result().error);
            // Nothing was made under this name, so the cleanup must not remove anything by it.
            own.clear();
            dropOwnParts();
            return failed;
        }
    }
    const std::string partsAddress = UrlEncode(folderName) + "/" + own + "/";
    // Part numbers start at 0 but file names at 1: part 1 is "2.js". There is no "1.js", as part 0
    // lives in the main script.
    const auto address = [&](uint64_t part) { return partsAddress + std::to_string(part + 1) + ".js"; };

    if (parts > 1) {
        // The further parts are independent files: threads on the usable
        // cores each take the next part, read it, encode it and write it,
        // so that the writing of one overlaps the encoding of another.
        std::atomic<uint64_t> nextPart = 1;
        int written = 0; // parts, under the lock
        std::atomic<bool> stop = false;
        std::mutex lock; // the first failure, and the reports
        FileResult result;
        // Keeps the first failure only and tells the other threads to stop after the part they are
        // on.
        const auto fail = [&](FileResult failure) {
            std::lock_guard hold(lock);
            if (result)
                result = std::move(failure);
            stop = true;
        };
        const auto work = [&] {
            MovieReader partReader(movie);
            // A changed size means that the movie was replaced or is still being written; its
            // parts would not fit the size and offsets already settled.
            if (!partReader.ok() || partReader.size() != size)
                return fail(partReader.failure());
            std::vector<uint8_t> bytes;
            std::string text;
            while (!stop) {
                // The atomic increment gives each part to exactly one thread; a number past the
                // end sends the thread home.
                const uint64_t part = nextPart++;
                if (part >= parts)
                    return;
                // The progress object is asked under the lock because the threads share it. The
                // lock is released before fail, which takes the same mutex and would otherwise
                // wait for itself.
                if (std::unique_lock hold(lock); ProgressCancelled(progress)) {
                    hold.unlock();
                    return fail(cancelledWrite());
                }
                if (!partReader.readAt(bytes, part * kMoviePartBytes, partLength(part)))
                    return fail(partReader.failure());
                partScript(
                    size, part * kMoviePartBytes, part + 1 < parts ? address(part + 1) : "", bytes, text);
                const auto* data = reinterpret_cast<const uint8_t*>(text.data());
                // Called by several threads at once without the lock, each with a different file
                // name, so WriteFile has to allow that.
                if (FileResult r = staged->WriteFile(std::to_string(part + 1) + ".js", { data, text.size() });
                    !r)
                    return fail(std::move(r));
                // Counting and reporting under one lock keeps the reported positions rising, in
                // whatever order the parts finish.
                std::lock_guard hold(lock);
                const int done = ++written;
                Report(progress, [&](swf_callback& p) { p.SetPos(done); });
            }
        };
        const auto guarded = [&] {
            // An exception that left a thread's function would end the program, so it is turned
            // into an ordinary failure here.
            try {
                work();
            } catch (const std::exception& e) {
                fail(FileResult::failure(
                    "The page's scripts of the movie were not written: " + std::string(e.what())));
            }
        };
        {
            // The calling thread works too, so the pool gets one fewer: with 4 cores and 3 parts
            // there are 2 parts to write, done by one pool thread and the caller.
            const unsigned threads = unsigned(std::min<uint64_t>(usableCores(), parts - 1));
            // The pool's destructor joins the threads at the end of this block; only after that
            // may result be read without the lock.
            std::vector<std::jthread> pool;
            for (unsigned t = 1; t < threads; ++t)
                pool.emplace_back(guarded);
            guarded();
        }
        // Catches a cancel that came after the last part was handed out, when no thread asks any
        // more.
        if (result && ProgressCancelled(progress))
            result = cancelledWrite();
        if (result)
            result = step("parts", folder / own);
        // The parts get their final name before the main script that points to them is replaced,
        // so the new script finds them at once.
        if (result)
            result = staged->PutInPlace();
        if (!result) {
            dropOwnParts();
            return result;
        }
    }

    // The first script and the page are written whole before either
    // replaces its old one.
    std::string text;
    partScript(size, 0, parts > 1 ? address(1) : "", first, text);
    AtomicFile scriptFile(script);
    std::optional<AtomicFile> pageFile;
    FileResult result = prepare(scriptFile, text);
    if (result && page) {
        pageFile.emplace(*page);
        result = prepare(*pageFile, html);
    }
    // The last point at which a cancel is obeyed; the renames that follow are not interrupted by
    // one.
    if (result && ProgressCancelled(progress))
        result = cancelledWrite();
    // The parts are still where the script will look for them.
    if (result && parts > 1
        && (!IsSameFolder(pageFolder, folderName.c_str(), partsFolder.get())
            || !IsSameFolder(partsFolder.get(), own.c_str(), staged->fd())))
        result = FileResult::failure("The folder " + ShownName(folder.string())
            + " was replaced by something else while the export wrote into it, so the page was not changed.");
    if (result)
        result = step("script", script);
    // The turning point: before this commit the old script still leads to the old parts, after it
    // the new script leads to the new ones.
    if (result)
        result = scriptFile.commit();
    if (!result) {
        dropOwnParts();
        return result;
    }
    // From here on the movie's scripts are the new ones, whole.
    if (page) {
        // Failures from here on return without dropOwnParts, because the script now in place needs
        // those parts.
        if (FileResult r = step("page", *page); !r)
            return r;
        if (FileResult r = pageFile->commit(); !r)
            return r;
    }
    // Old parts go last, since the old script needed them until it was replaced.
    if (FileResult r = step("old parts", folder); !r)
        return r;
    struct stat st { };
    // With several parts only the other folders inside go; with one part the whole parts' folder
    // is unneeded. A plain file or a link of that name is left alone.
    if (parts > 1)
        removeOldParts(partsFolder.get(), own);
    else if (::fstatat(pageFolder, folderName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        RemoveTreeAt(pageFolder, folderName.c_str()); // the parts of an earlier, longer movie
    // The threads report at most parts - 1, as the main script is not counted there: with 4 parts
    // they reach 3 and this makes it 4.
    Report(progress, [&](swf_callback& p) { p.SetPos(int(parts)); });
    return FileResult::success();
}

FileResult writePage(const std::filesystem::path& programFolder, const std::filesystem::path& movie,
    const std::filesystem::path* page, const std::string& html, swf_callback* progress)
{
    const std::filesystem::path pageFolder = folderOf(movie);
    // Player and scripts are written through the same open folder, so they end up together even if
    // the path comes to mean another folder in between.
    const UniqueFd folder(openPageFolder(pageFolder));
    if (folder.get() < 0)
        return FileResult::failure(
            "Cannot open the folder " + ShownName(pageFolder.string()) + ": " + std::strerror(errno));
    // The player goes first: if its copy fails or is cancelled, the movie's scripts and page have
    // not been touched.
    if (FileResult r = copyPagePlayerAt(folder.get(), programFolder, pageFolder / kPagePlayerFolder,
            [progress] { return ProgressCancelled(progress); });
        !r)
        return r;
    return writeScripts(folder.get(), movie, MovieScriptPath(movie), page, html, progress);
}

} // namespace

// Writes the scripts alone, without player or page, into the folder of the script, which need not
// be the movie's.
FileResult WriteMovieScript(
    const std::filesystem::path& movie, const std::filesystem::path& script, swf_callback* progress)
{
    const std::filesystem::path pageFolder = folderOf(script);
    const UniqueFd folder(openPageFolder(pageFolder));
    if (folder.get() < 0)
        return FileResult::failure(
            "Cannot open the folder " + ShownName(pageFolder.string()) + ": " + std::strerror(errno));
    return writeScripts(folder.get(), movie, script, nullptr, {}, progress);
}

// "clips/demo.swf" gives "clips/demo.js"; the parts' folder takes its name from this path in turn.
std::filesystem::path MovieScriptPath(const std::filesystem::path& movie)
{
    return movie.parent_path() / (movie.stem().string() + ".js");
}

FileResult WritePagePlayerFiles(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie, swf_callback* progress)
{
    // A null page makes writeScripts leave out the page steps, so the empty html is not used.
    return writePage(programFolder, movie, nullptr, {}, progress);
}

// The player and the scripts go into the movie's folder, whatever folder the page's path names.
FileResult WriteSwfPage(const std::filesystem::path& programFolder, const std::filesystem::path& movie,
    const std::filesystem::path& page, const std::string& html, swf_callback* progress)
{
    return writePage(programFolder, movie, &page, html, progress);
}

} // namespace kv
