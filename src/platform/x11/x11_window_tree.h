// Walking the X window tree as a window manager leaves it: a program's
// top-level window (its client window, the one that carries WM_STATE) sits
// inside a frame of the manager's, a child of the root window that also
// holds the title bar and the borders. Only src/platform/x11/*.cpp use this
// header. Every call is a round trip; errors (a window gone meanwhile) must
// be trapped by the caller (x11::ErrorTrap) and read as "none".
#pragma once

#include <vector>

struct _XDisplay;

namespace kv::x11 {

using XWindow = unsigned long;

// The window's children, bottom-most first; none when it is gone.
std::vector<XWindow> ChildrenOf(_XDisplay* display, XWindow window);
// The window's parent; 0 when it is gone or is the root window.
XWindow ParentOf(_XDisplay* display, XWindow window);
// The ancestor of the window (or the window itself) that is a child of the
// root window: its frame when a manager reparented it; 0 when it is gone.
XWindow TopLevelOf(_XDisplay* display, XWindow window);
// Whether the window carries the WM_STATE property: a client window that a
// manager manages.
bool HasWmState(_XDisplay* display, XWindow window);
// The client window inside a frame: the nearest descendant, breadth first,
// that carries WM_STATE; 0 when there is none (a frame-less window, a
// pop-up menu, a manager's own window).
XWindow ClientInside(_XDisplay* display, XWindow frame);

} // namespace kv::x11
