#include "shell/commands/widgets/long_op_commands.h"

#include "capture/sound/sound_recorder.h"
#include "core/document/glimpser.h"
#include "core/widgets/zipbar.h"
#include "dialogs/widgets/canvas_size/scale_dlg.h"
#include "dialogs/widgets/merge/merga_dlg.h"
#include "dialogs/widgets/options/addin_sheet.h"
#include "dialogs/widgets/save_as/split_dlg.h"
#include "export/cached_mp3.h"
#include "objects/s_sound_a.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/commands/widgets/undo_list_loss.h"
#include "shell/long_ops/movie_operations.h"
#include "shell/long_ops/sound_files.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/mdi_cam_child.h"
#include "shell/widgets/translate_widgets.h"
#include "views/widgets/cam_view.h"

#include <QPointer>

#include <filesystem>
#include <stdexcept>

namespace kv {

namespace {

constexpr int ID_COMPRESS_MOVIE = 289;
constexpr int ID_MOVIE_SIZE = 32894;
constexpr int ID_SPLIT_MOVIE = 311;
constexpr int ID_MERGE_MOVIE = 312;
constexpr int ID_OPTIONS = 291;
constexpr int ID_DUB = 800;
constexpr unsigned kInformation = 0x40;

// The movie's size dialog, over the recorded area's size.
std::optional<MovieSizeChoice> AskMovieSize(QWidget* owner, const glimpser& movie)
{
    CScaleDlg dialog(Size { movie.capture_rect.width(), movie.capture_rect.height() }, owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return MovieSizeChoice { dialog.width(), dialog.height(), dialog.smooth() };
}

MovieSizeDialog& movieSizeDialog()
{
    static MovieSizeDialog dialog = AskMovieSize;
    return dialog;
}

// The active project's window, its view stopped, or null.
CMDICamChild* ActiveProject(CMainFrame& frame)
{
    CMDICamChild* child = frame.activeProjectWindow();
    if (!child || !frame.activeView() || !child->document())
        return nullptr;
    frame.activeView()->StopPlay();
    return child;
}

// Runs work on a copy of the child's project behind the progress dialog;
// the copy when the work finished (true), else null after saying why a
// failure happened. The project itself is not touched meanwhile.
std::unique_ptr<glimpser> WorkOnCopy(CMainFrame& frame, const glimpser& project, const char* caption,
    const char* format, const std::function<bool(glimpser&, swf_callback&)>& work)
{
    std::unique_ptr<glimpser> copy = CopyForWork(project);
    if (!copy) {
        appServices().ShowMainMessageBox(Translated("Not enough memory for this operation."), 0);
        return nullptr;
    }
    CZipbar dialog(&frame);
    dialog.setCaption(Translated(caption));
    dialog.SetFormat(Translated(format).c_str());
    glimpser* target = copy.get();
    dialog.setJob([&dialog, target, &work](std::stop_token) { return work(*target, dialog); });
    dialog.exec();
    switch (dialog.outcome()) {
    case CZipbar::Outcome::Done:
        return copy;
    case CZipbar::Outcome::Failed:
        if (!dialog.failureText().empty())
            appServices().ShowMainMessageBox(dialog.failureText(), 0);
        return nullptr;
    default:
        return nullptr;
    }
}

// Puts a finished copy in the place of the window's project. With
// keepObjects the project's own objects (and with them their undo and redo
// lists) go over to the copy, for work that left the objects alone.
void Swap(CMDICamChild& child, std::unique_ptr<glimpser> copy, bool keepObjects = false)
{
    // Before the state moves over: the copy's own objects carry no file lists.
    if (keepObjects) {
        std::swap(child.document()->objects, copy->objects);
        child.document()->objects->setDocument(child.document());
        copy->objects->setDocument(copy.get());
    }
    AdoptDocumentState(*child.document(), *copy);
    std::unique_ptr<glimpser> old = child.ReplaceDocument(std::move(copy));
    old->release_recording();
}

void SplitMovie(CMainFrame& frame)
{
    QPointer<CMDICamChild> child = ActiveProject(frame);
    if (!child)
        return;
    CSplitDlg dialog(&frame);
    TranslateWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || !child || !ConfirmUndoListLoss(*child->view()))
        return;
    glimpser& project = *child->document();
    frame.ShowStatusWindow(TranslatedQ("Waiting for split..."));
    DeleteCachedMp3Files(project);
    const uint32_t p = child->view()->GetPosition() + project.start_time;
    SplitResult result = SplitProject(
        project, p, dialog.former(), dialog.save_as() != 0, dialog.path(), dialog.projectName());
    frame.HideStatusWindow();
    if (!result.remaining) {
        if (!result.error.empty())
            appServices().ShowMainMessageBox(result.error, 0);
        return;
    }
    Swap(*child, std::move(result.remaining));
}

// Dub: the microphone recorded into a new sound file of the project while
// the movie runs, ended by the same command.
struct Dubbing {
    QPointer<CMDICamChild> child;
    std::string file; // in the project's folder
    uint32_t start = 0; // ms on the recording clock
    std::unique_ptr<SoundRecorder> recorder;
};

std::unique_ptr<Dubbing>& dubbing()
{
    static std::unique_ptr<Dubbing> current;
    return current;
}

void StopDub(CMainFrame& frame);

void StartDub(CMainFrame& frame)
{
    CMDICamChild* child = ActiveProject(frame);
    if (!child)
        return;
    glimpser& project = *child->document();
    auto dub = std::make_unique<Dubbing>();
    dub->child = child;
    dub->file = DubFileName(project.folder, project.name);
    if (dub->file.empty()) {
        appServices().ShowMainMessageBox(
            Translated("No free name for the sound file in") + " " + ShownName(project.folder), 0);
        return;
    }
    const RecordSettings& format = frame.recordSettings();
    dub->recorder = std::make_unique<SoundRecorder>();
    dub->recorder->Prepare();
    if (!dub->recorder->Start(format.soundSource, 1, format.soundRate, format.soundBits)) {
        appServices().ShowMainMessageBox(dub->recorder->GetErrorText(), 0);
        return;
    }
    dub->start = child->view()->GetPosition() + project.start_time;
    // The movie plays silently under the narration; the running playback
    // keeps no sound of its own once it has started.
    CCamView& view = *child->view();
    view.SetPlaySound(false);
    view.Play();
    view.SetPlaySound(true);
    dubbing() = std::move(dub);
    // A project window that goes meanwhile ends the narration and closes the
    // microphone at once, not at the next Dub.
    QObject::connect(
        child, &QObject::destroyed, &frame, [&frame] { StopDub(frame); }, Qt::QueuedConnection);
}

void StopDub(CMainFrame& frame)
{
    std::unique_ptr<Dubbing> dub = std::move(dubbing());
    if (!dub)
        return;
    if (dub->child)
        dub->child->view()->StopPlay();
    dub->recorder->Stop();
    if (!dub->child || !dub->child->document())
        return; // the project went meanwhile: nothing to add the sound to
    CCamView& view = *dub->child->view();
    glimpser& project = *dub->child->document();
    const std::filesystem::path path = std::filesystem::path(project.folder) / dub->file;
    if (!dub->recorder->SaveWave(path)) {
        appServices().ShowMainMessageBox(dub->recorder->GetErrorText(), 0);
        return;
    }
    dub->recorder->Finish();
    auto sound = std::make_unique<SSoundA>(int32_t(dub->start), int32_t(dub->start + 1000));
    sound->fileName = dub->file;
    sound->scene = view.GetScene();
    Shap* added = view.editor().AddObject(std::move(sound));
    if (added)
        view.editor().SetFocusObject(added);
    view.SetModified(true);
    view.RedrawNow();
    (void)frame;
}

void MergeMovie(CMainFrame& frame)
{
    QPointer<CMDICamChild> child = ActiveProject(frame);
    if (!child)
        return;
    CMergaDlg dialog(&frame);
    TranslateWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || !child || !ConfirmUndoListLoss(*child->view()))
        return;
    glimpser& project = *child->document();
    frame.ShowStatusWindow(TranslatedQ("Waiting for merge..."));
    DeleteCachedMp3Files(project);
    MergeResult result = MergeProject(project, dialog.path(), dialog.position() == 1, dialog.alignment());
    frame.HideStatusWindow();
    if (!result.merged) {
        if (!result.error.empty())
            appServices().ShowMainMessageBox(result.error, 0);
        return;
    }
    Swap(*child, std::move(result.merged));
}

} // namespace

