#include "export/page_player.h"

#include "export/html_page.h"

#include "core/util/swf_callback.h"
#include "platform/atomic_file.h"
#include "platform/folder_swap.h"
#include "platform/regular_file.h"
#include "platform/usable_cores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace kv {

namespace {

FileResult writeText(const std::filesystem::path& path, const std::string& text)
{
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    return WriteFileAtomically(path, { std::span(data, text.size()) });
}

// True when folder holds these files (by name) with these contents, and
// nothing else.
bool holdsExactly(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& files,
    const std::vector<std::vector<uint8_t>>& contents)
{
    std::error_code ec;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec))
            return false;
        ++count;
    }
    if (ec || count != files.size())
        return false;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::filesystem::path there = folder / files[i].filename();
        if (std::filesystem::file_size(there, ec) != contents[i].size() || ec || !ReadWholeFile(there, bytes)
            || bytes != contents[i])
            return false;
    }
    return true;
}

} // namespace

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
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        out[0] = digits[v >> 18];
        out[1] = digits[(v >> 12) & 63];
        out[2] = digits[(v >> 6) & 63];
        out[3] = digits[v & 63];
    }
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
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    base64Into(bytes, out.data());
    return out;
}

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
    for (const auto& entry : fs::directory_iterator(from, ec))
        if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
            files.push_back(entry.path());
    if (ec || files.empty())
        return FileResult::failure("The SWF player is missing from the program folder (" + from.string()
            + (ec ? ": " + ec.message() : std::string()) + ").");
    contents.assign(files.size(), {});
    for (size_t i = 0; i < files.size(); ++i)
        if (FileResult r = ReadWholeFile(files[i], contents[i]); !r)
            return r;
    return FileResult::success();
}

std::filesystem::path folderOf(const std::filesystem::path& movie)
{
    return movie.has_parent_path() ? movie.parent_path() : ".";
}

} // namespace

std::filesystem::path PagePlayerFolderToReplace(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie)
{
    const std::filesystem::path there = folderOf(movie) / kPagePlayerFolder;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(there, ec)))
        return {};
    std::vector<std::filesystem::path> files;
    std::vector<std::vector<uint8_t>> contents;
    if (!readPlayer(programFolder, files, contents) || holdsExactly(there, files, contents))
        return {};
    return there;
}

std::vector<std::filesystem::path> SwfPageFilesNamedAfter(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie)
{
    if (!PagePlayerInstalled(programFolder))
        return {};
    const std::filesystem::path script = MovieScriptPath(movie);
    const std::filesystem::path parts = MoviePartsFolder(script);
    // A large movie's further parts go in a folder built under a longer,
    // temporary name first: that name has to fit as well.
    return { SwfPagePath(movie), script, parts, LongestStagingFolder(parts) };
}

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

FileResult CopyPagePlayer(const std::filesystem::path& programFolder, const std::filesystem::path& pageFolder,
    const CopyCancelled& cancelled)
{
    namespace fs = std::filesystem;
    const fs::path to = pageFolder / kPagePlayerFolder;
    std::error_code ec;
    std::vector<fs::path> files;
    std::vector<std::vector<uint8_t>> contents;
    if (FileResult r = readPlayer(programFolder, files, contents); !r)
        return r;
    if (holdsExactly(to, files, contents))
        return FileResult::success();

    RemoveStaleStagingFolders(to);
    const fs::path staged = MakeStagingFolder(to);
    if (staged.empty())
        return FileResult::failure("The folder " + to.string() + " for the page's player cannot be made.");
    FileResult result;
    for (size_t i = 0; i < files.size() && result; ++i) {
        if (cancelled && cancelled())
            result = FileResult::failure("The copy of the page's player was cancelled.");
        else
            result = WriteFileAtomically(
                staged / files[i].filename(), { std::span<const uint8_t>(contents[i]) });
    }
    if (result && cancelled && cancelled())
        result = FileResult::failure("The copy of the page's player was cancelled.");
    if (result)
        result = ReplaceFolder(staged, to);
    if (!result)
        fs::remove_all(staged, ec);
    return result;
}

namespace {

// The movie's bytes, read a part at a time.
class MovieReader {
public:
    explicit MovieReader(const std::filesystem::path& movie)
        : m_path(movie)
        , m_file(movie)
    {
    }

