// Crop mode (enter, apply, cancel) and the canvas size of the active
// project.
#include "core/document/glimpser.h"
#include "dialogs/widgets/canvas_size/canvas_size_dlg.h"
#include "platform/app_services.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/commands/widgets/undo_list_loss.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/mdi_cam_child.h"
#include "shell/widgets/translate_widgets.h"
#include "views/crop/crop_movie.h"
#include "views/widgets/cam_view.h"

#include <QApplication>
#include <QToolBar>

namespace kv {

namespace {

enum : int {
    ID_CROP_MOVIE = 300,
    ID_CROP_APPLY = 118,
    ID_CROP_CANCEL = 119,
    ID_CANVAS_SIZE = 304,
};
// The toolbar id that ShowCropBar() looks up in the frame.
constexpr int kCropBar = 138;

// The active view with a project in the movie scene.
CCamView* MovieView(CMainFrame* f)
{
    CCamView* view = f->activeView();
    return view && view->IsReady() && view->GetScene() == kSceneMovie ? view : nullptr;
}

// The counterpart of MovieView(). A view has one scene at a time, so at most one of the two
// returns it, and Apply and Cancel are enabled only while entering crop mode is not.
CCamView* CropView(CMainFrame* f)
{
    CCamView* view = f->activeView();
    return view && view->IsReady() && view->GetScene() == kSceneCrop ? view : nullptr;
}

void ShowCropBar(CMainFrame& frame, bool show)
{
    if (QToolBar* bar = frame.toolBar(kCropBar))
        bar->setVisible(show);
}

// The common way out for Cancel, for a finished or failed crop and for a crop that changes
// nothing. It does not redraw; ApplyCrop() does that itself afterwards.
void LeaveCropMode(CMainFrame& frame, CCamView& view)
{
    view.EndCropMode();
    view.SetScene(kSceneMovie);
    ShowCropBar(frame, false);
}

void ApplyCrop(CMainFrame& frame)
{
    CCamView* view = CropView(&frame);
    CMDICamChild* child = frame.activeProjectWindow();
    if (!view || !child)
        return;
    // A crop of the whole movie changes nothing: the project and its undo
    // and redo lists stay as they are.
    if (view->GetDocument() && CropKeepsWholeMovie(view->cropRect(), *view->GetDocument())) {
        LeaveCropMode(frame, *view);
        view->RedrawNow();
        return;
    }
    // Asked before any work starts. A refusal returns with crop mode still on, so the user can
    // adjust the rectangle or cancel.
    if (!ConfirmUndoListLoss(*view))
        return;
    frame.ShowStatusWindow(TranslateText("Waiting for crop..."));
    // The crop below blocks the GUI thread, so the status window gets its chance to paint here.
    // User input is held back, so no click or key can start another command in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::string error;
    // The result is a separate document, and null means failure with the reason in error. The view
    // is still in the crop scene at this point; LeaveCropMode() follows on success and failure
    // alike.
    std::unique_ptr<glimpser> cropped = view->ApplyCrop(&error);
    frame.HideStatusWindow();
    LeaveCropMode(frame, *view);
    if (!cropped) {
        // The project stays as it was.
        frame.ShowMainMessageBox(TranslateText(error.c_str()).toStdString(), MB_OK);
        view->RedrawNow();
        return;
    }
    // Ownership of the cropped document passes to the project window. The redraw must come after
    // it to show the new movie.
    child->ReplaceDocument(std::move(cropped));
    view->RedrawNow();
}

} // namespace

void InstallCropCanvasCommands(CMainFrame& frame)
{
    // The handlers keep this pointer and look up the view each time they run, so they follow the
    // active window. The frame must outlive any call to them.
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();

    table.SetHandler(
        ID_CROP_MOVIE,
        [f] {
            CCamView* view = MovieView(f);
            if (!view)
                return;
            // Playback, multi-selection and the current tool are ended while the movie scene is
            // still shown, before the view changes to cropping.
            view->StopPlay();
            view->ClearMultiSelection();
            view->SelectTool();
            // Cropping starts at 100 percent; the earlier zoom is not stored, so leaving crop mode
            // does not bring it back.
            if (view->GetZoom() != 100)
                view->SetZoom(100);
            view->SetScene(kSceneCrop);
            view->BeginCrop();
            ShowCropBar(*f, true);
        },
        [f] {
            return CommandState { MovieView(f) != nullptr, false };
        });
    // One rule serves both Apply and Cancel. The second value is the check mark, which these
    // commands never set.
    auto inCrop = [f] { return CommandState { CropView(f) != nullptr, false }; };
    table.SetHandler(
        ID_CROP_APPLY, [f] { ApplyCrop(*f); }, inCrop);
    table.SetHandler(
        ID_CROP_CANCEL,
        [f] {
            if (CCamView* view = CropView(f))
                LeaveCropMode(*f, *view);
        },
        inCrop);

    table.SetHandler(
        ID_CANVAS_SIZE,
        [f] {
            CCamView* view = MovieView(f);
            glimpser* document = view ? view->GetDocument() : nullptr;
            if (!document)
                return;
            CCanvasSizeDlg dialog(*document, f);
            TranslateWindow(&dialog);
            dialog.exec();
            // Opening may already have fitted the canvas to the recording.
            view->UpdateScrollSizes();
            // Only OK marks the project as modified, while the scroll sizes and the redraw are
            // brought up to date after Cancel as well.
            if (dialog.result() == QDialog::Accepted)
                view->SetModified(true);
            view->RedrawNow();
        },
        [f] {
            return CommandState { MovieView(f) != nullptr, false };
        });
}

} // namespace kv
