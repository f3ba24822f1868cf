/*
 * Picks the active view for commands: EditableView() wants it ready and outside the crop scene,
 * ProjectView() wants a document in view and frame.
 */
#include "shell/commands/widgets/command_views.h"

#include "shell/widgets/main_frame.h"
#include "views/widgets/cam_view.h"

namespace kv {

CCamView* EditableView(CMainFrame* f)
{
    CCamView* view = f ? f->activeView() : nullptr;
    return view && view->IsReady() && view->GetScene() != kSceneCrop ? view : nullptr;
}

// The frame must not be null here, unlike in EditableView().
CCamView* ProjectView(CMainFrame* f)
{
    CCamView* view = f->activeView();
    return view && view->GetDocument() && f->currentDocument() ? view : nullptr;
}

} // namespace kv
