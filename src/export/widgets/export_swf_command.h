// The SWF export as the main frame's command runs it once the options are
// chosen: the worker job behind the progress dialog, then, only when the
// movie was written, the HTML page beside it with the player and the movie's
// script that the page plays it with (export/page_player.h).
//
// GUI thread only. The open project is only read, by the worker, while the
// modal progress dialog runs.
#pragma once

#include "export/export_job.h"

#include <filesystem>
#include <functional>

class QWidget;

namespace kv {

struct SwfExportRun {
    ExportResult result;
    // The page written beside the movie ("<movie>.html"); empty when the
    // export did not succeed or the page could not be written.
    std::filesystem::path page;
};

// Runs the job (its progress is the dialog's). A failure, of the movie or of
// its page, is shown in the main message box, and so is a written movie's
// notice (damaged frames); a cancel shows nothing. The
// caller opens the page when one is given. Without a player in the program
// folder the movie is written without its page (the caller has said so).
SwfExportRun RunSwfExport(QWidget* owner, WorkerJob& job);

// The main frame's "Export SWF" command on the open project (nothing happens
// without one): the options dialog over the stored options, whose choices go
// to the profile and, as one value, to the job (the project keeps only its
// sound quality), then the export as RunSwfExport runs it and, when a page
// was written, the page is opened in the browser. The result is Cancelled
// when the dialog was. A build without the page's player asks, before the
// export, whether to export the movie without its page.
SwfExportRun ExportSwfFromDialog(QWidget* owner, glimpser* project);

// Opens an exported movie's page for the user; false when it could not be
// opened. The default hands it to the desktop's browser.
using SwfPageOpener = std::function<bool(const std::filesystem::path& page)>;
// Installs the opener (an empty one restores the default); returns the one
// installed before.
SwfPageOpener SetSwfPageOpener(SwfPageOpener opener);

} // namespace kv
