#include "shell/widgets/main_frame_timeline.h"

#include "dialogs/widgets/action_sheet/action_sheet.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/main_frame.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/cam_view_port.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QDockWidget>

#include <memory>

namespace kv {

namespace {
// The link to the active project window's view; one project is active at a time.
std::unique_ptr<CamViewPort> g_activeView;
} // namespace

QWidget* CreateTimelineHost(QWidget* dock)
{
    SetActionSheetRunner([](QWidget* parent, SAction& action) {
        CTimeLineView* host = TimelineHost();
        return RunActionSheet(parent, action, host ? host->strip()->ActiveDocument() : nullptr);
    });
    // The bar is shown and hidden by the View menu; a close request does not close it.
    if (auto* bar = qobject_cast<QDockWidget*>(dock))
        bar->setFeatures(bar->features() & ~QDockWidget::DockWidgetClosable);
    return new CTimeLineView(dock);
}

void SetTimelineDocument(CCamView* view, unsigned position)
{
    CTimeLineView* host = TimelineHost();
    if (!host)
        return;
    host->ReleaseProject();
    g_activeView.reset();
    if (view && view->GetDocument()) {
        g_activeView = std::make_unique<CamViewPort>(*view);
        host->SetProject(g_activeView.get(), position);
    }
    // The flag commands follow the active project.
    if (CMainFrame* frame = CMainFrame::instance())
        frame->commandUi().UpdateStates();
}

} // namespace kv
