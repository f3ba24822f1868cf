// The timeline rows' context menus, the frame commands that act on the
// recorded frame under the last right-click on a row, and View rectangle.
#include "core/document/glimpser.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "views/row_editing/row_context.h"
#include "views/view_core.h"
#include "views/widgets/cam_view.h"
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
            const std::vector<MenuItem> items
                = id == kFrameMenu ? FrameRowMenuLayout() : ViewContextMenuLayout();
            menu = f->commandUi().BuildMenu("", items, f);
            menu->setObjectName(
                id == kFrameMenu ? QStringLiteral("frameRowMenu") : QStringLiteral("objectRowMenu"));
        }
        f->commandUi().UpdateStates();
        menu->popup(global);
    });
}

} // namespace kv
