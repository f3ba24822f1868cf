/*
 * Exercises staging a folder beside its target and swapping it in whole, on real files in a
 * temporary directory. A StagedFolder is made from a parent descriptor, a target name and the
 * target's path, filled through WriteFile, then moved by PutInPlace; when it is destroyed without
 * having been placed, its content goes. The remaining tests cover sweeping up after dead
 * processes, and tallying and removing trees without following links. namesIn and readText check
 * the outcome on disk.
 */
#include "platform/folder_swap.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Hidden names are listed too, so a leftover staging folder, whose name starts with a dot, makes a
// comparison fail. The set frees the checks from directory order.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

FileResult writeText(const StagedFolder& folder, const std::string& name, const std::string& text)
{
    return folder.WriteFile(name, { reinterpret_cast<const uint8_t*>(text.data()), text.size() });
}

// The one staging folder in folder.
std::string stagingIn(const fs::path& folder)
{
    // The names come in sorted order and the first match wins; an empty result means there is
    // none.
    for (const std::string& name : namesIn(folder))
        if (name.find(".tmp-") != std::string::npos)
            return name;
    return {};
}

TEST(FolderSwap, AStagedFolderTakesItsTargetsPlaceWhole)
{
    kvtest::TempDir dir;
    const UniqueFd parent(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A new target, then one that replaces it: the old content goes with it.
    for (const char* text : { "first", "second" }) {
        StagedFolder staged(parent.get(), "player", dir / "player");
        ASSERT_TRUE(staged.result()) << staged.result().error;
        ASSERT_TRUE(writeText(staged, std::string(text) + ".js", text));
        EXPECT_FALSE(fs::exists(dir / "player" / (std::string(text) + ".js")));
        const FileResult placed = staged.PutInPlace();
        ASSERT_TRUE(placed) << placed.error;
        // On the second pass first.js must be gone: the folder is replaced, not merged.
        EXPECT_EQ(namesIn(dir / "player"), (std::set<std::string> { std::string(text) + ".js" }));
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> { "player" })) << "no staging folder left";
    }
}

// A file or a link at the target is in the way: it stays, and so does the
// folder the link leads to, untouched; the staged folder goes.
TEST(FolderSwap, SomethingThatIsNotAFolderAtTheTargetStays)
{
    kvtest::TempDir dir;
    const UniqueFd parent(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    fs::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere" / "a.js") << "someone's";
    const std::function<void()> makers[] = {
        [&] { std::ofstream(dir / "player") << "a file"; },
        [&] { fs::create_directory_symlink(dir / "elsewhere", dir / "player"); },
    };
    for (const auto& make : makers) {
        // Clears what the previous maker left. It removes a link itself, not the folder behind it,
        // and on the first pass finds nothing, which is no error.
        fs::remove(dir / "player");
        make();
        // symlink_status looks at the link itself; status would follow it and report a folder.
        const fs::file_status before = fs::symlink_status(dir / "player");
        {
            // The inner block ends the StagedFolder's life before the checks below, which expect
            // its staging folder to be gone.
            StagedFolder staged(parent.get(), "player", dir / "player");
            ASSERT_TRUE(writeText(staged, "a.js", "ours"));
            const FileResult r = staged.PutInPlace();
            EXPECT_FALSE(r);
            EXPECT_NE(r.error.find("a file is in the way"), std::string::npos) << r.error;
        }
        EXPECT_EQ(fs::symlink_status(dir / "player").type(), before.type());
        EXPECT_EQ(readText(dir / "elsewhere" / "a.js"), "someone's");
        EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> { "player", "elsewhere" }));
    }
}

// Someone renames the fresh folder away and puts a link to another folder at
// its name: what is written goes into the folder that was made, never through
// the link, and the link is not put in place.
TEST(FolderSwap, AStagedFolderSwappedForALinkIsNeverWrittenThroughAndNotPutInPlace)
{
    kvtest::TempDir dir;
    const UniqueFd parent(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    fs::create_directories(dir / "victim");
    std::ofstream(dir / "victim" / "ruffle.js") << "the victim's";
    fs::create_directories(dir / "player");
    std::ofstream(dir / "player" / "ruffle.js") << "the old player";
    {
        StagedFolder staged(parent.get(), "player", dir / "player");
        const std::string name = stagingIn(dir.path());
        ASSERT_FALSE(name.empty());
        // The renamed folder is still the same directory, so the write below must land in moved
        // although the name the staging folder had now leads to victim.
        fs::rename(dir / name, dir / "moved");
        fs::create_directory_symlink(dir / "victim", dir / name);
        ASSERT_TRUE(writeText(staged, "ruffle.js", "the new player"));
        EXPECT_EQ(readText(dir / "moved" / "ruffle.js"), "the new player");
        const FileResult r = staged.PutInPlace();
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find("was replaced by something else"), std::string::npos) << r.error;
    }
    EXPECT_EQ(namesIn(dir / "victim"), (std::set<std::string> { "ruffle.js" }));
    EXPECT_EQ(readText(dir / "victim" / "ruffle.js"), "the victim's");
    // Links are not followed here, so a link put at player would fail the check even though it
    // leads to a folder.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "player")));
    EXPECT_EQ(readText(dir / "player" / "ruffle.js"), "the old player");
    EXPECT_TRUE(fs::is_empty(dir / "moved")) << "what it wrote went with its folder";
}

