#include "shell/project/recent_projects.h"

#include "platform/profile.h"
#include "platform/profile_register.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using Paths = std::vector<std::string>;

TEST(RecentProjects, KeepsFiveNewestFirstWithoutDuplicates)
{
    struct Case {
        const char* what;
        Paths added; // in order
        Paths expected; // newest first
    };
    const Case cases[] = {
        { "newest first", { "A", "B", "C" }, { "C", "B", "A" } },
        { "a sixth drops the oldest", { "A", "B", "C", "D", "E", "F" }, { "F", "E", "D", "C", "B" } },
        { "reopening moves to the top", { "A", "B", "C", "D", "E", "C" }, { "C", "E", "D", "B", "A" } },
        { "reopening the head changes nothing", { "A", "B", "B" }, { "B", "A" } },
        { "an empty path is ignored", { "A", "", "B" }, { "B", "A" } },
        { "comparison is exact", { "/p/Demo.kvr", "/p/demo.kvr" }, { "/p/demo.kvr", "/p/Demo.kvr" } },
    };
    for (const Case& c : cases) {
        RecentProjects recent;
        for (const std::string& path : c.added)
            recent.Add(path);
        EXPECT_EQ(recent.entries(), c.expected) << c.what;
    }
}

TEST(RecentProjects, MenuIdsCountFromTheNewest)
{
    RecentProjects recent;
    for (const char* path : { "A", "B", "C" })
        recent.Add(path);
    EXPECT_EQ(recent.PathOfCommand(104), "C");
    EXPECT_EQ(recent.PathOfCommand(106), "A");
    EXPECT_EQ(recent.PathOfCommand(107), "");
    EXPECT_EQ(recent.PathOfCommand(103), "");
}

TEST(RecentProjects, ProfileHoldsTheOldestUnderNumberZero)
{
    kvtest::ScopedProfile profile;
    WriteSetting(setting::recent_num, 3);
    WriteSetting(setting::recent_file, 0, "A");
    WriteSetting(setting::recent_file, 1, "B");
    WriteSetting(setting::recent_file, 2, "C");
    WriteSetting(setting::recent_file, 3, "left over");

    RecentProjects recent;
    recent.Load();
    EXPECT_EQ(recent.entries(), (Paths { "C", "B", "A" }));

    WriteSetting(setting::recent_file, 0, "changed");
    ASSERT_TRUE(recent.Save());
    EXPECT_EQ(ReadSetting(setting::recent_num), 3);
    EXPECT_EQ(ReadSetting(setting::recent_file, 0), "A");
    EXPECT_EQ(ReadSetting(setting::recent_file, 1), "B");
    EXPECT_EQ(ReadSetting(setting::recent_file, 2), "C");
    EXPECT_EQ(ReadSetting(setting::recent_file, 3), "left over") << "numbers beyond the count stay";

    // A stored list longer than five keeps its five newest distinct entries;
    // a count that is negative reads nothing.
    WriteSetting(setting::recent_num, 7);
    const char* stored[] = { "1", "2", "3", "4", "5", "6", "3" };
    for (int i = 0; i < 7; ++i)
        WriteSetting(setting::recent_file, i, stored[i]);
    recent.Load();
    EXPECT_EQ(recent.entries(), (Paths { "3", "6", "5", "4", "2" }));
    WriteSetting(setting::recent_num, -2);
    recent.Load();
    EXPECT_TRUE(recent.entries().empty());
}

} // namespace
} // namespace kv
