/*
 * Answers questions about the X window tree by asking the server afresh on each call; no state is
 * kept. Lookups go through queryTree, which copies Xlib's child list and frees it. TopLevelOf
 * climbs by parents, while ClientInside descends level by level through ChildrenOf and tests
 * windows with HasWmState. The tree may change between two queries of one walk, and a failed query
 * reads as no children or None.
 */
#include "platform/x11/x11_window_tree.h"

#include <X11/Xlib.h>

#include <cstddef>
#include <utility>

namespace kv::x11 {

namespace {

// How deep and how wide a search for a client goes: a frame holds its
// client a level or two down, beside a handful of decoration windows.
constexpr int kMaxDepth = 8;
// Limits the windows whose children are asked for, summed over the levels; a level already
// gathered is still tested whole.
constexpr size_t kMaxVisited = 4096;

struct TreeReply {
    Window root = None;
    Window parent = None;
    std::vector<XWindow> children;
    bool ok = false;
};

TreeReply queryTree(Display* d, Window window)
{
    TreeReply reply;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, window, &reply.root, &reply.parent, &children, &count))
        return reply;
    reply.ok = true;
    if (children) {
        reply.children.assign(children, children + count);
        XFree(children);
    }
    return reply;
}

} // namespace

std::vector<XWindow> ChildrenOf(Display* display, XWindow window)
{
    return queryTree(display, Window(window)).children;
}

XWindow ParentOf(Display* display, XWindow window)
{
    const TreeReply reply = queryTree(display, Window(window));
    // A direct child of the root yields None too, which putWhereItWas takes as a position already
    // in root coordinates.
    return reply.ok && reply.parent != reply.root ? reply.parent : None;
}

XWindow TopLevelOf(Display* display, XWindow window)
{
    Window current = Window(window);
    // For a client directly inside a frame, the first pass climbs to the frame; the second finds
    // the root above it and returns the frame.
    for (int depth = 0; depth < 64; ++depth) {
        const TreeReply reply = queryTree(display, current);
        if (!reply.ok || reply.parent == None)
            return None;
        if (reply.parent == reply.root)
            return current;
        current = reply.parent;
    }
    return None;
}

bool HasWmState(Display* display, XWindow window)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 fetches no data: the type alone tells, as it stays None for an absent
    // property.
    const int status = XGetWindowProperty(display, Window(window), wmState, 0, 0, False, AnyPropertyType,
        &type, &format, &count, &after, &data);
    // Xlib allocates a buffer even for zero items.
    if (data)
        XFree(data);
    return status == Success && type != None;
}

XWindow ClientInside(Display* display, XWindow frame)
{
    std::vector<XWindow> level = ChildrenOf(display, frame);
    size_t visited = 0;
    for (int depth = 0; depth < kMaxDepth && !level.empty(); ++depth) {
        // The top-most child first: a frame's client lies above its backdrop.
        for (auto it = level.rbegin(); it != level.rend(); ++it)
            if (HasWmState(display, *it))
                return *it;
        std::vector<XWindow> next;
        for (auto it = level.rbegin(); it != level.rend() && visited < kMaxVisited; ++it, ++visited) {
            const std::vector<XWindow> children = ChildrenOf(display, *it);
            next.insert(next.end(), children.begin(), children.end());
        }
        level = std::move(next);
    }
    return None;
}

} // namespace kv::x11
