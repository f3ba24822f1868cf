/*
 * Checks how the export options are read from a profile, stored back, and turned into a palette of
 * 256 colours. The first test loads from a profile holding a few chosen keys, compares the result
 * with an expected set, then sends it through a second profile. The second test writes small
 * palette files to a temporary folder, asks for the colours of single choices, and last loads
 * whole options whose palette must come from those same files.
 */
#include "export/export_options.h"

#include "core/document/glimpser.h"
#include "platform/profile.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Ties references, not copies, so the options must outlive the comparison; a temporary lasts until
// the end of its full expression, which is enough here. The output path, palette and sound quality
// are left out, so a match says nothing about them.
auto fields(const ExportOptions& o)
{
    return std::tie(o.highQuality, o.paletteChoice, o.smoothMouseTrack, o.autoStop, o.screenVideo, o.compress,
        o.playbarTop);
}

TEST(ExportOptions, ReadTheStoredValuesWithTheirDefaultsAndStoreThemBack)
{
    glimpser project;
    project.folder = "/home/user/movies";
    project.name = "demo";
    ExportOptions defaults;
    ExportOptions every;
    every.highQuality = false;
    every.paletteChoice = 6;
    every.smoothMouseTrack = false;
    every.autoStop = every.screenVideo = every.compress = every.playbarTop = true;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> stored;
        const ExportOptions& want;
    } cases[] = {
        { "nothing stored", {}, defaults },
        { "every value",
            { { "swf_quality", 0 }, { "swf_pal", 6 }, { "swf_smooth", 0 }, { "swf_ver", 1 }, { "swf_zip", 1 },
                { "swf_top", 1 }, { "swf_auto", 1 } },
            every },
        { "a compressor above 1 is the standard one", { { "swf_ver", 2 } }, defaults },
        { "play bar on top only for exactly 1", { { "swf_top", 2 } }, defaults },
        { "an unknown palette is the first", { { "swf_pal", 9 } }, defaults },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::ScopedProfile scoped;
        // Writes only the keys the case names; the others stay absent and must come back as
        // defaults.
        for (const auto& [key, value] : c.stored)
            scoped.profile().WriteProfileInt("config", key, value);
        const ExportOptions o = LoadExportOptions(scoped.profile(), project, "/no/program/folder");
        EXPECT_EQ(fields(o), fields(c.want));
        EXPECT_EQ(o.outputPath, fs::path("/home/user/movies/demo.swf"));
        // What is stored reads back the same.
        kvtest::ScopedProfile other;
        // Uses a second profile so that the values read back come from the store call and not from
        // the keys written above.
        StoreExportOptions(o, other.profile());
        EXPECT_EQ(fields(LoadExportOptions(other.profile(), project, "/no/program/folder")), fields(o));
    }
    // This setting comes from the project: the profile here has had nothing written to it.
    project.sound_quality_low = 1;
    kvtest::ScopedProfile scoped;
    EXPECT_TRUE(LoadExportOptions(scoped.profile(), project, "/none").lowSoundQuality) << "the project's own";
}

TEST(ExportOptions, EachPaletteChoiceGivesItsColours)
{
    kvtest::TempDir dir;
    fs::create_directories(dir / "images");
    ActPalette grey {}, standard = builtin_palette_mac();
    // Entry i holds 255 - i in its three bytes, so entry 0 is 255, 255, 255 and entry 255 is 0, 0,
    // 0.
    for (int i = 0; i < 256; ++i)
        grey[size_t(i) * 3] = grey[size_t(i) * 3 + 1] = grey[size_t(i) * 3 + 2] = uint8_t(255 - i);
    std::ofstream(dir / "images" / "grayscale.act", std::ios::binary)
        .write(reinterpret_cast<const char*>(grey.data()), std::streamsize(grey.size()));
    standard[0] = 7; // our "standard" table: the Mac table with one colour changed
    std::ofstream(dir / "images" / "windows_standard.act", std::ios::binary)
        .write(reinterpret_cast<const char*>(standard.data()), std::streamsize(standard.size()));
    std::ofstream(dir / "images" / "windows_xp.act", std::ios::binary) << "abc"; // one entry
    ActPalette xp = builtin_palette_windows();
    xp[0] = 'a', xp[1] = 'b', xp[2] = 'c';

    ASSERT_EQ(PaletteChoices().size(), 8u);
    struct Case {
        int choice;
        const ActPalette& want;
    } cases[] = {
        { 0, standard }, { 1, xp }, // a short file changes only the entries it holds
        { 3, builtin_palette_windows() }, // a missing file changes nothing
        { 4, builtin_palette_windows() }, { 5, builtin_palette_mac() }, { 6, grey },
        { kCustomPalette, builtin_palette_windows() }, // the colours before stay, for the user to edit
    };
    // The third argument is the table a choice starts from. With the three-byte file, bytes 0 to 2
    // become a, b, c and the other 765 keep their values.
    for (const Case& c : cases)
        EXPECT_EQ(PaletteOfChoice(c.choice, dir.path(), builtin_palette_windows()), c.want) << c.choice;

    // Loaded: the stored choice's colours; the custom choice starts from the standard table.
    glimpser project;
    for (const auto& [choice, want] :
        { std::pair<int, const ActPalette&> { 6, grey }, { kCustomPalette, standard } }) {
        kvtest::ScopedProfile scoped;
        scoped.profile().WriteProfileInt("config", "swf_pal", choice);
        EXPECT_EQ(LoadExportOptions(scoped.profile(), project, dir.path()).palette, want) << choice;
    }
}

} // namespace
} // namespace kv
