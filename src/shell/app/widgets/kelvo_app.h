// The application: start-up, the message loop and exit. GUI thread only.
#pragma once

#include <string>
#include <vector>

class QApplication;

namespace kv {

// Runs the program in app: start-up (folders, settings version, translation,
// command line, single instance, main frame), the message loop, then exit.
// arguments are the command line's after the program's name, as the bytes
// the program was given (Qt's own arguments taken out): a file name need not
// be UTF-8. Returns the process's exit code.
int RunKelvo(QApplication& app, std::vector<std::string> arguments);

} // namespace kv
