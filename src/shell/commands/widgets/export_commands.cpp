#include "export/widgets/export_swf_command.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "views/widgets/cam_view.h"

namespace kv {

namespace {

constexpr int kExportSwf = 32772;

} // namespace

void InstallExportCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    frame.commands().SetHandler(
        kExportSwf,
        [f] {
            CCamView* view = f->activeView();
            if (!view || !view->GetDocument())
                return;
            view->StopPlay();
            ExportSwfFromDialog(f, view->GetDocument());
        },
        [f] {
            const CCamView* view = f->activeView();
            return CommandState { view && view->GetDocument() && view->GetScene() == 0, false };
        });
}

} // namespace kv
