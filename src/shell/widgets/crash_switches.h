// The program's own switches of the crash report: the helper process that
// shows the report dialog, and the test switch that crashes the program.
#pragma once

#include <QStringList>

#include <optional>

namespace kv {

// Handles those switches when args hold one. Returns the exit code the
// process ends with, or nothing when start-up goes on. Call once the
// QApplication exists.
std::optional<int> RunCrashSwitches(const QStringList& args);

} // namespace kv
