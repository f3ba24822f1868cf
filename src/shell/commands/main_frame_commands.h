// The main frame's commands and where they appear: the command table's
// entries, the menu bar, the tray menu and the seven toolbars with the
// pictures they take their button images from.
#pragma once

#include "shell/commands/command_table.h"

#include <string>
#include <vector>

namespace kv {

// Command ids the frame itself refers to.
enum FrameCommand : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 337,
    ID_OPEN_SAMPLE_FIRST = 364,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_MAIN_TOOLBAR = 32973,
    ID_VIEW_EDIT_TOOLBAR = 251,
    ID_VIEW_TIMELINE = 347,
    ID_PLAY = 32776,
    ID_PAUSE = 32777,
    ID_CONVERT_SWF = 32913,
    ID_WINDOW_CLOSE_ALL = 343,
    ID_WINDOW_CASCADE = 344,
    ID_WINDOW_TILE = 345,
    ID_WINDOW_ARRANGE = 346,
    ID_POPUP = 32791,
    ID_RETRANSLATE = 32893,
    ID_CONSOLE = 32912,
    ID_HELP = 363,
    ID_WINDOW_LIST_FIRST = 2500,
    ID_WINDOW_LIST_LAST = 2600,
};

// Every command of the main frame with its texts and keys, without handlers.
CommandTable MainFrameCommandTable();

// One entry of a menu: a command, a separator (id 0, no items) or a submenu
// (id 0, a title and items).
struct MenuItem {
    int id = 0;
    std::string title;
    std::vector<MenuItem> items;

    bool isSeparator() const { return id == 0 && items.empty(); }
};

struct MenuLayout {
    std::string title;
    std::vector<MenuItem> items;
};

// The menu bar from left to right: File, Edit, View, Insert, Control, Tools,
// Window, Help. The Window menu's first five entries are fixed; the list of
// windows follows them.
std::vector<MenuLayout> MainMenuBarLayout();
inline constexpr int kWindowMenuIndex = 6;
inline constexpr int kWindowMenuFixedItems = 5;
inline constexpr int kControlMenuIndex = 4;

// The tray icon's menu; its first command runs on a double click.
std::vector<MenuItem> TrayMenuLayout();

// The context menu of the editing view and the timeline's object rows.
std::vector<MenuItem> ViewContextMenuLayout();
// The context menu of the timeline's row of recorded frames: its items act
// on the frame under the right-click.
std::vector<MenuItem> FrameRowMenuLayout();

enum class DockSide { Top, Bottom, Left, Right };

// How a toolbar shows a command: a plain button; the press-and-hold button
// whose menu offers the note kinds; a colour pop-up button; the line-width
// pop-up button.
enum class ButtonKind { Plain, NoteSwitch, Colour, LineWidth };

struct ToolbarButton {
    int id = 0; // 0: a separator
    int image = -1; // index in the toolbar's picture strip
    ButtonKind kind = ButtonKind::Plain;
};

// The commands the object toolbar's press-and-hold button offers.
std::vector<int> NoteSwitchCommands();

struct ToolbarLayout {
    int barId = 0;
    int resource = 0;
    std::string objectName; // key of the bar in the saved window state
    std::string title; // untranslated; empty for untitled bars
    bool shown = true;
    DockSide dock = DockSide::Top;
    int buttonSize = 30;
    int imageSize = 24;
    std::vector<ToolbarButton> buttons;
};

// The main toolbar's Play button shows one of two images of its strip: the
// play picture while the project stands, the pause picture while it plays.
inline constexpr int kMainToolbarBarId = 133;
inline constexpr int kPlayPictureImage = 13;
inline constexpr int kPausePictureImage = 14;

// The seven toolbars in creation order: main, object, layer, align, crop,
// loading screen, window.
std::vector<ToolbarLayout> MainToolbarLayouts();

// The pictures the frame registers under resource numbers, in registration
// order. A toolbar's picture is a strip of square images (side = the strip's
// height), image i at x = i × height; they live in the program folder's
// "ui3" folder.
struct ToolbarPicture {
    int resource = 0;
    const char* file = "";
};
std::vector<ToolbarPicture> ToolbarPictures();

// The tray animation's pictures: "ui3/16x16/<n>.png" for n = 0, 20, ..., 340.
std::vector<std::string> TrayPictureNames();

} // namespace kv
