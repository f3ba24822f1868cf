/*
 * Checks how a movie record and a player poll become what the preview's information bar shows: its
 * text, its enabled controls and its track position. MovieInfoState builds a whole state, and
 * UpdateInfoBarState then changes that state in place at each poll. InfoTextRuns cuts a facts line
 * into bold and plain pieces.
 */
#include "shell/preview/info_bar_state.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(InfoBarState, FactsOfAnExistingMovieAndTheControls)
{
    SwfMovieRecord movie { "/m/intro.swf", 800, 600, 0, 1, 12345 };
    // Both figures are cut, not rounded: 5000 / 1024 is 4.88 and gives 4kb, 12345 ms gives 12s.
    InfoBarState s = MovieInfoState(movie, 5000, { false, 0, 40 });
    EXPECT_EQ(s.text, "quality: high | length: 12s | file size: 4kb | width: 800 | height: 600");
    EXPECT_EQ(movie.fileSize, 5000);
    EXPECT_TRUE(s.play);
    EXPECT_FALSE(s.pause);
    EXPECT_FALSE(s.rewind);
    EXPECT_TRUE(s.trackbar && s.folder && s.browser && s.timer);
    EXPECT_EQ(s.trackMax, 40);

    movie.quality = 0;
    EXPECT_NE(MovieInfoState(movie, 5000, {}).text.find("quality: low"), std::string::npos);

    struct Poll {
        PlayerPoll player;
        bool play, pause, rewind;
    } polls[] = {
        { { true, 7, 40 }, false, true, true },
        { { false, 7, 40 }, true, false, true },
        { { false, 0, 40 }, true, false, false },
    };
    // One state passes through every row, so a button left over from the row before would fail
    // here.
    for (const Poll& p : polls) {
        UpdateInfoBarState(s, p.player);
        EXPECT_EQ(s.play, p.play);
        EXPECT_EQ(s.pause, p.pause);
        EXPECT_EQ(s.rewind, p.rewind);
        EXPECT_EQ(s.trackPos, p.player.currentFrame);
    }
}

TEST(InfoBarState, MissingMovieSaysSoAndDisablesEverything)
{
    SwfMovieRecord movie { "/gone/intro.swf", 800, 600, 123, 1, 1000 };
    // A size of -1 stands for no file and outweighs the poll, whose running movie would otherwise
    // enable pause and rewind.
    InfoBarState s = MovieInfoState(movie, -1, { true, 5, 40 });
    EXPECT_EQ(s.text, "Not exist file : /gone/intro.swf");
    EXPECT_FALSE(s.play || s.pause || s.rewind || s.trackbar || s.folder || s.browser || s.timer);
    // The -1 must not replace the size already on record.
    EXPECT_EQ(movie.fileSize, 123);
}

TEST(InfoBarState, FactsLineRunsAreBoldUpToEachColon)
{
    const std::vector<InfoTextRun> runs = InfoTextRuns("quality: high | length: 3s");
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, "quality:");
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[1].text, " high |");
    EXPECT_FALSE(runs[1].bold);
    EXPECT_EQ(runs[2].text, " length:");
    EXPECT_EQ(runs[3].text, " 3s");
    EXPECT_FALSE(runs[3].bold);
}

TEST(InfoBarState, FolderAndPageOfTheMovie)
{
    EXPECT_EQ(MovieFolder("/m/intro.swf"), std::filesystem::path("/m"));
    EXPECT_EQ(MoviePage("/m/intro.swf"), std::filesystem::path("/m/intro.html"));
}

} // namespace
} // namespace kv
