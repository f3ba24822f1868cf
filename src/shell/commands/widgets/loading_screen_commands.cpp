// The loading-screen scene of the active view: entering it (with its loading
// bar and text made the first time), leaving it, removing the loading screen
// and the play bar; and the view's mouse-track switch.
#include "core/document/glimpser.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QToolBar>

namespace kv {

namespace {

enum : int {
    ID_ENTER_LOADING = 324,
    ID_EXIT_LOADING = 32886,
    ID_REMOVE_LOADING = 327,
    ID_REMOVE_PLAY_BAR = 331,
    ID_MOUSE_TRACK = 268,
    kLoadingBar = 139,
};

// Null while there is no timeline host, or while the host has no strip; callers must check.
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

    // Works only from scene 0 with the playback stopped. The document is null whenever the view
    // is, so testing it first makes the later view calls in the condition valid.
    table.SetHandler(ID_ENTER_LOADING, [f] {
        CCamView* view = f->activeView();
        glimpser* document = view ? view->GetDocument() : nullptr;
        CFrameTitleTip* strip = Strip();
        if (!document || !strip || view->GetScene() != 0 || view->IsPlaying())
            return;
        // The model offers a toggle, not a setter, so the state is checked first; a strip already
        // collapsed would otherwise open.
        if (strip->model().IsExpanded())
            strip->model().ToggleCollapsed();
        // The move to the start comes before the scene switch, so it is made while scene 0 is
        // still current.
        view->GoToStart();
        if (QToolBar* bar = f->toolBar(kLoadingBar))
            bar->show();
        view->SetScene(1);
        // With the flag already 1, entering again creates no objects and leaves the project's
        // modified state alone.
        if (document->loading_screen_on != 1) {
            view->editor().CreateLoadingScreenObjects();
            document->loading_screen_on = 1;
            view->SetModified(true);
        }
        f->UpdateFrameTitle();
        view->viewport()->update();
    });

    // Needs only a view: a missing strip or toolbar is passed over, so the scene still returns to
    // 0.
    table.SetHandler(ID_EXIT_LOADING, [f] {
        CCamView* view = f->activeView();
        if (!view)
            return;
        // Undoes the collapse made on entering, again only if the strip isn't expanded already.
        if (CFrameTitleTip* strip = Strip(); strip && !strip->model().IsExpanded())
            strip->model().ToggleCollapsed();
        view->SetScene(0);
        f->UpdateFrameTitle();
        if (QToolBar* bar = f->toolBar(kLoadingBar))
            bar->hide();
        view->viewport()->update();
    });

    // The loading screen's objects stay in the project; it is only switched off.
    table.SetHandler(ID_REMOVE_LOADING, [f] {
        CCamView* view = f->activeView();
        glimpser* document = view ? view->GetDocument() : nullptr;
        // Refused in scene 1, so the loading screen can't be switched off while the view is
        // showing it.
        if (!document || !Strip() || view->GetScene() != 0 || view->IsPlaying())
            return;
        // The project is marked modified only when the flag really changes.
        if (document->loading_screen_on) {
            document->loading_screen_on = 0;
            view->SetModified(true);
        }
    });

    table.SetHandler(ID_REMOVE_PLAY_BAR, [f] {
        glimpser* document = f->currentDocument();
        // A style of 0 means there is no bar to remove, so a repeated command changes nothing.
        if (!document || document->control_bar_style == 0)
            return;
        document->control_bar_style = 0;
        if (CCamView* view = f->activeView()) {
            view->SetModified(true);
            view->viewport()->update();
        }
    });

    // Flips the setting on the view alone, without marking the project modified.
    table.SetHandler(ID_MOUSE_TRACK, [f] {
        if (CCamView* view = f->activeView(); view && view->GetDocument())
            view->SetTrackShown(!view->IsTrackShown());
    });
}

} // namespace kv
