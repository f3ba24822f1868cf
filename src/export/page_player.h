// What an exported movie's page needs beside it to play the movie without
// the internet: the SWF player that ships in the program folder (its
// "ruffle" folder), copied into a "ruffle" folder beside the page, and the
// movie's bytes as scripts: one of the movie's own name (name + ".js") with
// the first part, and, for a movie longer than one part, the others in a
// folder of this export's own (a new name each time) in a folder beside it
// (name + "_parts"), each script naming the next.
//
// What an older page had stays whole until the new one is: the new parts go
// into a folder of their own while the old ones stay, the movie's first
// script replaces the old one only when they are all in place, the page
// comes last, and only then do the old parts go. A page whose writing fails
// or is killed at any step plays its old movie, or the new one whole (a kill
// between the script and the page leaves the old page playing the new,
// whole movie). Every folder is written through its own descriptor: a link
// put at one while it is written is never written through.
//
// The page loads them with script elements, which browsers allow from a web
// server and from the disk alike (they refuse a page opened from the disk
// any other read of a file); in parts, so that it can show how much of the
// movie has arrived. Worker or GUI thread; no shared state.
#pragma once

#include "platform/file_result.h"

#include <cstddef>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kv {

// The folder of the player beside a page, and in the program folder.
inline constexpr const char* kPagePlayerFolder = "ruffle";

// True when the program folder holds the player (a build may be made
// without it; its SWF exports then have no page).
bool PagePlayerInstalled(const std::filesystem::path& programFolder);

// Standard base64 (RFC 4648) with padding, no line breaks.
std::string Base64(std::span<const uint8_t> bytes);

class swf_callback;

// The movie's bytes that each of its scripts holds (the last one the rest).
inline constexpr size_t kMoviePartBytes = size_t(4) << 20;

// Asked between steps of a copy; true stops it.
using CopyCancelled = std::function<bool()>;

// Makes pageFolder/ruffle a copy of the program folder's player. A folder
// there that already holds exactly the same files is kept as it is, so that
// the pages of one folder share it. Otherwise the copy is made in a hidden
// folder beside it and takes its place only when complete: a copy that fails
// or is cancelled removes its own folder and leaves the one there as it was.
// Fails, saying so, when the program folder has no player, a file cannot be
// copied, or the copy was cancelled.
FileResult CopyPagePlayer(const std::filesystem::path& programFolder, const std::filesystem::path& pageFolder,
    const CopyCancelled& cancelled = {});

// The player folder beside a movie's page when something is there that is
// not a copy of the program folder's player as it is: another program's
// folder of that name, or the player of another version. WritePagePlayerFiles
// replaces it whole, so the user is asked first. Empty when nothing is
// there, when it is the same player, or when the program has no player.
std::filesystem::path PagePlayerFolderToReplace(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie);

// The files an SWF export writes beside the movie for its page and names
// after the movie: the page, the movie's script and the folder of its
// further parts; none when the program has no player.
std::vector<std::filesystem::path> SwfPageFilesNamedAfter(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie);

// The files an SWF export writes beside the movie for its page: the page,
// the movie's script, the folder of its further parts and the player's
// folder when it is one to replace (above). None when the program has no
// player: the movie then goes without a page.
std::vector<std::filesystem::path> SwfPageFilesBeside(
    const std::filesystem::path& programFolder, const std::filesystem::path& movie);

// Writes the movie's bytes as the script `script` and, when they pass
// kMoviePartBytes, the further parts ("2.js", "3.js", ...) in a new folder
// of their own in MoviePartsFolder(script). Each script calls the page's
// function kelvaroMoviePart({ size, at, next }, base64) with the movie's
// length, the offset of its bytes and the address of the next script
// (relative to the page beside `script`; null after the last). The first
// script is replaced atomically once the parts are all in place, then the
// parts of earlier exports go (the whole folder for a movie of one part).
// The further parts are written on the usable cores at once. Progress:
// SetRange(parts), a step per script written (from the writing threads, one
// at a time); polled for cancel between them (a cancelled or failed write
// leaves the scripts there as they were).
FileResult WriteMovieScript(const std::filesystem::path& movie, const std::filesystem::path& script,
    swf_callback* progress = nullptr);

// The movie's script beside it: "<movie folder>/<movie name>.js".
std::filesystem::path MovieScriptPath(const std::filesystem::path& movie);
// The folder of the further parts beside a movie's script: "<name>_parts".
std::filesystem::path MoviePartsFolder(const std::filesystem::path& script);

// Both of the above for the page of an exported movie: the player beside the
// movie and the movie's scripts, "<movie folder>/<movie name>.js" first.
FileResult WritePagePlayerFiles(const std::filesystem::path& programFolder,
    const std::filesystem::path& movie, swf_callback* progress = nullptr);

// All of the page of an exported movie: the player, the movie's scripts and
// the page `page` holding `html`, in the order above (the page replaced
// last, the old parts removed after it).
FileResult WriteSwfPage(const std::filesystem::path& programFolder, const std::filesystem::path& movie,
    const std::filesystem::path& page, const std::string& html, swf_callback* progress = nullptr);

// The steps at which a page's writing can be stopped, for tests: each is
// asked before it is taken ("player": the player's folder goes in place;
// "parts": the new parts' folder; "script": the movie's first script
// replaces the old; "page": the page replaces the old; "old parts": the
// parts of earlier exports go). A step answered false fails as a full disk
// would fail it. Returns the hook installed before; an empty one asks
// nothing.
using PageWriteStep = std::function<bool(const std::string& step)>;
PageWriteStep SetPageWriteStepHook(PageWriteStep hook);

} // namespace kv
