// Pictures pasted from other programs become picture files in the project
// folder. GUI-free; the caller holds the folder.
#pragma once

#include <filesystem>
#include <optional>

namespace kv {

// The first "DIB<n>.bmp" of the folder, n counting up from 1000, that names
// no existing file; nothing when every name up to 1000 + 99999 is taken.
std::optional<std::filesystem::path> FreePastedPictureName(const std::filesystem::path& folder);

} // namespace kv
