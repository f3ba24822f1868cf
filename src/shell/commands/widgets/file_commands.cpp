#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/mdi_cam_child.h"
#include "views/widgets/cam_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv {

void InstallFileCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();

    table.SetHandler(ID_FILE_OPEN, [f] { f->OnFileOpen(); });
    // Save while the active project has unsaved changes and its view shows the movie.
    table.SetHandler(
        ID_FILE_SAVE, [f] { f->SaveActiveProject(); },
        [f] {
            const CCamView* view = f->activeView();
            return CommandState { view && view->IsModified() && view->GetScene() == 0, false };
        });
    table.SetHandler(ID_FILE_SAVE_AS, [f] { f->OnFileSaveAs(); });
    table.SetHandler(ID_FILE_CLOSE, [f] {
        if (QMdiSubWindow* window = f->workspace()->activeSubWindow())
            window->close();
    });
    // Windows close in opening order; one whose user cancels keeps itself
    // and the ones after it open.
    table.SetHandler(ID_WINDOW_CLOSE_ALL, [f] {
        const std::vector<QMdiSubWindow*> windows = f->projectWindows();
        for (QMdiSubWindow* window : windows)
            if (!window->close())
                return;
    });
    for (int id = ID_OPEN_SAMPLE_FIRST; id < ID_OPEN_SAMPLE_FIRST + 4; ++id)
        table.SetHandler(id, [f, id] { f->OnOpenSample(id); });
}

} // namespace kv
