// The column widths of Qt's own file dialog (the one shown where the desktop
// offers none of its own), which sizes its "Date Modified" column for a short
// date of another locale and cuts longer ones ("14 Dec…:05:01").
// GUI thread only.
#pragma once

class QFileDialog;

namespace kv {

// Widens the dialog's date column to the widest date and time the system's
// locale writes there (any month, two-digit day and hour), never narrows it,
// and keeps it one the user can resize; then widens the dialog until every
// column shows without scrolling. Does nothing to a desktop's own dialog,
// which has no such column. Call before the dialog shows.
void FitFileDialogDateColumn(QFileDialog& dialog);

} // namespace kv
