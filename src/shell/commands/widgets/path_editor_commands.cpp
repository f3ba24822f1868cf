// The vector path editor (no menu, toolbar or key): its dialog, opened
// modally over the main frame.
#include "dialogs/widgets/path_editor/canvas_dlg.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"

namespace kv {

namespace {

enum : int { ID_PATH_EDITOR = 32966 };

} // namespace

void InstallPathEditorCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    frame.commands().SetHandler(ID_PATH_EDITOR, [f] { RunPathEditor(f); });
}

} // namespace kv
