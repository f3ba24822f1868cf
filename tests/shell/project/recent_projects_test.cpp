#include "shell/project/recent_projects.h"

#include "platform/profile.h"
#include "platform/profile_register.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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

// File names are bytes: a project whose name is not UTF-8 comes back from
// the list exactly after a restart (a new profile reading the same file), so
// it opens again; a UTF-8 name stays plain text, as every version reads it.
TEST(RecentProjects, NamesThatAreNotUtf8ComeBackByteForByteAfterARestart)
{
    kvtest::TempDir dir;
    const std::string latin1 = (dir / "caf\xe9 & co.kvr").string();
    std::ofstream(latin1) << "x";
    const Paths stored = {
        latin1,
        "/p/caf\xc3\xa9.kvr", // UTF-8
        "/p/\xff\xfe\x80.kvr", // no text at all
        "/p/a\xc3(.kvr", // a sequence cut short
    };
    kvtest::ScopedProfile profile;
    RecentProjects recent;
    for (auto it = stored.rbegin(); it != stored.rend(); ++it)
        recent.Add(*it);
    ASSERT_EQ(recent.entries(), stored);
    ASSERT_TRUE(recent.Save());

    Profile restarted(profile.profile().fileName());
    Profile* const previous = setProfile(&restarted);
    RecentProjects reread;
    reread.Load();
    EXPECT_EQ(reread.entries(), stored);
    EXPECT_TRUE(std::filesystem::exists(reread.PathOfCommand(RecentProjects::kFirstCommand)));
    EXPECT_EQ(ReadSetting(setting::recent_file, 2), "/p/caf\xc3\xa9.kvr") << "plain text";

    EXPECT_EQ(ReadSetting(setting::recent_file, 1), "") << "an older reader skips a name of bytes";

    // Entries stored as text, as earlier versions stored every name, read as
    // they always did.
    WriteSetting(setting::recent_file, 3, "/p/older.kvr");
    reread.Load();
    EXPECT_EQ(reread.entries(),
        (Paths { "/p/older.kvr", "/p/caf\xc3\xa9.kvr", "/p/\xff\xfe\x80.kvr", "/p/a\xc3(.kvr" }));
    reread.Add("/p/new.kvr");
    reread.Save();
    EXPECT_EQ(ReadSetting(setting::recent_file, 3), "/p/older.kvr");
    EXPECT_EQ(ReadSetting(setting::recent_file, 4), "/p/new.kvr");
    setProfile(previous);
}

// The menu shows every name readably: UTF-8 as it is, a byte that is no
// part of a character and a control character as \xHH, a character that
// turns the text's direction as \uHHHH, '&' as itself.
TEST(RecentProjects, MenuTextShowsBytesThatAreNotTextEscaped)
{
    const struct {
        std::string path, text;
    } cases[] = {
        { "/p/caf\xc3\xa9 & co.kvr", "/p/caf\xc3\xa9 && co.kvr" },
        { "/p/caf\xe9.kvr", "/p/caf\\xE9.kvr" },
        { "/p/\xff\xfe\x80.kvr", "/p/\\xFF\\xFE\\x80.kvr" },
        { "/p/a\xc3(.kvr", "/p/a\\xC3(.kvr" }, // a sequence cut short
        { "/p/two\nlines\x7f.kvr", "/p/two\\x0Alines\\x7F.kvr" },
        { "/p/\xe2\x82\xac\xe2\x82.kvr", "/p/\xe2\x82\xac\\xE2\\x82.kvr" }, // whole, then cut
        // Shown as it is, "/p/\u202Egpj.kvr" would read "/p/rvk.jpg".
        { "/p/\xe2\x80\xaegpj.kvr", "/p/\\u202Egpj.kvr" },
        { "/p/\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c.kvr", "/p/\\u200E\\u200F\\u061C.kvr" },
        { "/p/\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9.kvr", "/p/\\u202A\\u2066\\u2069.kvr" },
        // Shown as they are, these would break the line or draw nothing.
        { "/p/pay\u2028roll\u0085x\u200By\uFEFFz\u034F.kvr",
            "/p/pay\\u2028roll\\u0085x\\u200By\\uFEFFz\\u034F.kvr" },
        // Their neighbours are ordinary characters.
        { "/p/\xe2\x80\x8a\xe2\x80\xaf\xe2\x81\xb0.kvr", "/p/\xe2\x80\x8a\xe2\x80\xaf\xe2\x81\xb0.kvr" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecentMenuText(c.path), c.text) << c.path;
}

} // namespace
} // namespace kv
