#include "export/widgets/export_swf_command.h"
#include "export/widgets/export_video_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "views/widgets/cam_view.h"

namespace kv {

namespace {

constexpr int kExportSwf = 32772;
constexpr int kExportAvi = 116;
constexpr int kExportGif = 32942;

} // namespace

void InstallExportCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    const auto projectOpen = [f] {
        const CCamView* view = f->activeView();
        return CommandState { view && view->GetDocument() && view->GetScene() == 0, false };
    };
    // Each export runs on the active view's project, its playback stopped.
    const auto onProject = [f](auto exportFromDialog) {
        return [f, exportFromDialog] {
            CCamView* view = f->activeView();
            if (!view || !view->GetDocument())
                return;
            view->StopPlay();
            exportFromDialog(f, view->GetDocument());
        };
    };
    frame.commands().SetHandler(kExportSwf, onProject(ExportSwfFromDialog), projectOpen);
    frame.commands().SetHandler(kExportAvi, onProject(ExportAviFromDialog), projectOpen);
    frame.commands().SetHandler(kExportGif, onProject(ExportGifFromDialog), projectOpen);
}

} // namespace kv
