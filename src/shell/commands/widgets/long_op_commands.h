// The Tools menu's whole-movie operations on the active project: Compress
// Movie and Movie Size on a worker behind the progress dialog, Split and
// Merge behind the status window. Each works on a copy of the project and
// puts the copy in its place only once it has succeeded, so Cancel or a
// failure leaves the project as it was. GUI thread only.
#pragma once

#include <functional>
#include <optional>

class QWidget;

namespace kv {

class CMainFrame;
class glimpser;

// What the Movie Size dialog chose.
struct MovieSizeChoice {
    int width = 0; // pixels
    int height = 0; // pixels
    bool smooth = false;
};

// The dialog Movie Size asks with (the movie's size dialog unless a test
// installs another); none means the user cancelled. Movie Size is disabled
// while an empty one is set.
using MovieSizeDialog = std::function<std::optional<MovieSizeChoice>(QWidget* owner, const glimpser& movie)>;
void SetMovieSizeDialog(MovieSizeDialog dialog);

// Scales the active project to width × height on a worker with the progress
// dialog; false when it was cancelled, failed, refused at the question that
// the undo list will be emptied, or there is no project. The movie's own
// size changes nothing and keeps the undo list (true).
bool ResizeActiveMovie(CMainFrame& frame, int width, int height, bool smooth);

// A dub is recording now.
bool IsDubbing();

// Recompresses the active project on a worker with the progress dialog and
// reports the sizes; false when it was cancelled or failed.
bool CompressActiveMovie(CMainFrame& frame);

} // namespace kv
