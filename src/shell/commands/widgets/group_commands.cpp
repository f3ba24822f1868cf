// Group and Ungroup on the active editing view's selection.
#include "shell/commands/widgets/command_views.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "views/widgets/cam_view.h"

namespace kv {

namespace {

enum : int { ID_GROUP = 32919, ID_UNGROUP = 32920 };

} // namespace

// The lambdas keep the frame and ask ProjectView at each call, since the view in use can change
// after installation. A null view turns the command off in its update rule, and the handler checks
// again because it doesn't rely on that rule having run. Neither command ever shows as checked.
void InstallGroupCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    table.SetHandler(
        ID_GROUP,
        [f] {
            if (CCamView* view = ProjectView(f))
                view->editor().GroupSelection();
        },
        [f] {
            const CCamView* view = ProjectView(f);
            return CommandState { view && view->editor().CanGroup(), false };
        });
    table.SetHandler(
        ID_UNGROUP,
        [f] {
            if (CCamView* view = ProjectView(f))
                view->editor().UngroupFocus();
        },
        [f] {
            const CCamView* view = ProjectView(f);
            return CommandState { view && view->editor().CanUngroup(), false };
        });
}

} // namespace kv
