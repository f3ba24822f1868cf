// Insert > Button, Sound and Images: each object is set up in its dialog
// first (dialog_insert.h), then placed with a drag; a sound joins the project
// at once. The tool mode shows while the dialog is open.
#include "dialogs/widgets/program_object_dialogs.h"
#include "shell/commands/widgets/command_views.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "views/tools/dialog_insert.h"
#include "views/view_core.h"
#include "views/widgets/cam_view.h"

namespace kv {

void InstallInsertCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    struct Insert {
        int id;
        DialogInsert what;
    };
    const Insert inserts[] = {
        { 32797, DialogInsert::Button },
        { 32804, DialogInsert::Sound },
        { 32806, DialogInsert::Image },
    };
    for (const Insert& insert : inserts) {
        const int mode = ToolOfDialogInsert(insert.what);
        frame.commands().SetHandler(
            insert.id,
            [f, what = insert.what] {
                CCamView* view = EditableView(f);
                if (!view)
                    return;
                ProgramObjectDialogs dialogs(f);
                UseFrameRecordingFormat(dialogs, *f);
                InsertWithDialog(view->editor(), what, dialogs);
                view->viewport()->update();
                view->viewport()->setFocus();
            },
            [f, mode] {
                CCamView* view = EditableView(f);
                return CommandState { view != nullptr, view && view->GetToolMode() == mode };
            });
    }
}

} // namespace kv
