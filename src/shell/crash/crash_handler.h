// The crash report: handlers that write a report of a fatal signal into the
// data folder and end the process.
#pragma once

namespace kv {

// Installs the handlers. Call first thing in main, before any thread starts.
void InstallCrashHandlers(int argc, char** argv);

} // namespace kv
