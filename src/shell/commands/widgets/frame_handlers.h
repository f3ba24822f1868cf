// Handlers of the commands the main frame carries out itself. Each group
// installs its handlers and update rules into the frame's command table.
#pragma once

#include <functional>

namespace kv {

class CMainFrame;

// Standard toolbar, Edit toolbar, Time line and Status bar: show or hide the
// bar, checked while it is shown.
void InstallViewBarCommands(CMainFrame& frame);
// About, Help, Exit and the console dialog.
void InstallAppCommands(CMainFrame& frame);
// Cascade, Tile and Arrange Icons (while project windows are open) and
// bringing the main window back from the tray.
void InstallWindowCommands(CMainFrame& frame);
// Open, Save, Save as, Close and Close all, the recent projects and the
// sample projects.
void InstallFileCommands(CMainFrame& frame);
// Properties, Document Properties, the loading screen and the mouse sounds
// of the active project.
void InstallMovieCommands(CMainFrame& frame);
// Properties opens the mouse sheet instead of the movie's properties while
// this says the timeline's mouse row is selected; the timeline installs it.
void SetMouseRowSelectedQuery(std::function<bool()> query);

} // namespace kv
