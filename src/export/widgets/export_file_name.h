// The file-name check of the export dialogs' OK: an existing file is
// overwritten only when the user confirms it; a new name must be creatable.
// Both refusals show the main message box. GUI thread only.
#pragma once

#include <filesystem>

namespace kv {

// True when the export may write the file.
bool ConfirmExportFileName(const std::filesystem::path& path);

} // namespace kv