bool IsDubbing()
{
    return dubbing() != nullptr;
}

void SetMovieSizeDialog(MovieSizeDialog dialog)
{
    movieSizeDialog() = std::move(dialog);
}

bool CompressActiveMovie(CMainFrame& frame)
{
    CMDICamChild* child = ActiveProject(frame);
    if (!child)
        return false;
    const uint64_t before = TotalPackedSize(*child->document());
    bool changed = false;
    std::unique_ptr<glimpser> copy = WorkOnCopy(frame, *child->document(), "Compressing movie",
        "Compressing frame %d/%d", [&changed](glimpser& movie, swf_callback& progress) {
            // False also when nothing could get smaller; a cancel the dialog knows itself.
            changed = movie.recompress_frames(&progress);
            return true;
        });
    if (!copy)
        return false;
    uint64_t after = before;
    if (changed) {
        after = TotalPackedSize(*copy);
        // Only the frames' packing changed: the objects and their undo and
        // redo lists stay.
        Swap(*child, std::move(copy), true);
    }
    appServices().ShowMainMessageBox(CompressResultText(changed, before, after), kInformation);
    return true;
}

bool ResizeActiveMovie(CMainFrame& frame, int width, int height, bool smooth)
{
    CMDICamChild* child = ActiveProject(frame);
    if (!child)
        return false;
    // The same size changes nothing, and keeps the undo and redo lists; a
    // cancelled or failed scaling keeps them too.
    const Rect& area = child->document()->capture_rect;
    if (width == area.width() && height == area.height())
        return true;
    if (!ConfirmUndoListLoss(*child->view()))
        return false;
    std::unique_ptr<glimpser> copy = WorkOnCopy(frame, *child->document(), "Scaling movie",
        "Scaling frame %d/%d", [=](glimpser& movie, swf_callback& progress) {
            if (movie.resize(width, height, smooth, &progress))
                return true;
            if (!progress.IsCancelled())
                throw std::runtime_error(Translated("The movie cannot be scaled to this size."));
            return false;
        });
    if (!copy)
        return false;
    Swap(*child, std::move(copy));
    return true;
}

void InstallLongOpCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    auto withProject = [f] { return CommandState { f->activeView() && f->currentDocument(), false }; };

    table.SetHandler(
        ID_COMPRESS_MOVIE, [f] { CompressActiveMovie(*f); }, withProject);
    table.SetHandler(
        ID_MOVIE_SIZE,
        [f] {
            CMDICamChild* child = ActiveProject(*f);
            if (!child || !movieSizeDialog())
                return;
            if (const std::optional<MovieSizeChoice> choice = movieSizeDialog()(f, *child->document()))
                ResizeActiveMovie(*f, choice->width, choice->height, choice->smooth);
        },
        [f] {
            return CommandState { f->activeView() && f->currentDocument() && movieSizeDialog(), false };
        });
    table.SetHandler(
        ID_SPLIT_MOVIE, [f] { SplitMovie(*f); }, withProject);
    table.SetHandler(
        ID_MERGE_MOVIE, [f] { MergeMovie(*f); }, withProject);
    table.SetHandler(
        ID_DUB,
        [f] {
            if (dubbing())
                StopDub(*f);
            else
                StartDub(*f);
        },
        [f] {
            return CommandState { dubbing() || (f->activeView() && f->currentDocument()),
                dubbing() != nullptr };
        });
    table.SetHandler(ID_OPTIONS, [f] {
        // The frame takes the stored hotkeys and recording settings again.
        CAddinSheet sheet(
            QString::fromStdString(Translated("Kelvaro") + Translated(" Options")), false,
            [f] {
                f->LoadRecordSettings();
                f->RegisterRecordHotkeys();
            },
            f);
        sheet.recordPage()->SetHotkeysAvailable(f->HotkeysAvailable());
        TranslateWindow(&sheet);
        sheet.exec();
    });
}

} // namespace kv
