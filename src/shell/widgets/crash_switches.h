// The program's own switches of the crash report: the report process that
// shows the report of a crashed copy of the program, and the test switch
// that crashes the program. The switch names are in shell/crash/crash_handler.h.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// Handles those switches when args hold one. Returns the exit code the
// process ends with, or nothing when start-up goes on. Call once the
// QApplication exists. The test switch does not return: the process faults.
std::optional<int> RunCrashSwitches(const QStringList& args);

// Shows CReportErrorDlg modally with the text of the report file (empty when
// the file cannot be read).
void ShowCrashReportDialog(const QString& reportPath);

// The short form for a crash before the main window existed: a message box
// with the error icon and the report path as its text.
void ShowCrashMessage(const QString& reportPath);

} // namespace kv
