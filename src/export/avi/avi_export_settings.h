// The AVI and GIF export dialogs' stored choices (profile section "config")
// and the files they propose. Any thread (the profile locks).
#pragma once

#include "export/avi/export_avi.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace kv {

class glimpser;

// The AVI options as last chosen, over the compressor list: the entry
// avi_sel (-1 in `selection` when the list has no such entry), the quality,
// pointer and sound; the file proposed beside the project.
AviExportOptions LoadAviExportOptions(
    const glimpser& project, const std::vector<CompressorItem>& list, int& selection);
// The entry avi_sel of a list of `listSize` entries; -1 when there is none.
int StoredCompressorSelection(size_t listSize);
// Stores them, with the chosen entry's index.
void StoreAviExportOptions(const AviExportOptions& options, int selection);

// The project's folder / (name + extension).
std::filesystem::path DefaultExportPath(const glimpser& project, std::string_view extension);

} // namespace kv
