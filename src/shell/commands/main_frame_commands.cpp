/*
 * Describes the main frame's commands, menus and toolbars as plain data. MainFrameCommandTable
 * copies the rows of kCommands into a CommandTable, while the layout functions name commands by id
 * alone, so texts, tips and keys stay in the rows. An id used in a layout therefore needs a row in
 * kCommands. A toolbar also carries a resource number, which has to match an entry of
 * ToolbarPictures. The functions build a fresh value on each call and share no changing state, so
 * they may be called in any order.
 */
#include "shell/commands/main_frame_commands.h"

namespace kv {

namespace {

// One row of literals, copied field by field into a CommandInfo. Ids must be unique, because
// CommandTable::Add silently replaces an earlier row with the same id. Unused strings are written
// as "" and not as null, since a std::string cannot be built from a null pointer.
struct Row {
    // Not 0, which the menu and toolbar layouts use for separators and submenus.
    int id;
    // The part after the tab is only a label, independent of the key field: Play shows "Enter"
    // while its key is "Return", and 206 shows "Delete" for "Del". A changed shortcut has to be
    // changed in both.
    const char* text;
    // Filled in where the tip derived from the text would not do: 32807 would give "Control bar",
    // so the row spells out "Insert control bar".
    const char* tooltip;
    // May be set although the text shows no key, as for 32894. Each key stands in one row only; a
    // new one should keep it so, since Qt treats a shortcut shared by two enabled actions of a
    // window as ambiguous.
    const char* key;
    // Only allows a check mark; whether it is set comes from CommandTable::State.
    bool checkable;
};

// Every command: id, menu text, toolbar tip, key, check mark.
const Row kCommands[] = {
    // File
    { 57600, "&New...\tCtrl+N", "", "Ctrl+N", false },
    { 57601, "&Open...\tCtrl+O", "", "Ctrl+O", false },
    { 57603, "&Save...\tCtrl+S", "", "Ctrl+S", false },
    { 337, "Save &as...", "", "", false },
    { 57602, "&Close", "", "", false },
    { 287, "&Document Properties...", "", "", false },
    { 32772, "Export S&WF...\tCtrl+E", "", "Ctrl+E", false },
    { 116, "Export A&VI...", "", "", false },
    { 32942, "Export G&IF...", "", "", false },
    { 32913, "Convert swf to exe...", "", "", false },
    { 57665, "E&xit", "", "", false },
    { 364, "&GameMine", "Open the sample project GameMine", "", false },
    { 365, "&Record", "Open the sample project Record", "", false },
    { 366, "&Mask", "Open the sample project Mask", "", false },
    { 367, "&Alpha", "Open the sample project Alpha", "", false },
    // Edit and layers
    { 57643, "&Undo\tCtrl+Z", "", "Ctrl+Z", false },
    { 57644, "&Redo\tCtrl+Y", "", "Ctrl+Y; Ctrl+Shift+Z", false },
    { 57635, "Cu&t\tCtrl+X", "", "Ctrl+X", false },
    { 57634, "&Copy\tCtrl+C", "", "Ctrl+C", false },
    { 57637, "&Paste\tCtrl+V", "", "Ctrl+V", false },
    { 206, "&Delete\tDelete", "", "Del", false },
    { 32976, "&Mix audio layers\tCtrl+M", "", "Ctrl+M", false },
    { 195, "&Up\tCtrl+U", "", "Ctrl+U", false },
    { 196, "Do&wn\tCtrl+D", "", "Ctrl+D", false },
    { 197, "&Top\tCtrl+T", "", "Ctrl+T", false },
    { 198, "&Bottom\tCtrl+B", "", "Ctrl+B", false },
    { 32919, "Group", "", "", false },
    { 32920, "Ungroup", "", "", false },
    { 32914, "ScreenShot...", "", "", false },
    { 207, "Proper&ties...\tCtrl+P", "", "Ctrl+P", false },
    { 292, "Moving to a frame...", "", "", false },
    { 32955, "Copy &frame as picture", "", "", false },
    // View
    { 32973, "Standard &Toolbar", "", "", true },
    { 251, "&Edit Toolbar", "", "", true },
    { 347, "Time&line", "", "", true },
    { 59393, "&Status Bar", "", "", true },
    { 268, "&Mouse track", "", "", true },
    { 298, "&View rectangle", "", "", true },
    { 32923, "Object Tips", "", "", true },
    // Insert and tools; Esc and Ctrl+9 belong to 32874 and 32900
    { 32795, "", "Select", "", true },
    { 32796, "&Note...\tCtrl+1", "", "Ctrl+1", true },
    { 32797, "&Button...\tCtrl+2", "", "Ctrl+2", true },
    { 32798, "&Line\tCtrl+3", "", "Ctrl+3", true },
    { 32801, "&Rectangle\tCtrl+4", "", "Ctrl+4", true },
    { 32800, "&Ellipse\tCtrl+5", "", "Ctrl+5", true },
    { 32803, "&Text...\tCtrl+6", "", "Ctrl+6", true },
    { 32804, "&Sound...\tCtrl+7", "", "Ctrl+7", true },
    { 32806, "&Images...\tCtrl+8", "", "Ctrl+8", true },
    { 32900, "Text Field\tCtrl+9", "", "Ctrl+9", true },
    { 32981, "Colorful Note...\tCtrl+0", "", "Ctrl+0", true },
    { 32807, "&Control bar", "Insert control bar", "", true },
    // Playback
    { 32776, "&Play\tEnter", "", "Return", false },
    { 32777, "Pa&use", "", "", false },
    { 32779, "&Beginning", "", "", false },
    { 32780, "&End", "", "", false },
    { 32781, "Step &Forward", "", "", false },
    { 32782, "Step Bac&k", "", "", false },
    { 32935, "", "Rewind", "", false },
    { 32936, "", "Fast Forward", "", false },
    { 800, "", "Dub", "", false },
    // Zoom
    { 160, "Zoom &in\tCtrl+Alt+=", "Zoom in", "Ctrl+Alt+=", false },
    { 161, "Zoom &out\tCtrl+Alt+-", "Zoom out", "Ctrl+Alt+-", false },
    { 189, "&25%", "", "", true },
    { 360, "&50%", "", "", true },
    { 190, "&75%", "", "", true },
    { 361, "&100%", "", "", true },
    { 362, "&200%", "", "", true },
    { 188, "&400%", "", "", true },
    // Colours and line width
    { 32819, "", "Select fill color", "", false },
    { 32818, "", "Select line color", "", false },
    { 32820, "", "Select text color", "", false },
    { 32821, "", "Select line width", "", false },
    // Flags and labels
    { 240, "&Insert stop flag\tCtrl+I", "", "Ctrl+I", false },
    { 32905, "Insert &action...\tCtrl+A", "", "Ctrl+A", false },
    { 32908, "Modify action...", "", "", false },
    { 32924, "Insert frame label...", "", "", false },
    { 32925, "Rename frame label...", "", "", false },
    { 241, "&Delete flag\tCtrl+W", "", "Ctrl+W", false },
    { 282, "Next flag\tCtrl+L", "", "Ctrl+L", false },
    { 283, "Prev flag\tCtrl+K", "", "Ctrl+K", false },
    { 242, "&Remove All flag", "", "", false },
    { 32872, "", "Full or narrow time line", "Tab", false },
    { 32874, "", "", "Esc", false },
    // Alignment
    { 32826, "", "Align left edges", "", false },
    { 32827, "", "Align centres across", "", false },
    { 32828, "", "Align right edges", "", false },
    { 32829, "", "Align top edges", "", false },
    { 32830, "", "Align centres up and down", "", false },
    { 32831, "", "Align bottom edges", "", false },
    { 32832, "", "Space evenly across", "", false },
    { 32833, "", "Space evenly up and down", "", false },
    { 32834, "Same &Width", "", "", false },
    { 32835, "Same &Height", "", "", false },
    { 32836, "Same &Size", "", "", false },
    // Crop and loading screen
    { 300, "&Crop Movie...", "", "", false },
    { 118, "", "Crop", "", false },
    { 119, "", "Cancel", "", false },
    { 324, "&Loading Screen", "", "", false },
    { 32887, "", "Loading screen Dialog", "", false },
    { 32886, "", "Exit loading screen", "", false },
    { 327, "Remove Loading Screen", "", "", false },
    { 331, "Remove Play Bar", "", "", false },
    { 330, "&Play Control Bar...", "", "", false },
    // Tools
    { 291, "Options...", "", "", false },
    { 304, "Can&vas Size...", "", "", false },
    { 32894, "Movie Size...", "", "Ctrl+Alt+Shift+U", false },
    { 311, "&Split Movie...", "", "", false },
    { 312, "&Merge Movie...", "", "", false },
    { 289, "C&ompress Movie...", "", "", false },
    { 236, "", "", "Ctrl+Shift+M", false },
    // Windows and help
    { 343, "Close &all Windows", "", "", false },
    { 344, "&Cascade", "", "", false },
    { 345, "&Tile", "", "", false },
    { 346, "Arrange &Minimised Windows", "", "", false },
    { 32912, "", "", "Ctrl+Tab", false },
    { 363, "&Help...\tF1", "", "F1", false },
    { 57664, "&About Kelvaro...", "", "Ctrl+F1", false },
    // Recording (tray menu)
    { 154, "&Start record", "", "", false },
    { 32790, "S&top record", "", "", false },
    { 155, "Pa&use", "", "", false },
    { 156, "&Resume", "", "", false },
    { 32791, "&Popup Kelvaro", "", "", false },
    // Hidden and unlisted
    { 32893, "", "", "Ctrl+Alt+Shift+F1", false },
    { 32984, "", "", "Ctrl+Alt+Shift+F2", false },
    { 950, "", "", "", false },
    { 951, "Open for p&upils...", "", "", false },
    { 32937, "Review my &learning portfolio", "", "", false },
    { 32938, "Add to group li&brary...", "", "", false },
    { 32939, "Insert from group &library...", "", "", false },
    { 294, "Show &all frame changes", "", "", false },
    { 296, "&Hide frame changes", "", "", false },
    { 297, "&Show frame changes", "", "", false },
    { 32898, "", "", "", false },
    { 32899, "", "", "", false },
    { 32966, "", "", "", false },
};

// The title stays empty because the text comes from the command table. An id of 0 would make the
// entry read as a separator.
MenuItem Cmd(int id)
{
    return { id, {}, {} };
}

MenuItem Separator()
{
    // The defaults, id 0 and no items, are what MenuItem::isSeparator tests for.
    return {};
}

// The items must not be empty: isSeparator looks at the id and the items but not at the title, so
// a titled submenu without items would count as a separator.
MenuItem Submenu(std::string title, std::vector<MenuItem> items)
{
    return { 0, std::move(title), std::move(items) };
}

// The sizes of a multi-selection made equal to the reference object's.
MenuItem SameSizeMenu()
{
    // Shared by the Edit menu and the view's context menu, so a change here shows in both.
    return Submenu("Same Si&ze", { Cmd(32834), Cmd(32835), Cmd(32836) });
}

} // namespace

// Has to run before handlers are installed, since SetHandler refuses an id the table does not hold
// yet. Commands() later gives the commands in the order of the rows.
CommandTable MainFrameCommandTable()
{
    CommandTable table;
    for (const Row& row : kCommands)
        table.Add({ row.id, row.text, row.tooltip, row.key, row.checkable });
    return table;
}

// Positions matter here. kControlMenuIndex (4) and kWindowMenuIndex (6) count these menus from 0,
// and kWindowMenuFixedItems (5) counts the Window menu's entries including its separator: 343, the
// separator, 344, 345 and 346. Moving or adding a menu in front of these, or an entry in the
// Window menu, means adjusting the constants too.
std::vector<MenuLayout> MainMenuBarLayout()
{
    return {
        { "&File",
            { Cmd(57600), Cmd(57601), Cmd(57603), Cmd(337), Cmd(57602), Separator(), Cmd(951), Cmd(32937),
                Separator(), Cmd(287), Separator(), Cmd(32772), Cmd(116), Cmd(32942), Cmd(32913), Separator(),
                Cmd(57665) } },
        { "&Edit",
            { Cmd(57643), Cmd(57644), Separator(), Cmd(57635), Cmd(57634), Cmd(32955), Cmd(57637), Cmd(206),
                Separator(), Submenu("Layer", { Cmd(195), Cmd(196), Cmd(197), Cmd(198) }), SameSizeMenu(),
                Cmd(32919), Cmd(32920), Cmd(32938), Cmd(32939), Cmd(32976), Separator(), Cmd(32914),
                Cmd(207) } },
        { "&View",
            { Cmd(32973), Cmd(251), Cmd(347), Cmd(59393), Separator(), Cmd(268), Cmd(32923), Separator(),
                Submenu("&Zoom",
                    { Cmd(160), Cmd(161), Separator(), Cmd(189), Cmd(360), Cmd(190), Cmd(361), Cmd(362),
                        Cmd(188) }) } },
        { "&Insert",
            { Cmd(32796), Cmd(32981), Cmd(32797), Separator(), Cmd(32798), Cmd(32801), Cmd(32800),
                Separator(), Cmd(32803), Cmd(32900), Separator(), Cmd(32804), Cmd(32806), Separator(),
                Cmd(32807) } },
        { "&Control",
            { Cmd(32776), Cmd(32777), Cmd(32779), Cmd(32780), Separator(), Cmd(32782), Cmd(32781) } },
        { "&Tools",
            { Cmd(291), Separator(), Cmd(300), Cmd(304), Cmd(32894), Separator(), Cmd(311), Cmd(312),
                Cmd(289), Separator(), Cmd(330), Cmd(331), Separator(), Cmd(324), Cmd(327) } },
        { "&Window", { Cmd(343), Separator(), Cmd(344), Cmd(345), Cmd(346) } },
        { "&Help",
            { Cmd(363), Submenu("&Samples", { Cmd(364), Cmd(365), Cmd(366), Cmd(367) }), Separator(),
                Cmd(57664) } },
    };
}

// 32791 has to stay first, because a double click on the tray icon runs the first command. About
// and Exit use the same ids as in the menu bar, so they share handlers and state with it.
std::vector<MenuItem> TrayMenuLayout()
{
    return { Cmd(32791), Separator(), Cmd(154), Cmd(32790), Cmd(155), Cmd(156), Separator(), Cmd(57664),
        Separator(), Cmd(57665) };
}

// A selection from the Edit menu under the same ids, plus 292, which no other layout here offers.
std::vector<MenuItem> ViewContextMenuLayout()
{
    return { Cmd(57643), Cmd(57635), Cmd(57634), Cmd(57637), Cmd(206), Separator(), Cmd(32976),
        Submenu("Layer", { Cmd(195), Cmd(196), Cmd(197), Cmd(198) }), SameSizeMenu(), Separator(), Cmd(32919),
        Cmd(32920), Cmd(32938), Cmd(32939), Separator(), Cmd(292), Cmd(207) };
}

// None of these commands stands in the menu bar or on a toolbar, so this menu is their one place
// in the layouts.
std::vector<MenuItem> FrameRowMenuLayout()
{
    return { Cmd(298), Separator(), Cmd(296), Cmd(297), Cmd(294) };
}

// Each entry gives the bar id, picture resource, object name, title, visibility, dock side, button
// size and image size, then the buttons. An empty {} among the buttons is a separator, with id 0
// and image -1. Image numbers are positions in the strip, not a running count: on the main bar
// 57637 has image 6 and 57643 has 8, so removing a button must leave the other numbers as they
// are. The object name identifies the bar in the saved window state, so a renamed bar no longer
// matches a state saved before.
std::vector<ToolbarLayout> MainToolbarLayouts()
{
    // Image numbers follow the pictures' strips; buttons the frame leaves off a
    // toolbar (Delete, Pause, the zoom steps, About, the same-size commands)
    // keep their images in the strip.
    return {
        { 133, 128, "main", "Standard", true, DockSide::Top, 26, 22,
            { { 57600, 0 }, { 57601, 1 }, { 57603, 2 }, {}, { 32772, 3 }, {}, { 57635, 4 }, { 57634, 5 },
                { 57637, 6 }, { 57643, 8 }, { 207, 9 }, {}, { 32779, 12 }, { 32776, kPlayPictureImage },
                { 32780, 15 }, { 800, 16 }, {}, { 32818, 17, ButtonKind::Colour },
                { 32819, 18, ButtonKind::Colour }, { 32820, 19, ButtonKind::Colour },
                { 32821, 20, ButtonKind::LineWidth } } },
        { 134, 147, "object", "Edit", true, DockSide::Right, 30, 24,
            { { 32795, 0 }, { 32796, 1, ButtonKind::NoteSwitch }, { 32797, 2 }, { 32798, 3 }, { 32801, 4 },
                { 32800, 5 }, { 32803, 6 }, { 32804, 7 }, { 32806, 8 }, { 32900, 9 } } },
        { 135, 212, "layer", "Layer", false, DockSide::Bottom, 30, 24,
            { { 195, 0 }, { 196, 1 }, { 197, 2 }, { 198, 3 }, {}, { 32782, 4 }, { 32781, 5 }, {}, { 116, 6 },
                { 32872, 7 } } },
        { 137, 284, "align", "", false, DockSide::Bottom, 30, 24,
            { { 32826, 0 }, { 32827, 1 }, { 32828, 2 }, {}, { 32829, 3 }, { 32830, 4 }, { 32831, 5 }, {},
                { 32832, 6 }, { 32833, 7 } } },
        { 138, 301, "crop", "", false, DockSide::Bottom, 30, 24, { { 118, 0 }, { 119, 1 } } },
        { 139, 325, "loading", "", false, DockSide::Bottom, 30, 24, { { 32887, 0 }, { 32886, 1 } } },
        { 140, 341, "window", "Window", false, DockSide::Bottom, 30, 24,
            { { 343, 0 }, { 344, 1 }, { 345, 2 }, {}, { 291, 3 }, { 363, 4 } } },
    };
}

// 32796 is also the id of the object toolbar's NoteSwitch button; 32981 has no button of its own
// and is offered on the toolbar only through that button's menu.
std::vector<int> NoteSwitchCommands()
{
    return { 32796, 32981 };
}

// Each resource number used in MainToolbarLayouts has its entry here, such as 128 for the main
// bar, and a bar with a new number needs one too. 267, 182 and 266 belong to none of those bars.
std::vector<ToolbarPicture> ToolbarPictures()
{
    return { { 128, "main_toolbar.png" }, { 147, "object_toolbar.png" }, { 284, "align_toolbar.png" },
        { 301, "crop_toolbar.png" }, { 341, "window_menu.png" }, { 325, "loading_toolbar.png" },
        { 212, "layer_toolbar.png" }, { 267, "object_list.png" }, { 182, "visible_locked.png" },
        { 266, "insert_sound.png" } };
}

std::vector<std::string> TrayPictureNames()
{
    std::vector<std::string> names;
    // The end is inclusive, which gives 340 / 20 + 1 = 18 names. The numbers are not padded: the
    // first file is "0.png".
    for (int n = 0; n <= 340; n += 20)
        names.push_back("ui3/16x16/" + std::to_string(n) + ".png");
    return names;
}

} // namespace kv
