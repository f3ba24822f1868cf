/*
 * Takes an AVI or GIF export from its options dialog to the opened result. The FromDialog
 * functions show the dialog and pass accepted options to RunAviExport or RunGifExport, which run
 * the encoder as the job of a modal progress dialog. After success the AVI itself is opened, or
 * for a GIF the HTML page that is written next to it. Failures are shown to the user here, so a
 * caller needs the returned run only to learn the outcome. The function that opens files is a
 * single shared one, which SetExportedFileOpener can replace.
 */
#include "export/widgets/export_video_commands.h"

#include "core/document/glimpser.h"
#include "core/widgets/zipbar.h"
#include "export/avi/avi_export_settings.h"
#include "export/avi/codec_catalog.h"
#include "export/html_page.h"
#include "export/widgets/export_avi_dialog.h"
#include "export/widgets/export_gif_dialog.h"
#include "export/widgets/ui_text.h"
#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <QApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

namespace kv {

namespace {

bool openOnDesktop(const std::filesystem::path& file)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

// Returns a reference to the one stored opener, so that SetExportedFileOpener can exchange it in
// place. It starts as openOnDesktop.
ExportedFileOpener& fileOpener()
{
    static ExportedFileOpener opener = openOnDesktop;
    return opener;
}

// Runs the export behind the progress dialog; a failure is shown.
template <typename Work> ExportResult runBehindProgress(QWidget* owner, const char* caption, Work work)
{
    // Starts as a failure with a text, so a job that ends without assigning a result is still
    // reported as failed.
    ExportResult result { ExportStatus::Failed, Translated("The export stopped with an error.") };
    CZipbar dialog(owner);
    dialog.setCaption(Translated(caption));
    dialog.SetFormat(Translated("Generating frame (%d/%d)").c_str());
    dialog.setJob([&](std::stop_token) {
        result = work(dialog);
        return result.ok();
    });
    dialog.exec();
    // The dialog's text is a fallback for a failure that brings no error text; an error already in
    // the result is kept.
    if (dialog.outcome() == CZipbar::Outcome::Failed && !dialog.failureText().empty() && result.error.empty())
        result.error = dialog.failureText();
    // A cancel that comes too late to stop the work does not discard it: a result that is ok stays
    // ok, and its file is opened as usual.
    if (dialog.outcome() == CZipbar::Outcome::Cancelled && !result.ok())
        result = { ExportStatus::Cancelled, {} };
    if (result.status == ExportStatus::Failed)
        appServices().ShowMainMessageBox(result.error, MB_OK);
    else if (result.ok() && !result.notice.empty())
        appServices().ShowMainMessageBox(result.notice, MB_OK);
    return result;
}

// Sets run.opened only when the opener reports success. If it fails, the user gets a message, but
// run.result stays ok because the export itself is complete.
void open(VideoExportRun& run, const std::filesystem::path& file)
{
    if (fileOpener()(file))
        run.opened = file;
    else
        appServices().ShowMainMessageBox(
            WithValue(Translated("The file %s could not be opened."), ShownName(file.string())), MB_OK);
}

} // namespace

VideoExportRun RunAviExport(QWidget* owner, const glimpser& project, const AviExportOptions& options)
{
    VideoExportRun run;
    run.result = runBehindProgress(
        owner, "Export AVI", [&](swf_callback& progress) { return ExportAvi(project, options, &progress); });
    if (run.result.ok())
        open(run, options.outputPath);
    return run;
}

VideoExportRun RunGifExport(QWidget* owner, const glimpser& project, const GifExportOptions& options)
{
    VideoExportRun run;
    run.result = runBehindProgress(
        owner, "Export GIF", [&](swf_callback& progress) { return ExportGif(project, options, &progress); });
    if (!run.result.ok())
        return run;
    HtmlPageMovie movie;
    // The page takes its size from capture_rect, whereas the SWF export's page uses canvas_rect.
    movie.canvasWidth = project.capture_rect.width();
    movie.canvasHeight = project.capture_rect.height();
    movie.description = project.description;
    movie.author = project.author;
    const std::filesystem::path page = GifPagePath(options.outputPath);
    if (FileResult r = WriteGifHtmlPage(movie, options.outputPath, page); !r) {
        // The GIF is complete on the disk: the user learns that it is there
        // and why its page is not.
        appServices().ShowMainMessageBox(WithValue(Translated("The movie %s was written without its page."),
                                             ShownName(options.outputPath.string()))
                + "\n" + r.error,
            MB_OK);
        // Returns with the result still ok and opened empty: the GIF exists, but there is no page
        // to show.
        return run;
    }
    open(run, page);
    return run;
}

VideoExportRun ExportAviFromDialog(QWidget* owner, const glimpser* project)
{
    VideoExportRun run;
    // Preset so that a null project and a dismissed dialog both return Cancelled without further
    // code.
    run.result = { ExportStatus::Cancelled, {} };
    if (!project)
        return run;
    // The first list probes every encoder, which takes seconds: the dialog
    // comes at once and a worker makes the list behind it, which the dialog
    // gets when it is still open. Later exports have it at once.
    const bool ready = CompressorListReady();
    std::vector<CompressorItem> list;
    if (ready)
        list = CompressorList();
    int selection = -1;
    AviExportOptions options = LoadAviExportOptions(*project, list, selection);
    CExportAviDlg dialog(*project, list, options, selection, owner);
    if (!ready) {
        // The dialog is a local of this function and may be gone when the list is ready. The
        // QPointer is then null and the delivery does nothing. The selection is looked up again
        // because the dialog was created with an empty list.
        auto deliver = [target = QPointer<CExportAviDlg>(&dialog)] {
            if (target)
                target->ListCompressors(CompressorList(), StoredCompressorSelection(CompressorList().size()));
        };
        QThreadPool::globalInstance()->start([deliver]() mutable {
            // Called for its effect only: the slow probing happens on this pool thread, so the
            // call in deliver finds the list made.
            CompressorList();
            // Queued to the application object, so deliver runs on the GUI thread, where widgets
            // may be touched and where the dialog cannot be destroyed between the pointer test and
            // the call.
            QMetaObject::invokeMethod(qApp, std::move(deliver), Qt::QueuedConnection);
        });
    }
    if (dialog.exec() != QDialog::Accepted)
        return run;
    return RunAviExport(owner, *project, dialog.options());
}

VideoExportRun ExportGifFromDialog(QWidget* owner, const glimpser* project)
{
    VideoExportRun run;
    run.result = { ExportStatus::Cancelled, {} };
    if (!project)
        return run;
    CExportGifDlg dialog(*project, owner);
    if (dialog.exec() != QDialog::Accepted)
        return run;
    return RunGifExport(owner, *project, dialog.options());
}

ExportedFileOpener SetExportedFileOpener(ExportedFileOpener opener)
{
    // Moving the old opener out leaves the stored one unspecified, so the next line must assign it
    // in either case. Passing the returned opener back in restores the earlier state.
    ExportedFileOpener before = std::move(fileOpener());
    fileOpener() = opener ? std::move(opener) : ExportedFileOpener(openOnDesktop);
    return before;
}

} // namespace kv
