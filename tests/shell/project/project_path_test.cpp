/*
 * Checks the text rules for project paths: the default root for new projects, the split into name
 * and folder, the comparison of two paths and the file dialog's filter.
 */
#include "shell/project/project_path.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The last folder is dropped only when it equals the file's name without extension and the folder
// text is long enough. Counted with its final slash, "/w/ab/" has 6 characters, more than 2 + 3,
// and becomes "/w/"; "/demo/" has 6, not more than 4 + 3, and stays.
TEST(ProjectPath, DefaultProjectDirIsTheRootOfAProjectFolder)
{
    struct Case {
        const char* chosen;
        const char* expected;
    };
    const Case cases[] = {
        { "/work/demo/demo.kvr", "/work/" }, // inside a folder of its own name
        { "/work/demo.kvr", "/work/" }, // directly in the root
        { "/work/Demo/demo.kvr", "/work/Demo/" }, // the comparison is exact
        { "/work/demo2/demo.kvr", "/work/demo2/" },
        { "/work/xdemo/demo.kvr", "/work/xdemo/" }, // the whole last component
        { "/demo/demo.kvr", "/demo/" }, // folder text not longer than the name + 3
        { "/ab/ab.kvr", "/ab/" },
        { "/w/ab/ab.kvr", "/w/" },
        { "/demo.kvr", "/" },
        { "/a b/my project/my project.kvr", "/a b/" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultProjectDirFor(c.chosen), c.expected) << c.chosen;
}

// Only the last extension is cut, and the root folder keeps its slash.
TEST(ProjectPath, SplitGivesNameAndFolderWithoutTrailingSeparator)
{
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    };
    const Case cases[] = {
        { "/work/demo/demo.kvr", "demo", "/work/demo" },
        { "/demo.kvr", "demo", "/" },
        { "/work/my.demo.kvr", "my.demo", "/work" },
        { "/work/noext", "noext", "/work" },
    };
    for (const Case& c : cases) {
        const ProjectPathParts parts = SplitProjectPath(c.path);
        EXPECT_EQ(parts.name, c.name) << c.path;
        EXPECT_EQ(parts.folder, c.folder) << c.path;
    }
}

TEST(ProjectPath, SameProjectIgnoresLetterCaseOnly)
{
    EXPECT_TRUE(SameProjectPath("/Work/Demo/DEMO.kvr", "/work/demo/demo.KVR"));
    EXPECT_FALSE(SameProjectPath("/work/demo/demo.kvr", "/work/demo/demo2.kvr"));
}

TEST(ProjectPath, DialogFilterTakesQtsFormAndListsFilesWithoutExtension)
{
    // Labels and patterns alternate between bars. "*.*" becomes "*" because the former, as a
    // wildcard, needs a dot in the name.
    EXPECT_EQ(QtFileFilter("Kelvaro files (*.kvr)|*.kvr|All Files (*.*)|*.*||"),
        "Kelvaro files (*.kvr);;All Files (*)");
    EXPECT_EQ(QtFileFilter("Bilder|*.png;*.jpg||"), "Bilder (*.png *.jpg)");
}

} // namespace
} // namespace kv
