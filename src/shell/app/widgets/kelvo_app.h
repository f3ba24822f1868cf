// The application: start-up, the message loop and exit. GUI thread only.
#pragma once

class QApplication;

namespace kv {

// Runs the program in app: start-up (folders, settings version, translation,
// command line, single instance, main frame), the message loop, then exit.
// Returns the process's exit code.
int RunKelvo(QApplication& app);

} // namespace kv
