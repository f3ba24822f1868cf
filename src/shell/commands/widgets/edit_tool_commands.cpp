// The mouse tools, undo, delete, layer order and the Esc key: each acts on
// the active project window's editing view and is disabled without one.
#include "core/document/glimpser.h"
#include "core/widgets/zipbar.h"
#include "dialogs/widgets/program_object_dialogs.h"
#include "objects/editing_view.h"
#include "objects/s_dim.h"
#include "objects/s_text.h"
#include "objects/shap.h"
#include "platform/app_services.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/commands/widgets/command_views.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/commands/widgets/undo_list_loss.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/main_frame_timeline.h"
#include "shell/widgets/my_status_bar.h"
#include "views/row_editing/mix_audio_layers.h"
#include "views/widgets/cam_view.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/time_line_view.h"

#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace kv {

namespace {

enum : int {
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_EDIT_DELETE = 206,
    ID_LAYER_UP = 195,
    ID_LAYER_DOWN = 196,
    ID_LAYER_TOP = 197,
    ID_LAYER_BOTTOM = 198,
    ID_TOOL_SELECT = 32795,
    ID_TOOL_LINE = 32798,
    ID_TOOL_RECT = 32801,
    ID_TOOL_ELLIPSE = 32800,
    ID_TOOL_CONTROL_BAR = 32807,
    ID_TOOL_TEXT_FIELD = 32900,
    ID_CLEAR_SELECTION = 32874,
    ID_MIX_AUDIO_LAYERS = 32976,
    ID_PROPERTIES = 207,
    ID_INSERT_NOTE = 32796,
    ID_INSERT_TEXT = 32803,
};

// Delete: with a time range marked on the timeline, that part of the movie
// after the user's yes; otherwise the selected and focused objects. A cut
// that was refused or failed leaves the project, its Undo and Redo lists and
// its saved mark as they were.
void DeleteCommand(CMainFrame& frame)
{
    CCamView* view = frame.activeView();
    CTimeLineView* host = TimelineHost();
    if (!view)
        return;
    if (host && !view->IsPlaying()) {
        uint32_t low = 0, high = 0;
        CFrameTitleTip* strip = host->strip();
        if (strip->GetSelectedRange(low, high)) {
            glimpser* document = view->GetDocument();
            if (!document || !ConfirmUndoListLoss(*view, "Are you sure to delete this part of movie?"))
                return;
            std::string error;
            const uint32_t position = view->GetPosition();
            SetTimelineDocument(nullptr);
            const bool cut = view->EditTimeRange(document, low, high, &error);
            if (cut) {
                // The view lets go of everything it derived from the old
                // movie, its undo steps among them.
                view->ReleaseDocument();
                view->SetDocument(document);
                view->SetModified(true);
            }
            SetTimelineDocument(view, cut ? low : position);
            strip->model().HideRange();
            if (!cut && !error.empty())
                appServices().ShowMainMessageBox(error, MB_OK);
            return;
        }
        view->DeleteSelection();
    }
    view->SetModified(true);
}

} // namespace

bool EditFocusedObject(CMainFrame& frame)
{
    CCamView* view = EditableView(&frame);
    Shap* focus = view ? view->GetFocusObject() : nullptr;
    if (!focus)
        return false;
    ProgramObjectDialogs dialogs(&frame);
    UseFrameRecordingFormat(dialogs, frame);
    view->editor().EditFocus(dialogs);
    return true;
}

void InstallEditToolCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    auto onView = [f](auto action) {
        return [f, action] {
            if (CCamView* view = EditableView(f))
                action(*view);
        };
    };
    auto whenView = [f](auto test) {
        return [f, test] {
            CCamView* view = EditableView(f);
            return CommandState { view && test(*view), false };
        };
    };
    auto always = [](const CCamView&) { return true; };

    struct Tool {
        int id;
        void (CCamView::*begin)();
    };
    const Tool tools[] = {
        { ID_TOOL_SELECT, &CCamView::SelectTool },
        { ID_TOOL_LINE, &CCamView::BeginInsertLine },
        { ID_TOOL_RECT, &CCamView::BeginInsertRect },
        { ID_TOOL_ELLIPSE, &CCamView::BeginInsertEllipse },
        { ID_TOOL_CONTROL_BAR, &CCamView::BeginInsertControlBar },
        { ID_TOOL_TEXT_FIELD, &CCamView::BeginInsertTextField },
    };
    // The command rules enable and check the tools; the tools also wait
    // while the view is in crop mode.
    for (const Tool& tool : tools)
        table.SetHandler(
            tool.id, onView([begin = tool.begin](CCamView& v) { (v.*begin)(); }), whenView(always));

    // Each undo and redo says in the status bar what it took back or gave
    // again: some steps (objects of another scene, a frame's hidden changes)
    // change nothing in sight.
    auto sayStep = [f](const char* what, const std::string& name) {
        if (!name.empty() && f->frameStatusBar())
            f->frameStatusBar()->showMessage(TranslatedQ(what) + ' ' + TranslatedQ(name.c_str()), 10000);
    };
    table.SetHandler(
        ID_EDIT_UNDO, onView([sayStep](CCamView& v) { sayStep("Undone:", v.Undo()); }), whenView(always));
    table.SetHandler(
        ID_EDIT_REDO, onView([sayStep](CCamView& v) { sayStep("Redone:", v.Redo()); }), whenView(always));
    table.SetHandler(ID_EDIT_DELETE, [f] { DeleteCommand(*f); });
    table.SetHandler(ID_LAYER_UP, onView([](CCamView& v) { v.editor().MoveFocusUp(); }), whenView(always));
    table.SetHandler(
        ID_LAYER_DOWN, onView([](CCamView& v) { v.editor().MoveFocusDown(); }), whenView(always));
    table.SetHandler(
        ID_LAYER_TOP, onView([](CCamView& v) { v.editor().BringFocusToTop(); }), whenView(always));
    table.SetHandler(
        ID_LAYER_BOTTOM, onView([](CCamView& v) { v.editor().SendFocusToBottom(); }), whenView(always));
    // Esc gives up an object that waits to be placed (the tool returns to
    // Select); otherwise it empties the multi-selection and leaves the tool
    // as it is.
    table.SetHandler(ID_CLEAR_SELECTION, onView([](CCamView& v) {
        if (v.editor().CancelPlacement())
            v.viewport()->update();
        else
            v.ClearMultiSelection();
    }));

    table.SetHandler(
        ID_MIX_AUDIO_LAYERS,
        [f] {
            QPointer<CCamView> view = EditableView(f);
            if (!view || view->editor().selection().empty())
                return;
            // Long sounds take a while to read and mix: that runs behind the
            // progress dialog, and the project changes only once the mix is
            // written.
            const MixPlan plan = PlanMix(view->editor());
            MixFile mix;
            CZipbar dialog(f);
            dialog.setCaption(Translated("Mix Audio Layers"));
            dialog.SetFormat(Translated("Mixing the sounds: %d%%").c_str());
            dialog.setJob([&](std::stop_token stop) {
                dialog.SetRange(100);
                mix = MakeMixFile(plan, [&](int64_t done, int64_t total) {
                    dialog.SetPos(int(done * 100 / std::max<int64_t>(total, 1)));
                    return !stop.stop_requested();
                });
                return mix.outcome.done;
            });
            dialog.exec();
            // A job that ended by an exception (out of memory) left no
            // outcome of its own; it still says that nothing was mixed.
            if (!mix.outcome.done && mix.outcome.error.empty() && dialog.outcome() == CZipbar::Outcome::Failed
                && !dialog.failureText().empty())
                mix.outcome.error = "The sounds could not be mixed: " + dialog.failureText();
            if (!view || EditableView(f) != view)
                return;
            const MixOutcome outcome = AdoptMix(view->editor(), plan, mix);
            if (!outcome.done && !outcome.error.empty())
                appServices().ShowMainMessageBox(outcome.error, MB_OK);
            else if (outcome.done && !outcome.leftOut.empty())
                appServices().ShowMainMessageBox(outcome.leftOut, MB_OK);
        },
        whenView(always));

    // Notes and texts are set up in their dialog first, then placed with a
    // drag; the command table defers them until the menu or key is done.
    auto dialogInsert = [f](int mode, auto make, auto stays) {
        return [f, mode, make, stays] {
            CCamView* view = EditableView(f);
            if (!view)
                return;
            ProgramObjectDialogs dialogs(f);
            view->editor().BeginDialogInsert(make(), mode, dialogs, stays);
            view->viewport()->setFocus();
        };
    };
    table.SetHandler(ID_INSERT_TEXT,
        dialogInsert(
            kToolText, [] { return std::make_unique<SText>(0, 0); },
            [](const Shap& s) { return !static_cast<const SText&>(s).text.empty(); }),
        whenView(always));
    table.SetHandler(ID_INSERT_NOTE,
        dialogInsert(
            kToolNote, [] { return std::make_unique<SDim>(0, 0); },
            [](const Shap& s) { return !static_cast<const SDim&>(s).text.empty(); }),
        whenView(always));

    // Properties of the focused object. The command may have a handler of its
    // own for the movie and the pointer track; the view's double click runs
    // whichever the table holds.
    if (!table.HasHandler(ID_PROPERTIES)) {
        table.SetHandler(
            ID_PROPERTIES, [f] { EditFocusedObject(*f); }, whenView(always));
    }
    SetViewPropertiesCommand([frame = QPointer<CMainFrame>(f)] {
        if (frame)
            frame->commands().Run(ID_PROPERTIES);
    });

    // The view's context menu: built once, its actions the frame's.
    auto menu = std::make_shared<QPointer<QMenu>>();
    SetViewContextMenu([frame = QPointer<CMainFrame>(f), menu](CCamView&, QPoint global) {
        CMainFrame* f = frame.data();
        if (!f)
            return;
        if (!*menu)
            *menu = f->commandUi().BuildMenu("", ViewContextMenuLayout(), f);
        f->commandUi().UpdateStates();
        (*menu)->popup(global);
    });
}

} // namespace kv
