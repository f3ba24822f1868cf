#include "export/widgets/export_swf_command.h"
#include "export/widgets/export_video_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/mdi_cam_child.h"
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
    // The SWF export's dialog stores the options it was left with (the
    // palette as soon as it is chosen, even when the dialog is cancelled):
    // every project is packed ahead for them from then on.
    const auto exportSwf = [f](QWidget* owner, glimpser* project) {
        ExportSwfFromDialog(owner, project);
        for (QMdiSubWindow* window : f->projectWindows())
            if (auto* child = qobject_cast<CMDICamChild*>(window))
                child->PackAheadForStoredOptions();
    };
    frame.commands().SetHandler(kExportSwf, onProject(exportSwf), projectOpen);
    frame.commands().SetHandler(kExportAvi, onProject(ExportAviFromDialog), projectOpen);
    frame.commands().SetHandler(kExportGif, onProject(ExportGifFromDialog), projectOpen);
}

} // namespace kv
