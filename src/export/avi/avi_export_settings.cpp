/*
 * Carries the AVI export choices between the stored settings and an AviExportOptions, and builds
 * the proposed file path. The compressor is stored as an index into the list, not by name, so it
 * means the same encoder only while the list keeps its order.
 */
#include "export/avi/avi_export_settings.h"

#include "core/document/glimpser.h"
#include "platform/profile_register.h"

namespace kv {

AviExportOptions LoadAviExportOptions(
    const glimpser& project, const std::vector<CompressorItem>& list, int& selection)
{
    AviExportOptions o;
    // With -1 the compressor stays as AviExportOptions sets it up.
    selection = StoredCompressorSelection(list.size());
    if (selection >= 0)
        o.compressor = list[size_t(selection)];
    o.quality = ReadSetting(setting::avi_quality);
    o.exportCursor = ReadSetting(setting::avi_cursor) != 0;
    o.exportSound = ReadSetting(setting::avi_audio) != 0;
    o.outputPath = DefaultExportPath(project, ".avi");
    return o;
}

int StoredCompressorSelection(size_t listSize)
{
    const int selection = ReadSetting(setting::avi_sel);
    // For a list of 3, the stored values 0 to 2 pass, while 3 or a negative one gives -1.
    return selection >= 0 && size_t(selection) < listSize ? selection : -1;
}

void StoreAviExportOptions(const AviExportOptions& o, int selection)
{
    WriteSetting(setting::avi_sel, selection);
    WriteSetting(setting::avi_quality, o.quality);
    WriteSetting(setting::avi_cursor, o.exportCursor ? 1 : 0);
    WriteSetting(setting::avi_audio, o.exportSound ? 1 : 0);
}

std::filesystem::path DefaultExportPath(const glimpser& project, std::string_view extension)
{
    // The extension must bring its own dot. It is appended, not swapped in, so a project named
    // "demo.v2" gives "demo.v2.avi".
    return std::filesystem::path(project.folder) / (project.name + std::string(extension));
}

} // namespace kv
