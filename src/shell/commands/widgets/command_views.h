// The active project view that the frame's commands act on, by what the
// command needs of it. GUI thread only.
#pragma once

namespace kv {

class CCamView;
class CMainFrame;

// An editable view: a project is shown and the view is not in crop mode;
// null otherwise and without a frame.
CCamView* EditableView(CMainFrame* f);
// The active view while it and the frame have a project; null otherwise.
CCamView* ProjectView(CMainFrame* f);

} // namespace kv
