#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"

#include <QMdiArea>

namespace kv {

void InstallWindowCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    table.SetHandler(ID_WINDOW_CASCADE, [f] { f->workspace()->cascadeSubWindows(); });
    table.SetHandler(ID_WINDOW_TILE, [f] { f->workspace()->tileSubWindows(); });
    table.SetHandler(ID_WINDOW_ARRANGE, [f] { f->workspace()->tileSubWindows(); });
    table.SetHandler(ID_POPUP, [f] { f->OnPopup(); });
}

} // namespace kv
