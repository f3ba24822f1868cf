#include "export/widgets/export_swf_command.h"

#include "core/document/glimpser.h"
#include "core/widgets/zipbar.h"
#include "export/html_page.h"
#include "export/page_player.h"
#include "export/play_buttons.h"
#include "export/widgets/export_swf_dialog.h"
#include "export/widgets/ui_text.h"
#include "objects/project_objects.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/shown_name.h"

#include <QDesktopServices>
#include <QUrl>

namespace kv {

namespace {

constexpr unsigned kMessageBoxOk = 0;

bool openInBrowser(const std::filesystem::path& page)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page.string())));
}

SwfPageOpener& pageOpener()
{
    static SwfPageOpener opener = openInBrowser;
    return opener;
}

} // namespace

SwfExportRun RunSwfExport(QWidget* owner, WorkerJob& job)
{
    SwfExportRun run;
    CZipbar dialog(owner);
    dialog.setCaption(Translated("Export SWF"));
    job.progress = &dialog;
    // The page's player, the movie's scripts and the page are written while
    // the progress dialog still shows, and the worker frees the project's
    // copy: the dialog closes when the export has ended. Cancelled while the
    // page is written, the movie stays written but gets no page.
    const std::filesystem::path programFolder = appServices().GetProgramFolder();
    const bool withPage = PagePlayerInstalled(programFolder);
    HtmlPageMovie pageMovie;
    if (job.project) {
        pageMovie.canvasWidth = job.project->canvas_rect.width();
        pageMovie.canvasHeight = job.project->canvas_rect.height();
        pageMovie.description = job.project->description;
        pageMovie.author = job.project->author;
    }
    const std::filesystem::path& movie = job.options.outputPath;
    const std::filesystem::path page = SwfPagePath(movie);
    FileResult pageFiles;
    dialog.setJob([&](std::stop_token) {
        run.result = ExportSwf(job);
        job.project_copy.reset();
        if (run.result.ok() && withPage) {
            dialog.SetFormat(Translated("Writing the page").c_str());
            dialog.SetRange(0);
            pageMovie.playbarStyle = run.result.playbarStyle;
            std::string html;
            pageFiles = HtmlPageText(pageMovie, movie, "preview.htm", job.options.highQuality ? 1 : 0, html);
            // Written so that a page there before stays whole until the new
            // one is: a failure leaves it playing its old movie.
            if (pageFiles)
                pageFiles = WriteSwfPage(programFolder, movie, page, html, &dialog);
            if (!pageFiles && ProgressCancelled(&dialog))
                run.result = { ExportStatus::Cancelled, {} };
            dialog.Done();
        }
        return run.result.ok();
    });
    dialog.exec();
    job.progress = nullptr;
    job.project_copy.reset();
    // A job that ended with an error of its own is a failure, whatever it
    // had set before.
    if (dialog.outcome() == CZipbar::Outcome::Failed && run.result.ok())
        run.result = { ExportStatus::Failed,
            dialog.failureText().empty() ? Translated("The export stopped with an error.")
                                         : dialog.failureText() };

    if (run.result.status == ExportStatus::Cancelled)
        return run;
    if (!run.result.ok()) {
        appServices().ShowMainMessageBox(run.result.error, kMessageBoxOk);
        return run;
    }
    if (!run.result.notice.empty())
        appServices().ShowMainMessageBox(run.result.notice, kMessageBoxOk);
    if (!withPage)
        return run;
    // The movie is complete on the disk; the user learns what is there.
    if (!pageFiles) {
        appServices().ShowMainMessageBox(
            WithValue(Translated("The movie %s was written without its page."), ShownName(movie.string()))
                + "\n" + pageFiles.error,
            kMessageBoxOk);
        return run;
    }
    run.page = page;
    return run;
}

SwfPageOpener SetSwfPageOpener(SwfPageOpener opener)
{
    SwfPageOpener before = std::move(pageOpener());
    pageOpener() = opener ? std::move(opener) : SwfPageOpener(openInBrowser);
    return before;
}

SwfExportRun ExportSwfFromDialog(QWidget* owner, glimpser* project)
{
    SwfExportRun run;
    run.result = { ExportStatus::Cancelled, {} };
    if (!project)
        return run;

    CExportSWFDlg dialog(
        *project, LoadExportOptions(profile(), *project, appServices().GetProgramFolder()), owner);
    if (dialog.exec() != QDialog::Accepted)
        return run;
    if (!PagePlayerInstalled(appServices().GetProgramFolder())
        && appServices().ShowMainMessageBox(Translated("This copy of Kelvo was built without the player that "
                                                       "an exported movie's page needs. Export the movie "
                                                       "without its page?"),
               MB_YESNO)
            != IDYES)
        return run;

    WorkerJob job;
    job.options = dialog.options();
    // The project keeps the sound quality it was last exported with: its
    // sounds' MP3 files beside it were made at that quality, and the dialog
    // deletes them when the next export chooses the other one.
    project->sound_quality_low = job.options.lowSoundQuality ? 1 : 0;
    job.project = project;
    if (job.options.autoStop)
        if (ProjectObjects* objects = projectObjectsOf(*project))
            job.play_button_times = PlayButtonTimes(objects->Shapes());

    run = RunSwfExport(owner, job);
    if (!run.page.empty() && !pageOpener()(run.page))
        appServices().ShowMainMessageBox(
            WithValue(
                Translated("The page %s could not be opened in the browser."), ShownName(run.page.string())),
            kMessageBoxOk);
    return run;
}

} // namespace kv
