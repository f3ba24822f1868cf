/*
 * Turns the live state of the frame, its active view, the timeline and the current project into
 * one plain FrameState that the command rules can read. The rule and detail sources take a new
 * snapshot for each id they answer, so nothing here is cached or needs to be invalidated. The
 * command filter works on the live view instead, because it has to stop a playback.
 */
#include "shell/commands/widgets/frame_state.h"

#include "core/document/glimpser.h"
#include "objects/editing_view.h"
#include "objects/object_history.h"
#include "objects/shap.h"
#include "shell/commands/widgets/long_op_commands.h"
#include "shell/recording/recording_control.h"
#include "shell/widgets/main_frame.h"
#include "views/timeline/timeline_markers.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/obj_view.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QToolBar>

namespace kv {

namespace {

// Tests the widget's own hidden flag rather than isVisible(), which would also be false for a bar
// whose main window is hidden. A missing bar counts as not shown.
bool Shown(const QWidget* w)
{
    return w && !w->isHidden();
}

// Called only when there is an active view; without one these fields keep the values a new
// FrameState starts with.
void CaptureView(const CCamView& view, FrameState& s)
{
    s.view = true;
    s.viewDocument = view.GetDocument() != nullptr;
    s.ready = view.IsReady();
    s.scene = view.GetScene();
    s.playing = view.IsPlaying();
    s.tool = view.GetToolMode();
    s.zoom = view.GetZoom();
    s.canUndo = view.CanUndo();
    s.canRedo = view.CanRedo();
    // An editor may have no history; the undo and redo names then keep their initial values.
    if (const ObjectHistory* history = view.editor().history()) {
        s.undoName = history->UndoName();
        s.redoName = history->RedoName();
    }
    s.atStart = view.IsAtStart();
    s.atEnd = view.IsAtEnd();
    s.trackShown = view.IsTrackShown();
    s.viewRectShown = view.AreBlocksShown();
    const Shap* focus = view.GetFocusObject();
    s.focus = focus != nullptr;
    s.focusIsGroup = focus && focus->type == SHAP_GROUP;
    s.multiSelection = view.HasMultiSelection();
    // Counts the sounds in the selection and skips null entries: two sounds and a group add 2.
    for (const Shap* object : view.editor().selection())
        if (object && object->type == SHAP_SOUND)
            ++s.selectedSounds;
}

} // namespace

FrameState CaptureFrameState(CMainFrame& frame)
{
    FrameState s;
    s.dubbing = IsDubbing();
    const glimpser* document = frame.currentDocument();
    if (const CCamView* view = frame.activeView())
        CaptureView(*view, s);
    if (CTimeLineView* host = TimelineHost()) {
        s.strip = host->strip() != nullptr;
        s.tree = host->rows() != nullptr;
        // The strip shows the current project.
        if (!document && host->strip())
            document = host->strip()->ActiveDocument();
    }
    s.project = document != nullptr;
    // Only the success of GetSelectedRange matters here; the bounds it fills in are dropped.
    if (const TimelineStrip* strip = CurrentTimelineStrip()) {
        uint32_t low = 0, high = 0;
        s.timeRange = strip->GetSelectedRange(low, high);
        if (document)
            s.actionAtPosition = FindActionAt(*document, int32_t(strip->GetPosition())) >= 0;
    }
    if (document) {
        s.stopFlags = int(document->stop_flags.size());
        s.loadingScreen = document->loading_screen_on != 0;
        s.playBarStyle = document->control_bar_style;
    }
    s.windows = !frame.projectWindows().empty();
    // True for any active sub-window of the workspace, whereas the line above asks for project
    // windows.
    s.projectOrPreviewActive = frame.workspace()->activeSubWindow() != nullptr;
    // The recording control leaves its idle state only for a recording; an
    // open project window is the "project open" state to the rules.
    s.recordState = frame.recordingControl().state();
    // Only the idle state is replaced, so a recording in progress keeps its own state even with a
    // view open.
    if (s.recordState == kRecordIdle && frame.activeView())
        s.recordState = kRecordOpened;
    s.mainWindowVisible = frame.isVisible();
    s.mainToolbarShown = Shown(frame.toolBar(133));
    s.editToolbarShown = Shown(frame.toolBar(134));
    s.timelineShown = Shown(frame.timelineDock());
    s.objectTips = IsObjectTipsOn();
    return s;
}

void InstallCommandRules(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    frame.commands().SetRuleSource([f](int id) { return CommandRule(id, CaptureFrameState(*f)); });
    frame.commands().SetDetailSource([f](int id) {
        // The id is tested first, so other commands get an empty detail without the cost of a
        // state capture.
        return id == 57643 || id == 57644 ? CommandDetail(id, CaptureFrameState(*f)) : std::string();
    });
    // Play commands are let through with the playback still running, so that their handlers can
    // act on it.
    frame.commands().SetCommandFilter([f](int id) {
        CCamView* view = f->activeView();
        if (view && !IsPlayCommand(id) && view->IsPlaying())
            view->StopPlay();
    });
}

} // namespace kv
