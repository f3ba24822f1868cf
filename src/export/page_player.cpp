#include "export/page_player.h"

#include "export/html_page.h"

#include "platform/atomic_file.h"
#include "platform/folder_swap.h"

#include <system_error>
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

std::string Base64(std::span<const uint8_t> bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += { digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63] };
    }
    if (const size_t rest = bytes.size() - i; rest > 0) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | (rest == 2 ? uint32_t(bytes[i + 1]) << 8 : 0);
        out += { digits[v >> 18], digits[(v >> 12) & 63], rest == 2 ? digits[(v >> 6) & 63] : '=', '=' };
    }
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
    return { SwfPagePath(movie), MovieScriptPath(movie) };
}

std::vector<std::filesystem::path> SwfPageFilesBeside(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie)
{
    std::vector<std::filesystem::path> files = SwfPageFilesNamedAfter(programFolder, movie);
    if (files.empty())
        return files;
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

FileResult WriteMovieScript(const std::filesystem::path& movie, const std::filesystem::path& script)
{
    std::vector<uint8_t> bytes;
    if (FileResult r = ReadWholeFile(movie, bytes); !r)
        return r;
    return writeText(script, "var kelvaroMovie = \"" + Base64(bytes) + "\";\n");
}

std::filesystem::path MovieScriptPath(const std::filesystem::path& movie)
{
    return movie.parent_path() / (movie.stem().string() + ".js");
}

FileResult WritePagePlayerFiles(const std::filesystem::path& programFolder,
    const std::filesystem::path& movie, const CopyCancelled& cancelled)
{
    if (FileResult r = CopyPagePlayer(programFolder, folderOf(movie), cancelled); !r)
        return r;
    return WriteMovieScript(movie, MovieScriptPath(movie));
}

} // namespace kv
