// The options of an SWF export: what the user chose in the export dialog, as
// one value that the dialog edits and the worker job receives by value. The
// profile (section "config") keeps them between exports; the sound quality is
// the project's own.
#pragma once

#include "core/imaging/act_palette.h"

#include <filesystem>
#include <span>

namespace kv {

class glimpser;
class Profile;

struct ExportOptions {
    bool highQuality = true; // swf_quality: high graphics quality, else 8 bits over `palette`
    int paletteChoice = 0; // swf_pal: the palette of the low quality, 0 to 7 (see PaletteChoices)
    ActPalette palette {}; // the colours of that choice
    bool lowSoundQuality = false; // the project's sound quality (not kept in the profile)
    bool smoothMouseTrack = true; // swf_smooth
    bool autoStop = false; // swf_auto: stop flags at the play buttons and the end
    bool screenVideo = false; // swf_ver: the "Screen video Bitstream" compressor
    bool compress = false; // swf_zip: the zlib-compressed SWF form
    bool playbarTop = false; // swf_top
    std::filesystem::path outputPath; // the movie to write
};

// The palette choices in the order of the dialog's list: a file of the
// program folder's "images" folder, a built-in table, or (the last) the
// user's own colours, edited in the dialog.
struct PaletteChoice {
    const char* text; // untranslated
    const char* table; // "windows" or "mac", or null
    const char* file; // in the images folder, or null
};
std::span<const PaletteChoice> PaletteChoices();
inline constexpr int kCustomPalette = 7;

// The colours of a choice: the built-in table, or the file over `current`
// (a short file replaces only the entries it holds; a missing one changes
// nothing). The custom choice gives `current`.
ActPalette PaletteOfChoice(int choice, const std::filesystem::path& programFolder, const ActPalette& current);

// The options for an export of the project: the stored values with their
// defaults (a stored compressor above 1 is the standard one, a play-bar-on-top
// value other than 1 is off, an unknown palette is the first), the colours of
// the stored palette (the custom one starts from the first choice's), the
// project's sound quality, and the movie proposed beside the project.
ExportOptions LoadExportOptions(
    const Profile& profile, const glimpser& project, const std::filesystem::path& programFolder);
// Stores the values the profile keeps.
void StoreExportOptions(const ExportOptions& options, Profile& profile);

// The proposed movie: the project's folder / (name + ".swf").
std::filesystem::path DefaultSwfPath(const glimpser& project);

} // namespace kv
