// The main frame's timeline bar: its content (the flag strip and the object
// rows) and the hand-over of the active project window's view to it.
// GUI thread only.
#pragma once

class QWidget;

namespace kv {

class CCamView;

// Makes the timeline for the bar (owned by dock) and installs the flag
// action sheet the strip opens.
QWidget* CreateTimelineHost(QWidget* dock);

// A project window calls this when it is activated, with its view, and with
// null when it is deactivated or closed (before its document goes away). The
// rows are rebuilt for the view's document and the strip moves the view to
// position (ms from the movie's start).
void SetTimelineDocument(CCamView* view, unsigned position = 0);

} // namespace kv
