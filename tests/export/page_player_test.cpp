#include "export/page_player.h"

#include "platform/atomic_file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p)
{
    std::vector<uint8_t> bytes;
    return ReadWholeFile(p, bytes) ? std::string(bytes.begin(), bytes.end()) : std::string("(unreadable)");
}

TEST(PagePlayer, Base64OfTheStandardVectors)
{
    const std::pair<std::string, std::string> cases[]
        = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" },
              { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" }, { std::string("\xFB\xFF\x00", 3), "+/8A" } };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(Base64({ reinterpret_cast<const uint8_t*>(text.data()), text.size() }), want) << text;
}

// The program folder's player: a few named files, one of them large enough
// for a disk limit to stop its copy.
void makeProgramPlayer(const fs::path& program, const std::string& version)
{
    fs::create_directories(program / "ruffle");
    std::ofstream(program / "ruffle" / "ruffle.js") << "player " << version;
    std::ofstream(program / "ruffle" / "a.wasm.js") << "module " << version << std::string(40000, 'x');
    std::ofstream(program / "ruffle" / "LICENSE") << "licence";
}

// Every name in the folder, hidden ones too.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

ino_t inodeOf(const fs::path& p)
{
    struct stat st { };
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(PagePlayer, ThePlayerAndTheMoviesScriptGoBesideTheMovie)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "2");
    // An older player there, with a file the new one no longer has.
    fs::create_directories(dir / "out" / "ruffle");
    std::ofstream(dir / "out" / "ruffle" / "ruffle.js") << "an older player";
    std::ofstream(dir / "out" / "ruffle" / "b.wasm") << "an older module";
    std::ofstream(dir / "out" / "my movie.swf") << "foobar";

    const FileResult r = WritePagePlayerFiles(dir / "program", dir / "out" / "my movie.swf");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(
        namesIn(dir / "out" / "ruffle"), (std::set<std::string> { "ruffle.js", "a.wasm.js", "LICENSE" }));
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 2");
    EXPECT_EQ(readText(dir / "out" / "my movie.js"), "var kelvaroMovie = \"Zm9vYmFy\";\n");
    EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string> { "ruffle", "my movie.swf", "my movie.js" }));
}

TEST(PagePlayer, PagesOfOneFolderShareOnePlayer)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "1");
    fs::create_directories(dir / "out");
    for (const char* movie : { "one.swf", "two.swf" })
        std::ofstream(dir / "out" / movie) << movie;
    ASSERT_TRUE(WritePagePlayerFiles(dir / "program", dir / "out" / "one.swf"));
    const ino_t first = inodeOf(dir / "out" / "ruffle");
    // The same player: the folder is left as it is.
    ASSERT_TRUE(WritePagePlayerFiles(dir / "program", dir / "out" / "two.swf"));
    EXPECT_EQ(inodeOf(dir / "out" / "ruffle"), first);
    // A newer program's player takes its place, for every page of the folder.
    makeProgramPlayer(dir / "program", "2");
    ASSERT_TRUE(WritePagePlayerFiles(dir / "program", dir / "out" / "one.swf"));
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 2");
    EXPECT_EQ(
        namesIn(dir / "out"), (std::set<std::string> { "ruffle", "one.swf", "one.js", "two.swf", "two.js" }));
}

// What the export asks about before it replaces the player's folder beside
// a movie: anything there but the program's own player as it is.
TEST(PagePlayer, AFolderThereThatIsNotThisPlayerIsOneToReplace)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "2");
    const fs::path movie = dir / "out" / "movie.swf";
    const fs::path there = dir / "out" / "ruffle";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool replaced;
    };
    const Case cases[] = {
        { "nothing there", [] {}, false },
        { "this player", [&] { fs::copy(dir / "program" / "ruffle", there); }, false },
        { "an older player",
            [&] {
                fs::copy(dir / "program" / "ruffle", there);
                std::ofstream(there / "ruffle.js") << "player 1";
            },
            true },
        { "this player and a file of the user's",
            [&] {
                fs::copy(dir / "program" / "ruffle", there);
                std::ofstream(there / "notes.txt") << "notes";
            },
            true },
        { "a file of that name", [&] { std::ofstream(there) << "a file"; }, true },
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        c.make();
        EXPECT_EQ(PagePlayerFolderToReplace(dir / "program", movie), c.replaced ? there : fs::path())
            << c.what;
        // A program without its player replaces nothing.
        EXPECT_EQ(PagePlayerFolderToReplace(dir / "no program", movie), fs::path()) << c.what;
    }
}

TEST(PagePlayer, AFailedOrCancelledCopyLeavesTheFolderThereAsItWas)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "2");
    fs::create_directories(dir / "out" / "ruffle");
    std::ofstream(dir / "out" / "ruffle" / "ruffle.js") << "player 1";
    // A copy that a killed export left behind goes; a live one's stays.
    fs::create_directories(dir / "out" / ".ruffle.tmp-999999999-abcdef" / "x");
    const std::string live = ".ruffle.tmp-" + std::to_string(::getpid()) + "-abcdef";
    fs::create_directories(dir / "out" / live);

    struct Case {
        const char* what;
        int cancelAt; // cancels at this question (counting from 1); 0 never
        bool diskFull;
    };
    const Case cases[] = {
        { "cancelled before the first file", 1, false },
        { "cancelled after the second file", 3, false },
        { "cancelled once every file was copied", 4, false },
        { "the disk is full", 0, true },
    };
    for (const Case& c : cases) {
        int asked = 0;
        const CopyCancelled cancelled = [&] { return ++asked == c.cancelAt; };
        FileResult r;
        {
            std::optional<kvtest::FileSizeLimit> limit;
            if (c.diskFull)
                limit.emplace(1000);
            r = CopyPagePlayer(dir / "program", dir / "out", cancelled);
        }
        EXPECT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string> { "ruffle", live })) << c.what;
        EXPECT_EQ(namesIn(dir / "out" / "ruffle"), (std::set<std::string> { "ruffle.js" })) << c.what;
        EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 1") << c.what;
    }
    // Then, not stopped, the copy replaces it.
    ASSERT_TRUE(CopyPagePlayer(dir / "program", dir / "out", [] { return false; }));
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 2");
    EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string> { "ruffle", live }));
}

TEST(PagePlayer, AMissingPlayerOrMovieIsReported)
{
    kvtest::TempDir dir;
    std::ofstream(dir / "movie.swf") << "swf";
    FileResult r = WritePagePlayerFiles(dir / "no program", dir / "movie.swf");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("player is missing"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(dir / "movie.js"));

    fs::create_directories(dir / "program" / "ruffle");
    std::ofstream(dir / "program" / "ruffle" / "ruffle.js") << "player";
    std::ofstream(dir / "ruffle") << "a file in the way";
    EXPECT_FALSE(WritePagePlayerFiles(dir / "program", dir / "movie.swf"));
    EXPECT_FALSE(WriteMovieScript(dir / "none.swf", dir / "none.js"));
    EXPECT_FALSE(fs::exists(dir / "none.js"));
}

} // namespace
} // namespace kv
