// Runs a program found on PATH with an argument list (never a shell string)
// and collects what it writes to stdout, then what it writes to stderr.
#pragma once

#include <string>
#include <vector>

namespace kvtest {

struct ProgramResult {
    int exitCode = -1; // -1 when it could not be started or did not exit normally
    std::string output; // stdout and stderr, interleaved
};

ProgramResult runProgram(const std::vector<std::string>& args);

} // namespace kvtest
