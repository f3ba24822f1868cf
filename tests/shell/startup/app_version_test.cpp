/*
 * Checks how the version string is made from a build file and what a changed version does to the
 * stored settings. The first test writes small files and compares the strings. The second depends
 * on its order, since each version check compares with the version that the one before it stored.
 */
#include "platform/profile_register.h"
#include "shell/app/app_version.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

TEST(AppVersion, BuildNumberIsTheFirstFourBytesOfTheBuildFile)
{
    kvtest::TempDir dir;
    // Four bytes at most are used, and a zero byte ends the number early. The explicit length 4
    // keeps that zero and the 34 behind it in the string.
    const std::pair<std::string, std::string> cases[] = {
        { "1234567\n", "2.5 build 1234" }, { "12", "2.5 build 12" },
        { std::string("1\0"
                      "34",
              4),
            "2.5 build 1" },
        { "", "2.5 build " }, { "\xE9t\xE9!", "2.5 build \xC3\xA9t\xC3\xA9!" }, // legacy bytes stay readable
    };
    for (const auto& [bytes, expected] : cases) {
        std::ofstream(dir / "kelvo.build", std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(BuildVersionString(dir / "kelvo.build"), expected);
    }
    // A missing file reads like an empty one: the prefix without a number.
    EXPECT_EQ(BuildVersionString(dir / "missing.build"), "2.5 build ");
    // The program's own build file.
    EXPECT_EQ(BuildVersionString(std::filesystem::path(KV_SOURCE_DIR) / "data/kelvo.build").size(), 14u);
}

TEST(AppVersion, AChangedVersionWipesTheSectionsAndKeepsTopLevelValues)
{
    kvtest::ScopedProfile scoped;
    Profile& p = scoped.profile();
    // A first run wipes and stores the version.
    EXPECT_TRUE(CheckSettingsVersion("2.5 build 1000"));
    EXPECT_EQ(ReadSetting(setting::vertion), "2.5 build 1000");

    WriteSetting(setting::capture_rate, 12);
    WriteSetting(setting::swf_quality, 0);
    p.WriteProfileInt("Toolbars", "state", 3);
    p.WriteProfileInt("", "toplevel", 7); // outside every section
    // The same version wipes nothing.
    EXPECT_FALSE(CheckSettingsVersion("2.5 build 1000"));
    EXPECT_EQ(ReadSetting(setting::capture_rate), 12);

    // Another build removes every section, then stores the new version.
    EXPECT_TRUE(CheckSettingsVersion("2.5 build 1001"));
    // A second Profile on the same file shows what was written there, apart from what p holds in
    // memory.
    Profile reread(p.fileName());
    // The fallback -1 tells a removed key from a stored 0, which swf_quality had.
    EXPECT_EQ(reread.GetProfileInt(kProfileApplication, "capture_rate", -1), -1);
    EXPECT_EQ(reread.GetProfileInt(kProfileConfig, "swf_quality", -1), -1);
    EXPECT_EQ(reread.GetProfileInt("Toolbars", "state", -1), -1);
    EXPECT_EQ(reread.GetProfileInt("", "toplevel", -1), 7);
    EXPECT_EQ(reread.GetProfileString(kProfileConfig, "vertion", ""), "2.5 build 1001");
}

} // namespace
} // namespace kv
