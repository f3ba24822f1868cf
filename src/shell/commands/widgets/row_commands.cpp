// The timeline rows' context menus, the frame commands that act on the
// recorded frame under the last right-click on a row, View rectangle, and
// Delete of the time range marked on the timeline strip.
#include "core/document/glimpser.h"
#include "platform/app_services.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "views/row_editing/row_context.h"
#include "views/view_core.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/object_tree.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QMenu>
#include <QPointer>

#include <map>
#include <memory>

namespace kv {

namespace {

enum : int {
    ID_SHOW_ALL_FRAME_CHANGES = 294,
    ID_HIDE_FRAME_CHANGES = 296,
    ID_SHOW_FRAME_CHANGES = 297,
    ID_VIEW_RECTANGLE = 298,
};

CObjectTree* Rows()
{
    CTimeLineView* host = TimelineHost();
    return host ? host->rows() : nullptr;
}

CFrameTitleTip* Strip()
{
    CTimeLineView* host = TimelineHost();
    return host ? host->strip() : nullptr;
}

// The recorded frame under the last right-click on the rows, when it is
// still one of the active project's frames.
rect_item* ContextFrame(CMainFrame* f)
{
    CObjectTree* rows = Rows();
    CCamView* view = f->activeView();
    glimpser* document = view ? view->GetDocument() : nullptr;
    if (!rows || !document || rows->model().document() != document)
        return nullptr;
    return FindLiveFrame(*document, rows->GetContextItem());
}

// A frame was hidden or shown: the rows and the view show it, and the
// project is modified.
void FramesChanged(CMainFrame* f)
{
    if (CObjectTree* rows = Rows())
        rows->update();
    if (CCamView* view = f->activeView())
        view->TimelineEdited(true);
}

} // namespace

bool HasMarkedRange()
{
    uint32_t low = 0, high = 0;
    const CFrameTitleTip* strip = Strip();
    return strip && strip->GetSelectedRange(low, high);
}

bool DeleteMarkedRange(CMainFrame& frame)
{
    CCamView* view = frame.activeView();
    glimpser* document = view ? view->GetDocument() : nullptr;
    CFrameTitleTip* strip = Strip();
    uint32_t low = 0, high = 0;
    if (!document || !strip)
        return false;
    if (view->IsPlaying()) // nothing is deleted while the movie plays in the view
        return true;
    if (!strip->GetSelectedRange(low, high))
        return false;
    if (frame.ShowMainMessageBox("Are you sure to delete this part of movie?", MB_YESNO) == IDYES) {
        const int32_t dragStart = strip->model().rangeStart();
        // The rows and the view's selection and undo list point at objects
        // the cut may remove: both let go of them and are built again.
        CObjectTree* rows = Rows();
        if (rows)
            rows->RemoveAllRows();
        std::string error;
        const bool cut = view->EditTimeRange(document, low, high, &error);
        view->SetDocument(document);
        if (rows)
            rows->SetDocument(document);
        if (cut) {
            const uint32_t to = uint32_t(std::max(0, dragStart));
            strip->SetPosition(to, false);
            view->Seek(to);
            strip->model().ClearSelectedRange();
        } else if (!error.empty()) {
            frame.ShowMainMessageBox(error, MB_OK);
        }
    }
    view->SetModified(true);
    return true;
}

void InstallRowCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    auto withRows = [] { return CommandState { Rows() != nullptr, false }; };

    table.SetHandler(
        ID_HIDE_FRAME_CHANGES,
        [f] {
            CCamView* view = f->activeView();
            if (rect_item* frame = ContextFrame(f); frame && HideFrameChanges(*view->GetDocument(), frame))
                FramesChanged(f);
        },
        withRows);
    table.SetHandler(
        ID_SHOW_FRAME_CHANGES,
        [f] {
            CCamView* view = f->activeView();
            if (rect_item* frame = ContextFrame(f); frame && ShowFrameChanges(*view->GetDocument(), frame))
                FramesChanged(f);
        },
        withRows);
    table.SetHandler(
        ID_SHOW_ALL_FRAME_CHANGES,
        [f] {
            CCamView* view = f->activeView();
            glimpser* document = view ? view->GetDocument() : nullptr;
            if (document && ShowAllFrameChanges(*document) > 0)
                FramesChanged(f);
        },
        [f] {
            const CCamView* view = f->activeView();
            return CommandState {
                view && view->GetDocument() && f->currentDocument() && view->GetScene() == kSceneMovie, false
            };
        });
    table.SetHandler(
        ID_VIEW_RECTANGLE,
        [f] {
            if (CCamView* view = f->activeView(); view && view->GetDocument())
                view->SetBlocksShown(!view->AreBlocksShown());
        },
        [f] {
            const CCamView* view = f->activeView();
            return CommandState { view && view->GetDocument(), view && view->AreBlocksShown() };
        });

    // The rows' menus, built once each; their actions are the frame's.
    auto menus = std::make_shared<std::map<int, QPointer<QMenu>>>();
    SetRowContextMenu([frame = QPointer<CMainFrame>(f), menus](int id, QPoint global) {
        CMainFrame* f = frame.data();
        if (!f)
            return;
        QPointer<QMenu>& menu = (*menus)[id];
        if (!menu) {
            const std::vector<MenuItem> items = id == kFrameMenu
                ? std::vector<MenuItem> { { ID_VIEW_RECTANGLE, {}, {} } }
                : ViewContextMenuLayout();
            menu = f->commandUi().BuildMenu("", items, f);
            menu->setObjectName(
                id == kFrameMenu ? QStringLiteral("frameRowMenu") : QStringLiteral("objectRowMenu"));
        }
        f->commandUi().UpdateStates();
        menu->popup(global);
    });
}

} // namespace kv
