// Handlers of the commands the main frame carries out itself. Each group
// installs its handlers and update rules into the frame's command table.
#pragma once

namespace kv {

class CMainFrame;
class Shap;

// Standard toolbar, Edit toolbar, Time line and Status bar: show or hide the
// bar, checked while it is shown.
void InstallViewBarCommands(CMainFrame& frame);
// About, Help, Exit and the console dialog.
void InstallAppCommands(CMainFrame& frame);
// Cascade, Tile and Arrange Minimised Windows (while project windows are
// open) and bringing the main window back from the tray.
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
// Group and Ungroup on the active editing view's selection.
void InstallGroupCommands(CMainFrame& frame);
// The timeline rows' context menus, the frame commands on the row item last
// right-clicked, Show all frames and View rectangle.
void InstallRowCommands(CMainFrame& frame);
// Button, Sound and Images: dialog first, then placed.
void InstallInsertCommands(CMainFrame& frame);
// Play, Pause, Beginning, End and the steps on the active editing view.
void InstallPlayCommands(CMainFrame& frame);
// Colorful Note (insert on the active editing view) and the skin editor.
void InstallSkinCommands(CMainFrame& frame);
// Zoom steps and presets, alignment, spacing and sizes, next and previous
// flag, Moving to a frame, and the deferral of the insert dialogs.
void InstallEditingCommands(CMainFrame& frame);
// Entering and leaving the loading-screen scene, removing the loading screen
// and the play bar, and the mouse-track switch.
void InstallLoadingScreenCommands(CMainFrame& frame);
// The colour and line-width buttons' commands and the live alpha of the
// colour pop-ups.
void InstallToolbarCommands(CMainFrame& frame);
// Sets the fill, line and text colour buttons from the object's colours.
void UpdateColorButtons(CMainFrame& frame, const Shap& object);
// Compress Movie, Movie Size, Split, Merge, Dub, ScreenShot and Options.
void InstallLongOpCommands(CMainFrame& frame);
// Play Control Bar (the play-bar dialog on the active project) and Convert
// swf to exe (the projector builder).
void InstallPreviewCommands(CMainFrame& frame);
// Cut, Copy, Paste and the frame picture (copied, or saved by ScreenShot)
// of the active editing view.
void InstallClipboardCommands(CMainFrame& frame);
// Crop mode (enter, apply, cancel) and Canvas Size on the active project.
void InstallCropCanvasCommands(CMainFrame& frame);
// The translation editor.
void InstallTranslateCommands(CMainFrame& frame);
// Adding to and inserting from the group library.
void InstallGroupLibraryCommands(CMainFrame& frame);
// The pupils' portfolio dialog and the portfolio page.
void InstallPortfolioCommands(CMainFrame& frame);
// The vector path editor's dialog.
void InstallPathEditorCommands(CMainFrame& frame);
// Opens the property dialog of the active view's focused object; false when
// no object has the focus.
bool EditFocusedObject(CMainFrame& frame);

// Lets the object dialogs' sound dialog record in, and its Setup change, the
// frame's microphone format.
class ProgramObjectDialogs;
void UseFrameRecordingFormat(ProgramObjectDialogs& dialogs, CMainFrame& frame);

} // namespace kv
