#include "export/page_player.h"

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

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

TEST(PagePlayer, ThePlayerAndTheMoviesScriptGoBesideTheMovie)
{
    kvtest::TempDir dir;
    fs::create_directories(dir / "program" / "ruffle");
    std::ofstream(dir / "program" / "ruffle" / "ruffle.js") << "player";
    std::ofstream(dir / "program" / "ruffle" / "a.wasm") << "module";
    fs::create_directories(dir / "out" / "ruffle");
    std::ofstream(dir / "out" / "ruffle" / "ruffle.js") << "an older player";
    std::ofstream(dir / "out" / "my movie.swf") << "foobar";

    const FileResult r = WritePagePlayerFiles(dir / "program", dir / "out" / "my movie.swf");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player");
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "a.wasm"), "module");
    EXPECT_EQ(readText(dir / "out" / "my movie.js"), "var kelvaroMovie = \"Zm9vYmFy\";\n");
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
