/*
 * Installs the handlers for exit, about, help and the console. They come without an update rule,
 * so they add no condition of their own, and their ids must already be in the frame's table for
 * SetHandler to accept them.
 */
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/commands/widgets/open_in_browser.h"
#include "shell/help/help_pages.h"
#include "shell/widgets/about_dlg.h"
#include "shell/widgets/cmd_dialog.h"
#include "shell/widgets/main_frame.h"

#include "platform/app_services.h"

#include <QApplication>

namespace kv {

void InstallAppCommands(CMainFrame& frame)
{
    // The handlers outlive this call, so they capture a copy of this pointer.
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    table.SetHandler(ID_APP_EXIT, [f] { f->close(); });
    table.SetHandler(ID_APP_ABOUT, [f] {
        CAboutDlg about(QApplication::applicationVersion(), f);
        about.exec();
    });
    table.SetHandler(
        ID_HELP, [] { ShowGuidePage(HelpPagePath(appServices().GetProgramFolder(), HelpPage::Contents)); });
    table.SetHandler(ID_CONSOLE, [f] {
        CCmdDialog console(f);
        console.exec();
    });
}

} // namespace kv
