#include "export/names_beside_movie.h"

#include "export/html_page.h"
#include "export/page_player.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> swfPageFiles(const fs::path& movie)
{
    return { SwfPagePath(movie), MovieScriptPath(movie) };
}

std::vector<fs::path> gifPageFiles(const fs::path& gif)
{
    return { GifPagePath(gif) };
}

// A movie whose name takes the file system's longest name leaves no room for
// its page, whose name is longer; the name that fits is cut just so far,
// before the extension and never inside a character.
TEST(NamesBesideMovie, AMovieNameIsShortenedJustEnoughForItsPageToFit)
{
    kvtest::TempDir dir;
    const size_t longest = LongestFileName(dir.path());
    ASSERT_GE(longest, 64u);
    const std::string euro = "\xE2\x82\xAC"; // three bytes
    const auto named = [&](std::string stem, const char* extension) { return dir / (stem + extension); };
    const std::string full(longest - 4, 'm'); // with ".swf", the longest name
    const struct {
        const char* what;
        fs::path movie;
        FilesNamedAfter namedAfter;
        fs::path fits; // empty: no name fits
    } cases[] = {
        { "a short name fits as it is", dir / "demo.swf", swfPageFiles, dir / "demo.swf" },
        { "the SWF page is one byte longer", named(full, ".swf"), swfPageFiles,
            named(full.substr(1), ".swf") },
        { "the GIF page five bytes", named(full, ".gif"), gifPageFiles, named(full.substr(5), ".gif") },
        { "the cut falls inside a character", named(full.substr(3) + euro, ".swf"), swfPageFiles,
            named(full.substr(3), ".swf") },
        { "a name without an extension", dir / full, swfPageFiles, dir / full.substr(0, full.size() - 1) },
        { "a name whose page cannot fit", dir / "m.gif",
            [&](const fs::path&) { return std::vector { dir / std::string(longest + 1, 'p') }; },
            fs::path() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path fits = MovieNameThatFits(c.movie, c.namedAfter);
        EXPECT_EQ(fits, c.fits);
        EXPECT_EQ(FirstNameTooLong(c.movie, c.namedAfter).empty(), c.fits == c.movie);
        if (!fits.empty()) {
            EXPECT_TRUE(FirstNameTooLong(fits, c.namedAfter).empty());
        }
    }
    // The page that does not fit is the one named.
    EXPECT_EQ(FirstNameTooLong(named(full, ".gif"), gifPageFiles), GifPagePath(named(full, ".gif")));
}

} // namespace
} // namespace kv
