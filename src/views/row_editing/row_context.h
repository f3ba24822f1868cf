// What a right-click on the timeline's rows is about, and the frame commands
// that act on the recorded frame it hit.
//
// A right-click on an element of a row (an object's bar, a frame marker, a
// pointer sample) selects that row, as a click would, and remembers the
// element as the context item; the menu is the frame menu for a frame
// marker and the object menu otherwise. A right-click on a row's eye or
// lock box or on its group glyph switches the box or collapses or expands
// the group, as a click would, and opens the object menu. Sound rows take no
// right-click. Rows as painting last laid them out. GUI thread only.
#pragma once

#include "platform/geom.h"

namespace kv {

class glimpser;
class RowModel;
struct TreeRow;
struct rect_item;

enum RowMenu : int { kObjectMenu = 191, kFrameMenu = 295 };

struct RowContextTarget {
    int menu = kObjectMenu;
    // The row to select; -1 when the click selects nothing.
    int row = -1;
    // The element under the click (object, frame or pointer sample), not owned.
    const void* item = nullptr;
    // The click lies on the row's eye or lock box or its group glyph.
    bool onBox = false;
};

// The band of a row's group glyph at the rows' left edge, where a press
// collapses or expands the object rows (or the sound rows) as a group.
bool InGroupBand(const TreeRow& row, Point client);

RowContextTarget FindRowContextTarget(const RowModel& rows, Point client);

// The document's recorded frame at this address; null when the address names
// none of its frames (an object, a pointer sample, a frame since deleted).
rect_item* FindLiveFrame(glimpser& document, const void* item);

// Hiding a frame's changes keeps its blocks but shows none of them; showing
// puts them back. True when the frame changed (it is a live frame and was
// not hidden, or shown, already). Each is one undo step of the document.
bool HideFrameChanges(glimpser& document, const void* item);
bool ShowFrameChanges(glimpser& document, const void* item);
// Shows the changes of every hidden frame; the number of frames changed.
int ShowAllFrameChanges(glimpser& document);

} // namespace kv
