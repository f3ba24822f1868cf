// Handlers of the commands the main frame carries out itself. Each group
// installs its handlers and update rules into the frame's command table.
#pragma once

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
// The flag commands of the timeline's strip (on the active project) and the
// object tips' switch.
void InstallTimelineCommands(CMainFrame& frame);
// File > New and the recording commands (start, stop, pause, resume).
void InstallRecordCommands(CMainFrame& frame);
// Properties, Document Properties, the loading screen and the mouse sounds
// of the active project.
void InstallMovieCommands(CMainFrame& frame);
// The mouse tools, Undo, Delete, layer order and Esc on the active editing view.
void InstallEditToolCommands(CMainFrame& frame);
// Export SWF on the active project.
void InstallExportCommands(CMainFrame& frame);
// Cut, Copy, Paste and the frame picture (copied, or saved by ScreenShot)
// of the active editing view.
void InstallClipboardCommands(CMainFrame& frame);
// Crop mode (enter, apply, cancel) and Canvas Size on the active project.
void InstallCropCanvasCommands(CMainFrame& frame);
// Opens the property dialog of the active view's focused object; false when
// no object has the focus.
bool EditFocusedObject(CMainFrame& frame);

} // namespace kv
