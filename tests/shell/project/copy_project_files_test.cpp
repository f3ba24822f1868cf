#include "shell/project/copy_project_files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CopyProjectFiles, CopiesPlainNamesAndNeverOverwrites)
{
    kvtest::TempDir root;
    const fs::path from = root / "old";
    const fs::path to = root / "new";
    fs::create_directories(from);
    fs::create_directories(to);
    std::ofstream(from / "a.wav") << "sound a";
    std::ofstream(from / "b.wav") << "sound b";
    std::ofstream(to / "b.wav") << "theirs";
    std::ofstream(root / "secret.txt") << "secret";

    const std::vector<std::string> failed
        = CopyProjectFiles(from, to, { "a.wav", "b.wav", "missing.wav", "../secret.txt", "" });
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(Read(to / "a.wav"), "sound a");
    EXPECT_EQ(Read(from / "a.wav"), "sound a") << "the old folder keeps its copy";
    EXPECT_EQ(Read(to / "b.wav"), "theirs");
    EXPECT_FALSE(fs::exists(to / "missing.wav"));
    EXPECT_FALSE(fs::exists(to / "secret.txt"));
    EXPECT_FALSE(fs::exists(root / "secret.txt.copy"));
}

} // namespace
} // namespace kv
