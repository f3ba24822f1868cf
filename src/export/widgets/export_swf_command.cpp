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
    dialog.SetFormat(Translated("Generating frame (%d/%d)").c_str());
    job.progress = &dialog;
    // The page's player and the movie's script are copied while the progress
    // dialog still shows: the player is several megabytes. Cancelled then,
    // the movie stays written but gets no page.
    const std::filesystem::path programFolder = appServices().GetProgramFolder();
    const bool withPage = PagePlayerInstalled(programFolder);
    FileResult pageFiles;
    dialog.setJob([&](std::stop_token) {
        run.result = ExportSwf(job);
        if (run.result.ok() && withPage) {
            pageFiles = WritePagePlayerFiles(
                programFolder, job.options.outputPath, [&] { return ProgressCancelled(&dialog); });
            if (!pageFiles && ProgressCancelled(&dialog))
                run.result = { ExportStatus::Cancelled, {} };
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
    HtmlPageMovie pageMovie;
    pageMovie.canvasWidth = job.project->canvas_rect.width();
    pageMovie.canvasHeight = job.project->canvas_rect.height();
    pageMovie.playbarStyle = run.result.playbarStyle;
    pageMovie.description = job.project->description;
    pageMovie.author = job.project->author;
    const std::filesystem::path& movie = job.options.outputPath;
    const std::filesystem::path page = SwfPagePath(movie);
    // The movie is complete on the disk; a page that could not be made leaves
    // none of its own files of this export behind (the player beside it is
    // shared), and the user learns what is there.
    const auto withoutPage = [&](const std::string& why) {
        appServices().ShowMainMessageBox(
            WithValue(Translated("The movie %s was written without its page."), movie.string()) + "\n" + why,
            kMessageBoxOk);
    };
    if (!pageFiles) {
        withoutPage(pageFiles.error);
        return run;
    }
    if (FileResult r = WriteHtmlPage(pageMovie, movie, page, "preview.htm", job.options.highQuality ? 1 : 0);
        !r) {
        std::error_code ignored;
        std::filesystem::remove(MovieScriptPath(movie), ignored);
        withoutPage(r.error);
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
            WithValue(Translated("The page %s could not be opened in the browser."), run.page.string()),
            kMessageBoxOk);
    return run;
}

} // namespace kv
