// The editing commands the frame carries out on the active view: zoom steps
// and presets, alignment, spacing and sizes of the multi-selection, next and
// previous flag, Moving to a frame, and the deferred opening of the insert
// dialogs.
#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "objects/shap.h"
#include "shell/commands/insert_schedule.h"
#include "shell/commands/view_steps.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_widgets.h"
#include "views/timeline/move_to_time.h"
#include "views/timeline/timeline_markers.h"
#include "views/tools/align.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/move_to_time_dlg.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace kv {

namespace {

// The view with a project whose multi-selection the command reshapes.
CCamView* SelectionView(CMainFrame& frame)
{
    CCamView* view = frame.activeView();
    return view && view->GetDocument() && view->HasMultiSelection() ? view : nullptr;
}

CFrameTitleTip* Strip()
{
    // Null while there is no timeline host, so callers must test the result.
    CTimeLineView* host = TimelineHost();
    return host ? host->strip() : nullptr;
}

FlagTimes FlagTimesOf(const glimpser& document)
{
    // Stop flags and the movie's limits come straight from the document. The empty second list is
    // filled below with the marker times and stays empty if the document has no marker list.
    FlagTimes times { document.stop_flags, {}, document.start_time, document.end_time };
    if (const auto* markers = MarkerListOf(document))
        for (const auto& m : *markers)
            times.actions.push_back(m->time);
    return times;
}

// Starts from the timeline's current position and moves the strip to the flag found; the project
// itself is not changed.
void StepFlag(CMainFrame& frame, bool next)
{
    const glimpser* document = frame.currentDocument();
    CFrameTitleTip* strip = Strip();
    if (!document || !strip || !frame.activeView())
        return;
    const FlagTimes times = FlagTimesOf(*document);
    const int64_t position = strip->GetPosition();
    const int64_t to = next ? NextFlagPosition(times, position) : PrevFlagPosition(times, position);
    // The target is signed and the strip takes an unsigned position. Without the lower limit, -1
    // would turn into 4294967295.
    strip->SetPosition(uint32_t(std::max<int64_t>(to, 0)), true);
}

void MoveToFrame(CMainFrame& frame)
{
    CCamView* view = frame.activeView();
    glimpser* document = view ? view->GetDocument() : nullptr;
    if (!document)
        return;
    std::vector<Shap*> objects;
    // A focused object is moved alone, even if a multi-selection exists; the selection is used
    // only when nothing has the focus.
    if (Shap* focus = view->GetFocusObject())
        objects.push_back(focus);
    else
        objects = view->editor().selection();
    if (objects.empty())
        return;
    const int64_t movieStart = document->start_time;
    // The first object stands for the whole group in the dialog. Its start is given relative to
    // the movie: with a movie start of 1000 and an object at 2500 the dialog opens with 1500, and
    // an object end of 4000 gives a duration of 1500.
    const int64_t first = objects.front()->startTime;
    CMoveToTimeDlg dialog(
        document, int32_t(first - movieStart), objects.front()->endTime - objects.front()->startTime, &frame);
    TranslateWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The strip follows the start that the move returns, not the value typed in the dialog.
    // Nothing before this line changes the project, so Cancel leaves it untouched.
    const int32_t start = MoveObjectsToTime(*document, objects, dialog.start(), dialog.duration());
    view->SetModified(true);
    if (CFrameTitleTip* strip = Strip())
        strip->SetPosition(start, true);
    view->TimelineEdited(false);
    if (CTimeLineView* host = TimelineHost())
        host->update();
}

} // namespace

void InstallEditingCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    // Builds a handler from a function that turns the current zoom into the new one. Steps use the
    // current value and presets ignore it. The view is looked up at run time, and without a
    // project nothing happens.
    auto zoomTo = [f](auto percent) {
        return [f, percent] {
            if (CCamView* view = f->activeView(); view && view->GetDocument())
                view->SetZoom(percent(view->GetZoom()));
        };
    };
    table.SetHandler(160, zoomTo([](int z) { return ZoomStepIn(z); }));
    table.SetHandler(161, zoomTo([](int z) { return ZoomStepOut(z); }));
    // Each preset copies its percentage into its own handler, because the loop's variable is gone
    // by the time the command runs.
    for (auto [id, percent] :
        { std::pair { 189, 25 }, { 360, 50 }, { 190, 75 }, { 361, 100 }, { 362, 200 }, { 188, 400 } })
        table.SetHandler(id, zoomTo([percent = percent](int) { return percent; }));

    const std::pair<int, AlignEdge> edges[]
        = { { 32826, AlignEdge::Left }, { 32827, AlignEdge::HCentre }, { 32828, AlignEdge::Right },
              { 32829, AlignEdge::Top }, { 32830, AlignEdge::VCentre }, { 32831, AlignEdge::Bottom } };
    // These handlers come without a state rule of their own, so SelectionView() repeats the check
    // when the command runs and makes it do nothing without a multi-selection. The size and
    // spacing commands below work the same way.
    for (auto [id, edge] : edges)
        table.SetHandler(id, [f, edge = edge] {
            if (CCamView* view = SelectionView(*f))
                view->editor().AlignSelection(edge);
        });
    const std::pair<int, SameSize> sizes[]
        = { { 32834, SameSize::Width }, { 32835, SameSize::Height }, { 32836, SameSize::Both } };
    for (auto [id, which] : sizes)
        table.SetHandler(id, [f, which = which] {
            if (CCamView* view = SelectionView(*f))
                view->editor().SameSizeSelection(which);
        });
    // Both spacing commands share one handler body; the flag chooses the direction.
    for (auto [id, horizontal] : { std::pair { 32832, true }, { 32833, false } })
        table.SetHandler(id, [f, horizontal = horizontal] {
            if (CCamView* view = SelectionView(*f))
                view->editor().DistributeSelection(horizontal);
        });

    table.SetHandler(282, [f] { StepFlag(*f, true); });
    table.SetHandler(283, [f] { StepFlag(*f, false); });
    table.SetHandler(292, [f] { MoveToFrame(*f); });

    // The insert commands that open a dialog run kInsertDelayMs after the
    // menu or key that asked for them; the tool shows at once.
    auto schedule = std::make_shared<InsertSchedule>();
    // Both this function and the timer's callback hold the schedule through the shared pointer, so
    // it lives as long as either needs it.
    table.SetDeferral([frame = QPointer<CMainFrame>(f), schedule](int id, const CommandTable::Handler& run) {
        // Tool 0 marks a command that is not one of the delayed inserts; false leaves it to the
        // table.
        const int tool = InsertSchedule::ToolOf(id);
        if (tool == 0)
            return false;
        // A request the schedule refuses still returns true, so it is dropped and not run at once.
        if (!schedule->Schedule(id))
            return true;
        if (CCamView* view = frame ? frame->activeView() : nullptr)
            view->editor().SetTool(tool);
        // The timer copies run, since the reference is valid only during this call. With the frame
        // as context, Qt drops the callback if the frame is destroyed first. Take() comes before
        // run(), because the handler can stay in its dialog for a long time and the schedule must
        // not count as waiting meanwhile.
        QTimer::singleShot(kInsertDelayMs, frame.data(), [schedule, run] {
            schedule->Take();
            run();
        });
        return true;
    });
}

} // namespace kv
