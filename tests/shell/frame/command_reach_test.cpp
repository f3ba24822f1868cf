// Every command the frame can run is reachable by a user: through the menu
// bar, the tray menu, the context menus, a toolbar the user gets to see, or a
// key. The few commands nothing issues on purpose are named below with the
// reason.
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/main_frame.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace kv {
namespace {

// Commands with a handler that no menu, toolbar or key issues, and why.
const std::map<int, const char*> kLeftUnreached = {
    { 32777, "Pause: the Control menu's Play item pauses while the project plays" },
    { 32966, "the vector path editor: kept for completeness, nothing in the program issues it" },
    { 32935, "Rewind: the same step as Step Back (32782)" },
    { 32936, "Fast Forward: the same step as Step Forward (32781)" },
    { 950, "the compact recorder panel's command; nothing opens that panel" },
    { 32898, "help: the Help menu's F1 item (363) opens the same page" },
    { 32899, "help: the Help menu's F1 item (363) opens the same page" },
};

void CollectMenu(const QMenu* menu, std::set<int>& ids)
{
    for (const QAction* a : menu->actions()) {
        if (a->menu())
            CollectMenu(a->menu(), ids);
        else if (a->data().isValid())
            ids.insert(a->data().toInt());
    }
}

void CollectLayout(const std::vector<MenuItem>& items, std::set<int>& ids)
{
    for (const MenuItem& item : items) {
        if (item.id)
            ids.insert(item.id);
        CollectLayout(item.items, ids);
    }
}

TEST(CommandReach, EveryHandledCommandIsReachedOrNamedAsLeftOut)
{
    kvtest::widgetTestApp();
    kvtest::TempDir programFolder;
    kvtest::FakeAppServices services(programFolder.path());
    kvtest::ScopedAppServices installed(services);
    kvtest::ScopedProfile profile;
    CMainFrame frame;

    std::set<int> reached;
    for (const QAction* a : frame.menuBar()->actions())
        if (a->menu())
            CollectMenu(a->menu(), reached);
    CollectMenu(frame.trayMenu(), reached);
    CollectLayout(ViewContextMenuLayout(), reached);
    CollectLayout(FrameRowMenuLayout(), reached);
    ASSERT_NE(TimelineHost(), nullptr);
    QMenu* strip = TimelineHost()->strip()->BuildStripMenu(&frame);
    CollectMenu(strip, reached);
    delete strip;
    // Toolbars the user sees: the two shown from the start, and those the
    // frame shows with a multi-selection, the crop scene and the loading
    // screen. Nothing shows the layer and window toolbars.
    for (int barId : { 133, 134, 137, 138, 139 })
        for (const QAction* a : frame.toolBar(barId)->actions())
            if (a->data().isValid())
                reached.insert(a->data().toInt());
    for (int id : NoteSwitchCommands())
        reached.insert(id);
    for (int id : { 32818, 32819, 32820 })
        if (frame.commandUi().colourButton(id))
            reached.insert(id);
    if (frame.commandUi().lineWidthButton())
        reached.insert(32821);
    for (const QAction* a : frame.actions())
        if (!a->shortcut().isEmpty() && a->data().isValid())
            reached.insert(a->data().toInt());

    const CommandTable& table = frame.commands();
    for (const CommandInfo& info : table.Commands()) {
        if (!table.HasHandler(info.id) || reached.count(info.id))
            continue;
        EXPECT_TRUE(kLeftUnreached.count(info.id)) << "command " << info.id << " is handled but unreached";
    }
    for (const auto& [id, why] : kLeftUnreached)
        EXPECT_FALSE(reached.count(id)) << "command " << id << " is reached now; take it off the list";
    // The menus as the user sees them, for a look.
    const auto shots = std::filesystem::path(KV_BINARY_DIR) / "test-output" / "menus";
    std::filesystem::create_directories(shots);
    int n = 0;
    for (QAction* a : frame.menuBar()->actions())
        if (QMenu* menu = a->menu()) {
            QList<QMenu*> menus = menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
            menus.prepend(menu);
            for (QMenu* shown : menus) {
                shown->adjustSize();
                shown->grab().save(
                    QString::fromStdString((shots / ("menu" + std::to_string(n++) + ".png")).string()));
            }
        }
    QMenu* rowMenu = frame.commandUi().BuildMenu("", FrameRowMenuLayout(), &frame);
    rowMenu->adjustSize();
    rowMenu->grab().save(QString::fromStdString((shots / "frame_row_menu.png").string()));

    // What the scenes need to be entered and left is reached.
    for (int id : { 324, 32886, 32887, 327, 331, 300, 118, 119, 32938, 32939, 951, 32937, 294, 296, 297 })
        EXPECT_TRUE(reached.count(id)) << id;
}

} // namespace
} // namespace kv
