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

// The new folder's own files are never written over: a file there of the
// same name and bytes serves as it is, one with other bytes stays and the
// project's file is copied beside it under a name that is free there and
// that the project does not use. A file named twice is copied once.
TEST(CopyProjectFiles, CopiesPlainNamesAndNeverOverwrites)
{
    kvtest::TempDir root;
    const fs::path from = root / "old";
    const fs::path to = root / "new";
    fs::create_directories(from);
    fs::create_directories(to);
    std::ofstream(from / "a.wav") << "sound a";
    std::ofstream(from / "b.wav") << "sound b";
    std::ofstream(from / "same.wav") << "the same";
    std::ofstream(to / "b.wav") << "theirs";
    std::ofstream(to / "b_1.wav") << "theirs too";
    std::ofstream(to / "same.wav") << "the same";
    std::ofstream(root / "secret.txt") << "secret";

    const ProjectFilesCopy copy = CopyProjectFiles(
        from, to, { "a.wav", "b.wav", "same.wav", "b_2.wav", "missing.wav", "../secret.txt", "", "b.wav" });
    EXPECT_TRUE(copy.failed.empty());
    EXPECT_EQ(Read(to / "a.wav"), "sound a");
    EXPECT_EQ(Read(from / "a.wav"), "sound a") << "the old folder keeps its copy";
    EXPECT_EQ(Read(to / "b.wav"), "theirs");
    EXPECT_EQ(Read(to / "b_1.wav"), "theirs too");
    EXPECT_EQ(Read(to / "b_3.wav"), "sound b") << "b_2.wav is a name of the project";
    EXPECT_EQ(copy.renamed, (std::vector<std::pair<std::string, std::string>> { { "b.wav", "b_3.wav" } }));
    EXPECT_EQ(copy.made, (std::vector<fs::path> { to / "a.wav", to / "b_3.wav" }));
    EXPECT_FALSE(fs::exists(to / "missing.wav"));
    EXPECT_FALSE(fs::exists(to / "secret.txt"));
    EXPECT_FALSE(fs::exists(root / "secret.txt.copy"));
}

} // namespace
} // namespace kv
