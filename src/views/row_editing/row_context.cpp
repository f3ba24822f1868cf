/*
 * Finds what a right-click hit and runs the frame commands on it. The lookup goes from the row to
 * its boxes and then to its elements, and the first match decides. The item it hands out is a bare
 * address that may outlive its frame, so the hide and show commands look it up again in the
 * document before using it.
 */
#include "views/row_editing/row_context.h"

#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "views/row_editing/timeline_moves.h"
#include "views/timeline/row_model.h"

namespace kv {

bool InGroupBand(const TreeRow& row, Point client)
{
    // The vertical limits are exclusive: for a row whose top is 100, y from 105 to 117 is inside.
    return client.x >= 1 && client.x <= 15 && client.y > row.rowRect.top + 4
        && client.y < row.rowRect.top + 18;
}

RowContextTarget FindRowContextTarget(const RowModel& rows, Point client)
{
    RowContextTarget target;
    const int index = rows.RowAt(client);
    if (index < 0)
        return target;
    const TreeRow& row = *rows.rows()[size_t(index)];
    if (!rows.IsShown(row) || row.kind == ROW_SOUND)
        return target;
    // Boxes are tested before the elements, and row stays -1, so such a click selects nothing.
    if (row.lockBox.contains(client) || row.eyeBox.contains(client)
        || (row.grouped() && InGroupBand(row, client))) {
        target.onBox = true;
        return target;
    }
    for (const RowHit& hit : row.hits) {
        if (!hit.rect.contains(client))
            continue;
        target.row = index;
        target.item = hit.item;
        target.menu = row.kind == ROW_GRAPHICS ? kFrameMenu : kObjectMenu;
        return target;
    }
    return target;
}

// Only addresses are compared and item is never dereferenced, so a dangling pointer does no harm
// here.
rect_item* FindLiveFrame(glimpser& document, const void* item)
{
    if (!item)
        return nullptr;
    for (const auto& frame : document.frames)
        if (frame.get() == item)
            return frame.get();
    return nullptr;
}

bool HideFrameChanges(glimpser& document, const void* item)
{
    rect_item* frame = FindLiveFrame(document, item);
    ObjectEditScope step(&document, "Hide Frame");
    // A null frame stops at the first operand and gives false.
    return frame && SwitchFrameOff(*frame);
}

bool ShowFrameChanges(glimpser& document, const void* item)
{
    rect_item* frame = FindLiveFrame(document, item);
    ObjectEditScope step(&document, "Show Frame");
    return frame && SwitchFrameOn(*frame);
}

int ShowAllFrameChanges(glimpser& document)
{
    ObjectEditScope step(&document, "Show All Frames");
    int changed = 0;
    // SwitchFrameOn is false for a frame already shown, so only real changes are counted.
    for (const auto& frame : document.frames)
        changed += SwitchFrameOn(*frame) ? 1 : 0;
    return changed;
}

} // namespace kv
