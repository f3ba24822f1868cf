#include "export/widgets/export_swf_command.h"

#include "core/document/glimpser.h"
#include "core/widgets/zipbar.h"
#include "export/html_page.h"
#include "platform/app_services.h"

namespace kv {

namespace {

constexpr unsigned kMessageBoxOk = 0;

std::string Translated(std::string text)
{
    appServices().TranslateString(text);
    return text;
}

} // namespace

SwfExportRun RunSwfExport(QWidget* owner, WorkerJob& job)
{
    SwfExportRun run;
    CZipbar dialog(owner);
    dialog.setCaption(Translated("Export SWF"));
    dialog.SetFormat(Translated("Generating frame (%d/%d)").c_str());
    job.progress = &dialog;
    dialog.setJob([&](std::stop_token) {
        run.result = ExportSwf(job);
        return run.result.ok();
    });
    dialog.exec();
    job.progress = nullptr;
    job.project_copy.reset();

    if (run.result.status == ExportStatus::Cancelled)
        return run;
    if (!run.result.ok()) {
        appServices().ShowMainMessageBox(run.result.error, kMessageBoxOk);
        return run;
    }
    HtmlPageMovie movie;
    movie.canvasWidth = job.project->canvas_rect.width();
    movie.canvasHeight = job.project->canvas_rect.height();
    movie.playbarStyle = run.result.playbarStyle;
    movie.description = job.project->description;
    movie.author = job.project->author;
    std::filesystem::path page = job.output_path;
    page.replace_extension(".html");
    if (FileResult r = WriteHtmlPage(movie, job.output_path, page, "preview.htm", job.quality); !r) {
        appServices().ShowMainMessageBox(r.error, kMessageBoxOk);
        return run;
    }
    run.page = page;
    return run;
}

} // namespace kv
