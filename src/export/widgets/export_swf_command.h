// The SWF export as the main frame's command runs it once the options are
// chosen: the worker job behind the progress dialog, then, only when the
// movie was written, the HTML page beside it.
//
// GUI thread only. The open project is only read, by the worker, while the
// modal progress dialog runs.
#pragma once

#include "export/export_job.h"

#include <filesystem>

class QWidget;

namespace kv {

struct SwfExportRun {
    ExportResult result;
    // The page written beside the movie ("<movie>.html"); empty when the
    // export did not succeed or the page could not be written.
    std::filesystem::path page;
};

// Runs the job (its progress is the dialog's). A failure, of the movie or of
// its page, is shown in the main message box; a cancel shows nothing. The
// caller opens the page when one is given.
SwfExportRun RunSwfExport(QWidget* owner, WorkerJob& job);

} // namespace kv
