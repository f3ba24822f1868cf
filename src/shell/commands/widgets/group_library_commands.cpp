// The group library's commands (no menu, toolbar or key): add the focused
// group or the selected objects to the library under a new name, and pick a
// group of the library to place with the next click on the view.
#include "objects/shap.h"
#include "shell/commands/widgets/command_views.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/group_library.h"
#include "shell/library_group.h"
#include "shell/widgets/group_library/group_library_dlg.h"
#include "shell/widgets/group_library/group_name_dlg.h"
#include "shell/widgets/main_frame.h"
#include "views/tools/object_editor.h"
#include "views/widgets/cam_view.h"

namespace kv {

namespace {

enum : int { ID_ADD_TO_GROUP_LIBRARY = 32938, ID_GROUP_LIBRARY = 32939 };

} // namespace

void InstallGroupLibraryCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    table.SetHandler(ID_ADD_TO_GROUP_LIBRARY, [f] {
        CCamView* view = ProjectView(f);
        if (!view)
            return;
        std::unique_ptr<Shap> group = GroupForLibrary(view->editor());
        if (!group)
            return;
        CEduDlg4 dlg(&f->groupLibrary(), f);
        if (dlg.exec() == QDialog::Accepted)
            f->groupLibrary().Add(dlg.name(), std::move(group));
    });
    table.SetHandler(ID_GROUP_LIBRARY, [f] {
        if (!ProjectView(f))
            return;
        std::optional<size_t> chosen;
        {
            CEduDlg5 dlg(f->groupLibrary(), f);
            if (dlg.exec() != QDialog::Accepted)
                return;
            chosen = dlg.selectedEntry();
        }
        CCamView* view = ProjectView(f);
        if (!chosen || !view)
            return;
        if (std::unique_ptr<Shap> copy = CopyLibraryGroup(f->groupLibrary(), *chosen))
            view->editor().SetPendingObject(std::move(copy), kToolPlace);
    });
}

} // namespace kv
