/*
 * Gives two toolbars, the timeline dock and the status bar a show/hide command each. The bar is
 * looked up through a callback whenever its command runs or is queried, so a bar that is absent
 * then only disables the command.
 */
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/my_status_bar.h"

#include <QDockWidget>
#include <QToolBar>

namespace kv {

namespace {

void AddBarToggle(CommandTable& table, int id, std::function<QWidget*()> bar)
{
    table.SetHandler(
        id,
        [bar] {
            // isHidden reads the bar's own flag: inside a hidden parent, isVisible would be false
            // even for a bar that is switched on.
            if (QWidget* w = bar())
                w->setVisible(w->isHidden());
        },
        [bar] {
            QWidget* w = bar();
            return CommandState { w != nullptr, w && !w->isHidden() };
        });
}

} // namespace

void InstallViewBarCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    AddBarToggle(table, ID_VIEW_MAIN_TOOLBAR, [f] { return static_cast<QWidget*>(f->toolBar(133)); });
    AddBarToggle(table, ID_VIEW_EDIT_TOOLBAR, [f] { return static_cast<QWidget*>(f->toolBar(134)); });
    AddBarToggle(table, ID_VIEW_TIMELINE, [f] { return static_cast<QWidget*>(f->timelineDock()); });
    AddBarToggle(table, ID_VIEW_STATUS_BAR, [f] { return static_cast<QWidget*>(f->frameStatusBar()); });
}

} // namespace kv
