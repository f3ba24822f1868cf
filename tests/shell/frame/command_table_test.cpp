/*
 * Checks the command table by itself, then the application's own table against the menus, tray
 * menu and toolbars that refer to it by id. The first tests fill small tables by hand, so that
 * handler, state and running can be followed for one command at a time. The later ones take the
 * table and the layouts as the program builds them and look for places where they disagree, such
 * as an id without a command or a key with two owners.
 */
#include "shell/commands/command_table.h"
#include "shell/commands/main_frame_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kv {
namespace {

TEST(CommandTable, CommandWithoutHandlerIsDisabledAndDoesNotRun)
{
    CommandTable table;
    table.Add({ 1, "&One", "", "", false });
    table.Add({ 2, "&Two", "", "", true });
    EXPECT_FALSE(table.State(1).enabled);
    EXPECT_FALSE(table.Run(1));
    EXPECT_FALSE(table.SetHandler(3, [] {})) << "unknown ids are refused";

    int runs = 0;
    bool allowed = false;
    ASSERT_TRUE(table.SetHandler(1, [&] { ++runs; }));
    // The state callback reads allowed by reference, so State and Run follow a later change of it
    // without another SetHandler.
    ASSERT_TRUE(table.SetHandler(
        2, [&] { ++runs; },
        [&] {
            return CommandState { allowed, true };
        }));
    EXPECT_TRUE(table.State(1).enabled);
    EXPECT_TRUE(table.Run(1));
    EXPECT_FALSE(table.Run(2)) << "a disabled command does not run, keys included";
    EXPECT_TRUE(table.State(2).checked);
    allowed = true;
    EXPECT_TRUE(table.Run(2));
    // One run of command 1 and the second try of command 2; the refused try added nothing.
    EXPECT_EQ(runs, 2);
}

TEST(CommandTable, TooltipComesFromTheMenuTextWhenNoneIsGiven)
{
    EXPECT_EQ(CommandTable::TooltipOf({ 1, "&New...\tCtrl+N", "", "", false }), "New");
    EXPECT_EQ(CommandTable::TooltipOf({ 1, "Cu&t\tCtrl+X", "", "", false }), "Cut");
    EXPECT_EQ(CommandTable::TooltipOf({ 1, "", "Zoom in", "", false }), "Zoom in");
}

void CollectIds(const std::vector<MenuItem>& items, std::vector<int>& ids)
{
    for (const MenuItem& item : items) {
        // An id of 0 names no command, but the items nested below such an entry are still
        // collected.
        if (item.id)
            ids.push_back(item.id);
        CollectIds(item.items, ids);
    }
}

TEST(MainFrameCommands, EveryMenuAndToolbarEntryIsInTheTable)
{
    const CommandTable table = MainFrameCommandTable();
    std::vector<int> ids;
    for (const MenuLayout& menu : MainMenuBarLayout())
        CollectIds(menu.items, ids);
    CollectIds(TrayMenuLayout(), ids);
    for (const ToolbarLayout& bar : MainToolbarLayouts())
        for (const ToolbarButton& button : bar.buttons)
            if (button.id)
                ids.push_back(button.id);
    for (int id : ids)
        EXPECT_NE(table.Find(id), nullptr) << id;
}

TEST(MainFrameCommands, EachKeyBelongsToOneCommand)
{
    // Ctrl+9 inserts a text field and Esc clears the selection; the commands
    // they shadow have no key of their own.
    std::map<std::string, int> owners;
    const CommandTable table = MainFrameCommandTable();
    for (const CommandInfo& info : table.Commands()) {
        if (info.shortcut.empty())
            continue;
        // When the key is already there, emplace keeps the first owner, so the message can name
        // both commands.
        EXPECT_TRUE(owners.emplace(info.shortcut, info.id).second)
            << info.shortcut << " on " << info.id << " and " << owners[info.shortcut];
    }
    // Indexing a key that no command has gives 0, so a lost shortcut fails here too.
    EXPECT_EQ(owners["Ctrl+9"], 32900);
    EXPECT_EQ(owners["Esc"], 32874);
}

TEST(MainFrameCommands, MenuBarAndToolbarsHaveTheirPlaces)
{
    const auto menus = MainMenuBarLayout();
    // Stops the test here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(menus.size(), 8u);
    EXPECT_EQ(menus[kControlMenuIndex].title, "&Control");
    EXPECT_EQ(menus[kWindowMenuIndex].items.size(), size_t(kWindowMenuFixedItems));
    EXPECT_EQ(menus[kWindowMenuIndex].items[0].id, ID_WINDOW_CLOSE_ALL);

    const auto bars = MainToolbarLayouts();
    ASSERT_EQ(bars.size(), 7u);
    std::set<std::string> names;
    for (const ToolbarLayout& bar : bars)
        EXPECT_TRUE(names.insert(bar.objectName).second) << "saved bar state needs unique names";
    EXPECT_EQ(bars[0].buttonSize, 26);
    EXPECT_EQ(bars[0].imageSize, 22);
    EXPECT_EQ(TrayPictureNames().size(), 18u);
    EXPECT_EQ(TrayPictureNames().back(), "ui3/16x16/340.png");
}

} // namespace
} // namespace kv
