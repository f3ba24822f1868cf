// The files an export writes beside its movie are named after it (its page
// "<name>.html" or "<name>_gif.html", the page's script "<name>.js"), and a
// few bytes longer than its name. A movie whose name comes close to the file
// system's limit would be written and its page then refused: such a name is
// caught before the export, and a shorter one found that leaves room for all
// of them. Any thread; no shared state.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <vector>

namespace kv {

// The longest file name, in bytes, that folder takes; NAME_MAX when the file
// system does not say (a folder that is not there yet, say).
size_t LongestFileName(const std::filesystem::path& folder);

// The files an export writes beside the given movie, named after it.
using FilesNamedAfter = std::function<std::vector<std::filesystem::path>(const std::filesystem::path& movie)>;

// The first file named after the movie whose name is longer than its folder
// takes; empty when they all fit.
std::filesystem::path FirstNameTooLong(const std::filesystem::path& movie, const FilesNamedAfter& namedAfter);

// The movie with its name shortened before its extension, at the start of a
// character, just so far that every file named after it fits its folder; the
// movie as it is when they fit already, empty when no name that keeps a
// character of its own does.
std::filesystem::path MovieNameThatFits(
    const std::filesystem::path& movie, const FilesNamedAfter& namedAfter);

} // namespace kv