    uint64_t size() const { return m_file.size(); }
    FileResult failure() const
    {
        return FileResult::failure("Cannot read " + m_path.string() + ": "
            + (m_file.error() ? std::strerror(m_file.error()) : "the file is shorter than it was"));
    }
    bool ok() const { return m_file.isOpen() && m_file.error() == 0; }
    // The next `count` bytes; false when they cannot all be read.
    bool read(std::vector<uint8_t>& bytes, size_t count)
    {
        if (!readAt(bytes, m_at, count))
            return false;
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
    const std::string head = "kelvaroMoviePart({ size: " + std::to_string(size)
        + ", at: " + std::to_string(at)
        + ", next: " + (next.empty() ? std::string("null") : "\"" + next + "\"") + " }, \"";
    static const char tail[] = "\");\n";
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
    return script.parent_path() / (script.stem().string() + "_parts");
}

FileResult WriteMovieScript(
    const std::filesystem::path& movie, const std::filesystem::path& script, swf_callback* progress)
{
    namespace fs = std::filesystem;
    MovieReader reader(movie);
    if (!reader.ok())
        return reader.failure();
    const uint64_t size = reader.size();
    const uint64_t parts = std::max<uint64_t>(1, (size + kMoviePartBytes - 1) / kMoviePartBytes);
    if (parts > uint64_t(INT32_MAX))
        return FileResult::failure("The movie " + movie.string() + " is too large for its page.");
    const auto partLength = [&](uint64_t part) {
        return size_t(std::min<uint64_t>(kMoviePartBytes, size - part * kMoviePartBytes));
    };
    const fs::path folder = MoviePartsFolder(script);
    const std::string folderAddress = UrlEncode(folder.filename().string()) + "/";
    const auto address = [&](uint64_t part) { return folderAddress + std::to_string(part + 1) + ".js"; };
    Report(progress, [&](swf_callback& p) { p.SetRange(int(parts)); });

    std::vector<uint8_t> first;
    if (!reader.read(first, partLength(0)))
        return reader.failure();
    std::error_code ec;
    if (parts > 1) {
        RemoveStaleStagingFolders(folder);
        const fs::path staged = MakeStagingFolder(folder);
        if (staged.empty())
            return FileResult::failure(
                "The folder " + folder.string() + " for the movie's scripts cannot be made.");
        // The further parts are independent files: threads on the usable
        // cores each take the next part, read it, encode it and write it,
        // so that the writing of one overlaps the encoding of another.
        std::atomic<uint64_t> nextPart = 1;
        int written = 0; // parts, under the lock
        std::atomic<bool> stop = false;
        std::mutex lock; // the first failure, and the reports
        FileResult result;
        const auto fail = [&](FileResult failure) {
            std::lock_guard hold(lock);
            if (result)
                result = std::move(failure);
            stop = true;
        };
        const auto work = [&] {
            MovieReader partReader(movie);
            if (!partReader.ok() || partReader.size() != size)
                return fail(partReader.failure());
            std::vector<uint8_t> bytes;
            std::string text;
            while (!stop) {
                const uint64_t part = nextPart++;
                if (part >= parts)
                    return;
                if (std::unique_lock hold(lock); ProgressCancelled(progress)) {
                    hold.unlock();
                    return fail(cancelledWrite());
                }
                if (!partReader.readAt(bytes, part * kMoviePartBytes, partLength(part)))
                    return fail(partReader.failure());
                partScript(
                    size, part * kMoviePartBytes, part + 1 < parts ? address(part + 1) : "", bytes, text);
                if (FileResult r = writeText(staged / (std::to_string(part + 1) + ".js"), text); !r)
                    return fail(std::move(r));
                std::lock_guard hold(lock);
                const int done = ++written;
                Report(progress, [&](swf_callback& p) { p.SetPos(done); });
            }
        };
        const auto guarded = [&] {
            try {
                work();
            } catch (const std::exception& e) {
                fail(FileResult::failure(
                    "The page's scripts of the movie were not written: " + std::string(e.what())));
            }
        };
        {
            const unsigned threads = unsigned(std::min<uint64_t>(usableCores(), parts - 1));
            std::vector<std::jthread> pool;
            for (unsigned t = 1; t < threads; ++t)
                pool.emplace_back(guarded);
            guarded();
        }
        if (result && ProgressCancelled(progress))
            result = cancelledWrite();
        if (result)
            result = ReplaceFolder(staged, folder);
        if (!result) {
            fs::remove_all(staged, ec);
            return result;
        }
    }
    std::string text;
    partScript(size, 0, parts > 1 ? address(1) : "", first, text);
    if (FileResult r = writeText(script, text); !r)
        return r;
    if (parts == 1 && fs::is_directory(fs::symlink_status(folder, ec)))
        fs::remove_all(folder, ec); // the parts of an earlier, longer movie
    Report(progress, [&](swf_callback& p) { p.SetPos(int(parts)); });
    return FileResult::success();
}

std::filesystem::path MovieScriptPath(const std::filesystem::path& movie)
{
    return movie.parent_path() / (movie.stem().string() + ".js");
}

FileResult WritePagePlayerFiles(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie, swf_callback* progress)
{
    if (FileResult r
        = CopyPagePlayer(programFolder, folderOf(movie), [progress] { return ProgressCancelled(progress); });
        !r)
        return r;
    return WriteMovieScript(movie, MovieScriptPath(movie), progress);
}

} // namespace kv
