// The AVI and animated GIF exports as the main frame's commands run them:
// the options dialog, the export behind the progress dialog (Cancel stops
// it, leaving no file), then, only when the file was written, the AVI opened
// in the desktop's player, or the GIF's page written beside it and opened in
// the browser. A failure is shown in the main message box; a cancel shows
// nothing.
//
// GUI thread only. The open project is only read, by the worker (which
// copies it first), while the modal progress dialog runs.
#pragma once

#include "export/avi/export_avi.h"
#include "export/gif/export_gif.h"

#include <filesystem>
#include <functional>

class QWidget;

namespace kv {

class glimpser;

struct VideoExportRun {
    ExportResult result;
    std::filesystem::path opened; // the file or page handed to the desktop
};

VideoExportRun RunAviExport(QWidget* owner, const glimpser& project, const AviExportOptions& options);
VideoExportRun RunGifExport(QWidget* owner, const glimpser& project, const GifExportOptions& options);

// The commands: nothing happens without a project; Cancelled when the
// dialog was cancelled.
VideoExportRun ExportAviFromDialog(QWidget* owner, const glimpser* project);
VideoExportRun ExportGifFromDialog(QWidget* owner, const glimpser* project);

// Opens an exported file or page on the desktop; false when it could not be
// opened. Installs the opener (an empty one restores the default, the
// desktop's handler of the file); returns the one installed before.
using ExportedFileOpener = std::function<bool(const std::filesystem::path& file)>;
ExportedFileOpener SetExportedFileOpener(ExportedFileOpener opener);

} // namespace kv
