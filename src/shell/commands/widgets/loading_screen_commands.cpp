// Entering and leaving the loading-screen scene of the active project. The
// objects drawn, inserted or placed while it shows belong to the loading
// screen (they take the view's scene).
#include "core/document/glimpser.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"
#include "views/view_core.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QPointer>
#include <QToolBar>

namespace kv {

namespace {

enum : int { ID_LOADING_SCREEN = 324, ID_EXIT_LOADING_SCREEN = 32886, kLoadingScreenBar = 139 };

// The frame's own title, without the name of a maximised project window that
// the workspace adds after it.
QString OwnTitle(const CMainFrame& frame)
{
    QString title = frame.windowTitle();
    const qsizetype cut = title.lastIndexOf(QStringLiteral(" - ["));
    if (cut > 0 && title.endsWith(QLatin1Char(']')))
        title.truncate(cut);
    return title;
}

// The objects of one scene are not shown in the other: nothing stays
// selected across the switch, so that Delete or a nudge never reaches an
// object the user cannot see.
void SwitchScene(CCamView& view, int scene)
{
    view.ClearMultiSelection();
    view.editor().SelectTool();
    view.editor().SetFocusObject(nullptr, true);
    view.SetScene(scene);
}

CFrameTitleTip* Strip()
{
    CTimeLineView* host = TimelineHost();
    return host ? host->strip() : nullptr;
}

} // namespace

void InstallLoadingScreenCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    // The frame's title while the loading screen shows, and the one it had.
    auto savedTitle = std::make_shared<QString>();
    table.SetHandler(
        ID_LOADING_SCREEN,
        [f, savedTitle] {
            CCamView* view = f->activeView();
            glimpser* document = view ? view->GetDocument() : nullptr;
            CFrameTitleTip* strip = Strip();
            if (!document || !strip || view->GetScene() != kSceneMovie || view->IsPlaying())
                return;
            if (strip->model().IsExpanded())
                strip->model().ToggleCollapsed();
            view->GoToStart();
            if (QToolBar* bar = f->toolBar(kLoadingScreenBar))
                bar->show();
            SwitchScene(*view, kSceneLoading);
            if (document->loading_screen_on != 1) {
                view->editor().CreateLoadingScreenObjects();
                document->loading_screen_on = 1;
                view->SetModified(true);
            }
            *savedTitle = OwnTitle(*f);
            f->setWindowTitle(TranslateText("[%s] - Kelvaro")
                                  .replace(QStringLiteral("%s"), TranslateText("Loading screen")));
            view->viewport()->update();
        },
        [f] {
            const CCamView* view = f->activeView();
            return CommandState { view && view->GetDocument() && Strip() && view->GetScene() == kSceneMovie,
                false };
        });
    table.SetHandler(
        ID_EXIT_LOADING_SCREEN,
        [f, savedTitle] {
            CCamView* view = f->activeView();
            if (!view)
                return;
            if (CFrameTitleTip* strip = Strip(); strip && !strip->model().IsExpanded())
                strip->model().ToggleCollapsed();
            SwitchScene(*view, kSceneMovie);
            if (!savedTitle->isEmpty())
                f->setWindowTitle(*savedTitle);
            if (QToolBar* bar = f->toolBar(kLoadingScreenBar))
                bar->hide();
            view->viewport()->update();
        },
        [f] {
            return CommandState { f->activeView() != nullptr, false };
        });
}

} // namespace kv
