// Throwing away a new recording that was never saved: only what the
// recording itself created goes, never a file that was in its folder before.
// Any thread; touches the file system.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kv {

struct DiscardResult {
    std::vector<std::filesystem::path> removed;
    // Listed entries that stay: outside the project folder, a folder that
    // still holds something, or a file that could not be deleted.
    std::vector<std::filesystem::path> kept;
};

// createdFiles: full paths of what the recording created: its project file,
// its sound files and, when the recording made it, the project folder itself
// (and any folder it made inside it). Files inside projectFolder are deleted;
// a symbolic link is deleted as a link. Listed folders inside or equal to
// projectFolder are removed afterwards, deepest first, and only when they are
// empty by then. Anything unlisted, and anything outside projectFolder, is
// left alone.
DiscardResult DiscardNewRecording(
    const std::filesystem::path& projectFolder, const std::vector<std::string>& createdFiles);

} // namespace kv
