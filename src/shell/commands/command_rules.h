// The update rules of the main frame's commands: from one snapshot of the
// program's state (FrameState), whether a command is enabled and checked.
// Plain values and functions; the frame takes the snapshot (widgets/
// frame_state.h) and the command table asks the rules before a command's
// own update rule. Any thread, though the snapshot is the GUI thread's.
#pragma once

#include "shell/commands/command_table.h"

#include <optional>
#include <string>

namespace kv {

// What the rules read. Times are ms; tool and zoom as the editing view keeps
// them; recordState as the recording control (100 idle ... 104 open).
struct FrameState {
    bool project = false; // the frame holds a current project
    bool view = false; // an editing view is active
    bool viewDocument = false; // the active view holds a project
    bool ready = false; // ... and its screen image exists
    int scene = 0; // 0 movie, 1 loading screen, 2 crop
    bool playing = false;
    bool dubbing = false;
    bool focus = false; // a focused object
    bool focusIsGroup = false;
    bool multiSelection = false; // the multi-selection is not empty
    int selectedSounds = 0; // sound objects in the multi-selection
    bool strip = false; // the timeline strip exists
    bool tree = false; // the object tree exists
    bool windows = false; // project windows are open
    bool projectOrPreviewActive = false; // the active child is a project or preview window
    int recordState = 100;
    bool mainWindowVisible = true;
    int tool = 0;
    int zoom = 100;
    bool canUndo = false;
    bool canRedo = false;
    // What Undo and Redo would take back or give again ("Move"); untranslated.
    std::string undoName;
    std::string redoName;
    // The clipboard holds something to paste; the paste command's own rule
    // looks at the clipboard itself, so the snapshot may leave this true.
    bool pasteAvailable = true;
    bool timeRange = false; // a range is marked on the timeline strip
    bool actionAtPosition = false; // an action or label within 25 ms of the position
    int stopFlags = 0;
    bool atStart = false;
    bool atEnd = false;
    bool loadingScreen = false; // the project has a loading screen
    int playBarStyle = 0;
    bool mainToolbarShown = false;
    bool editToolbarShown = false;
    bool timelineShown = false;
    bool trackShown = false; // the view shows the mouse track
    bool viewRectShown = false;
    bool objectTips = false;
};

// The command's state under its rule; none when the command has no rule of
// its own here (always enabled, or left to the handler's own rule).
std::optional<CommandState> CommandRule(int id, const FrameState& s);

// The words a command's menu text shows after its own: what Undo and Redo
// would take back or give again; empty for the others.
std::string CommandDetail(int id, const FrameState& s);

// The commands that run without stopping a running playback first.
bool IsPlayCommand(int id);

// The zoom preset command for a percentage; 0 when there is none.
int ZoomPresetPercent(int id);

} // namespace kv
