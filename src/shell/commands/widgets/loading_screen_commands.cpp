// The loading-screen scene of the active view: entering it (with its loading
// bar and text made the first time), leaving it, removing the loading screen
// and the play bar; and the view's mouse-track switch.
#include "core/document/glimpser.h"
#include "dialogs/widgets/text/text_widget_helpers.h"
#include "objects/project_objects.h"
#include "objects/s_rect_bar.h"
#include "objects/s_text.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QFontMetrics>
#include <QToolBar>

#include <memory>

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

CFrameTitleTip* Strip()
{
    CTimeLineView* host = TimelineHost();
    return host ? host->strip() : nullptr;
}

bool HasLoadingBar(const glimpser& document)
{
    const ProjectObjects* objects = projectObjectsOf(document);
    if (!objects)
        return true; // nothing to add to
    for (const auto& object : const_cast<ProjectObjects*>(objects)->Shapes().objects)
        if (object->type == SHAP_RECTBAR)
            return true;
    return false;
}

// The loading bar in the middle of the movie and "Loading..." above it, for
// one second from the play position, in the view's scene.
void CreateLoadingScreenObjects(CCamView& view)
{
    glimpser* document = view.GetDocument();
    if (!document || HasLoadingBar(*document))
        return;
    const int32_t t = int32_t(int64_t(document->start_time) + view.GetPosition());
    const Rect movie = document->canvas_rect;
    const int32_t x = movie.left + movie.width() / 2 - 80;
    const int32_t y = movie.top + movie.height() / 2 - 8;

    auto bar = std::make_unique<SRectBar>(t, t + 1000);
    bar->scene = view.GetScene();
    bar->x1 = x;
    bar->y1 = y;
    bar->x2 = x + 160;
    bar->y2 = y + 16;
    view.editor().AddObject(std::move(bar));

    auto text = std::make_unique<SText>(t, t + 1000);
    text->scene = view.GetScene();
    text->text = "Loading...";
    text->fillColor = 0;
    text->lineColor = 0;
    text->textColor = 255;
    QSize size(80, 16);
    if (text->font) {
        text->font->lfWeight = 1200;
        const QFontMetrics metrics(qFontOf(*text->font));
        size = QSize(metrics.horizontalAdvance(QString::fromStdString(text->text)), metrics.height());
    }
    text->x1 = x;
    text->y1 = movie.top + movie.height() / 2 - size.height() - 12;
    text->x2 = text->x1 + size.width();
    text->y2 = text->y1 + size.height();
    view.editor().AddObject(std::move(text));
    view.viewport()->update();
}

} // namespace

void InstallLoadingScreenCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    auto savedTitle = std::make_shared<QString>();

    table.SetHandler(ID_ENTER_LOADING, [f, savedTitle] {
        CCamView* view = f->activeView();
        glimpser* document = view ? view->GetDocument() : nullptr;
        CFrameTitleTip* strip = Strip();
        if (!document || !strip || view->GetScene() != 0 || view->IsPlaying())
            return;
        if (strip->model().IsExpanded())
            strip->model().ToggleCollapsed();
        view->GoToStart();
        if (QToolBar* bar = f->toolBar(kLoadingBar))
            bar->show();
        view->SetScene(1);
        if (document->loading_screen_on != 1) {
            CreateLoadingScreenObjects(*view);
            document->loading_screen_on = 1;
            view->SetModified(true);
        }
        *savedTitle = f->windowTitle();
        f->setWindowTitle(TranslateText("[%s] - Kelvaro").replace("%s", TranslateText("Loading screen")));
        view->viewport()->update();
    });

    table.SetHandler(ID_EXIT_LOADING, [f, savedTitle] {
        CCamView* view = f->activeView();
        if (!view)
            return;
        if (CFrameTitleTip* strip = Strip(); strip && !strip->model().IsExpanded())
            strip->model().ToggleCollapsed();
        view->SetScene(0);
        if (!savedTitle->isEmpty())
            f->setWindowTitle(*savedTitle);
        if (QToolBar* bar = f->toolBar(kLoadingBar))
            bar->hide();
        view->viewport()->update();
    });

    // The loading screen's objects stay in the project; it is only switched off.
    table.SetHandler(ID_REMOVE_LOADING, [f] {
        CCamView* view = f->activeView();
        glimpser* document = view ? view->GetDocument() : nullptr;
        if (!document || !Strip() || view->GetScene() != 0 || view->IsPlaying())
            return;
        if (document->loading_screen_on) {
            document->loading_screen_on = 0;
            view->SetModified(true);
        }
    });

    table.SetHandler(ID_REMOVE_PLAY_BAR, [f] {
        glimpser* document = f->currentDocument();
        if (!document || document->control_bar_style == 0)
            return;
        document->control_bar_style = 0;
        if (CCamView* view = f->activeView()) {
            view->SetModified(true);
            view->viewport()->update();
        }
    });

    table.SetHandler(ID_MOUSE_TRACK, [f] {
        if (CCamView* view = f->activeView(); view && view->GetDocument())
            view->SetTrackShown(!view->IsTrackShown());
    });
}

} // namespace kv
