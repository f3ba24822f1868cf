/*
 * Checks the rules for a new project's folder: how root and name are joined, which names are
 * accepted, and what CheckProjectFolder reports for a path. A problem with a name comes back as a
 * message, with an empty string meaning the name is fine. The folder check works on the real file
 * system but must leave no new folder behind.
 */
#include "dialogs/new_project/project_folder_rule.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

TEST(ProjectFolderRule, FolderFromRootAndName)
{
    const struct {
        const char *root, *name, *folder;
    } table[] = {
        { "/", "demo", "/demo" },
        { "/home/ann/work", "demo", "/home/ann/work/demo" },
        { "/home/ann/work/", "demo", "/home/ann/work/demo" },
        { "", "demo", "demo" },
        { "/home/ann/work", "", "/home/ann/work/" },
        { "/home/ann/work/", "", "/home/ann/work/" },
        { "/srv", " two words ", "/srv/ two words " },
    };
    // One slash joins the parts, whether or not the root ends in one. An empty root adds none, and
    // spaces in the name are kept.
    for (const auto& row : table)
        EXPECT_EQ(ProjectFolderOf(row.root, row.name), row.folder) << row.root << " + " << row.name;
}

TEST(ProjectFolderRule, NamesMustNameOneFolder)
{
    EXPECT_EQ(ProjectNameProblem(""), "Project name can't empty");
    for (const char* bad : { "a/b", "..", ".", "/abs", "../up" })
        EXPECT_NE(ProjectNameProblem(bad), "") << bad;
    // Dots are refused only when they are the whole name or a path part, so "..a" passes.
    for (const char* good : { "demo", "my demo", "v1.2", "..a" })
        EXPECT_EQ(ProjectNameProblem(good), "") << good;
}

TEST(ProjectFolderRule, CheckTellsFreeExistingAndImpossibleFoldersAndLeavesNothingBehind)
{
    kvtest::TempDir dir;
    const auto free = dir.path() / "new";
    EXPECT_EQ(CheckProjectFolder(free, nullptr), FolderCheck::Free);
    EXPECT_FALSE(std::filesystem::exists(free));

    std::filesystem::create_directory(dir.path() / "old");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // check.
    std::ofstream(dir.path() / "old" / "notes.txt") << "keep";
    EXPECT_EQ(CheckProjectFolder(dir.path() / "old", nullptr), FolderCheck::Exists);
    // A plain file takes the name just as a folder does, so it also counts as existing.
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_EQ(CheckProjectFolder(dir.path() / "file", nullptr), FolderCheck::Exists);

    // A root that does not exist yet is made with the project folder.
    EXPECT_EQ(CheckProjectFolder(dir.path() / "missing" / "deeper", nullptr), FolderCheck::Free);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));

    std::string why;
    // No folder can be made below a plain file. The second argument receives the reason; the calls
    // above pass null to do without it.
    EXPECT_EQ(CheckProjectFolder(dir.path() / "file" / "below", &why), FolderCheck::Failed);
    EXPECT_FALSE(why.empty());
}

} // namespace
} // namespace kv