// Staging folders of a process that is gone go, links among them removed and
// never followed; a live process's stay, and so does anything else.
TEST(FolderSwap, OnlyTheStagingFoldersOfGoneProcessesAreRemoved)
{
    kvtest::TempDir dir;
    const UniqueFd parent(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    fs::create_directories(dir / "victim" / "sub");
    std::ofstream(dir / "victim" / "sub" / "keep") << "keep";
    // The parts are a dot, the target's name, .tmp-, a process id and six characters. The test's
    // own id stands for a process that is running.
    const std::string live = ".player.tmp-" + std::to_string(::getpid()) + "-abcdef";
    // Linux process ids stay below 4194304 (2 to the 22nd), so the ids used from here on cannot
    // belong to a running process.
    fs::create_directories(dir / ".player.tmp-999999999-abcdef" / "x");
    fs::create_directories(dir / ".player.tmp-4194999-abcdef" / "x");
    fs::create_directory_symlink(dir / "victim", dir / ".player.tmp-4194998-abcdef");
    fs::create_directories(dir / live);
    fs::create_directories(dir / ".player.tmp-4194997-ab"); // not a staging name
    // Well-formed, and its process is gone, but it belongs to another target, so a sweep for
    // player leaves it.
    fs::create_directories(dir / ".other.tmp-4194996-abcdef");
    RemoveStaleStagingFolders(parent.get(), "player");
    EXPECT_EQ(namesIn(dir.path()),
        (std::set<std::string> { "victim", live, ".player.tmp-4194997-ab", ".other.tmp-4194996-abcdef" }));
    EXPECT_EQ(readText(dir / "victim" / "sub" / "keep"), "keep");
    EXPECT_TRUE(IsLiveStagingFolder(live));
    EXPECT_FALSE(IsLiveStagingFolder(".other.tmp-4194996-abcdef"));
    EXPECT_FALSE(IsLiveStagingFolder("player"));
}

TEST(FolderSwap, ATreeIsTalliedAndRemovedWithoutFollowingItsLinks)
{
    kvtest::TempDir dir;
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "big") << std::string(5000, 'x');
    fs::create_directories(dir / "parts" / "sub" / "deeper");
    std::ofstream(dir / "parts" / "1.js") << "12345";
    std::ofstream(dir / "parts" / "sub" / "2.js") << "123";
    fs::create_directory_symlink(dir / "outside", dir / "parts" / "sub" / "link");

    FolderTally tally;
    ASSERT_TRUE(TallyFolder(dir / "parts", tally));
    EXPECT_EQ(tally.files, 3u) << "the link counts as a file";
    // These are sub and deeper; parts itself is not counted.
    EXPECT_EQ(tally.folders, 2u);
    // A link adds the length of the path it holds, not the 5000 bytes of the file behind it.
    EXPECT_EQ(tally.bytes, 5u + 3u + fs::read_symlink(dir / "parts" / "sub" / "link").native().size());
    fs::create_directory_symlink(dir / "parts", dir / "to parts");
    EXPECT_FALSE(TallyFolder(dir / "to parts", tally)) << "a link to a folder is no folder";
    EXPECT_FALSE(TallyFolder(dir / "parts" / "1.js", tally));

    const UniqueFd parent(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_TRUE(RemoveTreeAt(parent.get(), "parts"));
    // parts is already gone, so this link now dangles; it must be removed all the same, as a link
    // and not as a folder.
    EXPECT_TRUE(RemoveTreeAt(parent.get(), "to parts"));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string> { "outside" }));
    EXPECT_EQ(fs::file_size(dir / "outside" / "big"), 5000u);
}

} // namespace
} // namespace kv
