// What the SWF preview's information bar shows, computed without widgets:
// the facts line, which controls are enabled and the trackbar, from the shown
// movie and the player's state. Plain functions, GUI thread (they translate).
#pragma once

#include "shell/preview/recent_movies.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kv {

// The player as the information bar polls it.
struct PlayerPoll {
    bool playing = false;
    int currentFrame = 0; // from 0
    int totalFrames = 0;
};

struct InfoBarState {
    std::string text; // the facts line, or why the movie cannot be shown
    bool play = false;
    bool pause = false;
    bool rewind = false;
    bool trackbar = false;
    bool folder = false;
    bool browser = false;
    int trackMax = 0;
    int trackPos = 0;
    bool timer = false; // the 200 ms poll runs
};

// The whole bar for a movie whose file exists (fileSize is its size in bytes,
// also put into the record) or does not (fileSize < 0).
InfoBarState MovieInfoState(SwfMovieRecord& movie, long long fileSize, const PlayerPoll& player);

// What each 200 ms poll changes: the three buttons and the trackbar position.
void UpdateInfoBarState(InfoBarState& state, const PlayerPoll& player);

// One run of the facts line: the text up to and including a ':' is bold, up
// to and including a '|' (or the end) normal weight.
struct InfoTextRun {
    std::string text;
    bool bold = false;
};
std::vector<InfoTextRun> InfoTextRuns(const std::string& text);

// The movie's folder (for Folder) and its page, the folder + name + ".html"
// written beside the movie (for Browser).
std::filesystem::path MovieFolder(const std::filesystem::path& movie);
std::filesystem::path MoviePage(const std::filesystem::path& movie);

} // namespace kv
