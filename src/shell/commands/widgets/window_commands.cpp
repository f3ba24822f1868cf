/*
 * Connects the window commands to the frame's MDI workspace. Qt does the cascading and tiling,
 * while minimised windows are lined up here at the places IconPositions computes for their sizes.
 */
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/frame_rules.h"
#include "shell/widgets/main_frame.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv {

namespace {

// Lines the minimised windows up along the workspace's bottom edge; the
// others stay where they are.
void ArrangeIcons(QMdiArea& area)
{
    std::vector<QMdiSubWindow*> icons;
    std::vector<QSize> sizes;
    for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder)) {
        // Both vectors grow together, so at[i] belongs to icons[i]. A hidden window takes no place
        // in the row.
        if (w->isMinimized() && w->isVisible()) {
            icons.push_back(w);
            sizes.push_back(w->size());
        }
    }
    // Sub-windows are children of the viewport, so its size is the one to fill.
    const std::vector<QPoint> at = IconPositions(area.viewport()->size(), sizes);
    for (size_t i = 0; i < icons.size(); ++i)
        icons[i]->move(at[i]);
}

} // namespace

void InstallWindowCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    table.SetHandler(ID_WINDOW_CASCADE, [f] { f->workspace()->cascadeSubWindows(); });
    table.SetHandler(ID_WINDOW_TILE, [f] { f->workspace()->tileSubWindows(); });
    table.SetHandler(ID_WINDOW_ARRANGE, [f] { ArrangeIcons(*f->workspace()); });
    table.SetHandler(ID_POPUP, [f] { f->OnPopup(); });
}

} // namespace kv
