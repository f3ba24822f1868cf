/*
 * Converts export options between the profile's stored settings and the value the dialog and
 * worker use, and resolves a palette choice to its colours. Loading checks the stored palette
 * index first, then builds the colours in layers, so a palette file that is missing or short still
 * leaves a full table. Storing writes the index but not the colours.
 */
#include "export/export_options.h"

#include "core/document/glimpser.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"
#include "platform/profile_register.h"

#include <array>
#include <string_view>
#include <vector>

namespace kv {

namespace {

// The position is the number stored in the profile, so reordering entries changes what saved
// settings mean. An entry names a table or a file; one with neither keeps the caller's colours.
constexpr std::array<PaletteChoice, 8> kPaletteChoices { {
    { "Windows standard", nullptr, "windows_standard.act" },
    { "Windows XP", nullptr, "windows_xp.act" },
    { "Windows XP Olive green", nullptr, "windows_xp_olive_green.act" },
    { "Windows XP Silver", nullptr, "windows_xp_silver.act" },
    { "System (Windows)", "windows", nullptr },
    { "System (Mac OS)", "mac", nullptr },
    { "Grayscale", nullptr, "grayscale.act" },
    { "Custom...", nullptr, nullptr },
} };
// LoadExportOptions uses kCustomPalette as its upper bound, so it has to stay the last index.
static_assert(kCustomPalette == int(kPaletteChoices.size()) - 1);

} // namespace

std::span<const PaletteChoice> PaletteChoices()
{
    return kPaletteChoices;
}

ActPalette PaletteOfChoice(int choice, const std::filesystem::path& programFolder, const ActPalette& current)
{
    if (choice < 0 || choice >= int(kPaletteChoices.size()))
        return current;
    const PaletteChoice& c = kPaletteChoices[size_t(choice)];
    // The string_view compares the text; comparing the bare pointers would not.
    if (c.table)
        return std::string_view(c.table) == "mac" ? builtin_palette_mac() : builtin_palette_windows();
    if (!c.file)
        return current;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(programFolder / "images" / c.file, bytes))
        return current;
    return act_palette_parse(bytes, current);
}

ExportOptions LoadExportOptions(
    const Profile& p, const glimpser& project, const std::filesystem::path& programFolder)
{
    ExportOptions o;
    o.highQuality = ReadSetting(p, setting::swf_quality) != 0;
    o.paletteChoice = ReadSetting(p, setting::swf_pal);
    if (o.paletteChoice < 0 || o.paletteChoice > kCustomPalette)
        o.paletteChoice = 0;
    // The inner call lays choice 0 over the built-in Windows table, and the outer one lays the
    // stored choice over that. A stored 7 therefore yields choice 0's colours, while a stored 9
    // has already become 0.
    o.palette = PaletteOfChoice(
        o.paletteChoice, programFolder, PaletteOfChoice(0, programFolder, builtin_palette_windows()));
    o.lowSoundQuality = project.sound_quality_low != 0;
    o.smoothMouseTrack = ReadSetting(p, setting::swf_smooth) != 0;
    o.autoStop = ReadSetting(p, setting::swf_auto) != 0;
    o.screenVideo = ReadSetting(p, setting::swf_ver) == 1;
    o.compress = ReadSetting(p, setting::swf_zip) != 0;
    o.playbarTop = ReadSetting(p, setting::swf_top) == 1;
    o.outputPath = DefaultSwfPath(project);
    return o;
}

// The sound quality, palette colours and output path are not written; LoadExportOptions derives
// them again.
void StoreExportOptions(const ExportOptions& o, Profile& p)
{
    WriteSetting(p, setting::swf_quality, o.highQuality ? 1 : 0);
    WriteSetting(p, setting::swf_pal, o.paletteChoice);
    WriteSetting(p, setting::swf_smooth, o.smoothMouseTrack ? 1 : 0);
    WriteSetting(p, setting::swf_auto, o.autoStop ? 1 : 0);
    WriteSetting(p, setting::swf_ver, o.screenVideo ? 1 : 0);
    WriteSetting(p, setting::swf_zip, o.compress ? 1 : 0);
    WriteSetting(p, setting::swf_top, o.playbarTop ? 1 : 0);
}

std::filesystem::path DefaultSwfPath(const glimpser& project)
{
    // The extension is appended, not substituted, so a project named "demo.v2" gives
    // "demo.v2.swf".
    return std::filesystem::path(project.folder) / (project.name + ".swf");
}

} // namespace kv
