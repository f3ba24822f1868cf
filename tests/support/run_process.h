// Runs a program with an argument vector (never through a shell) and collects
// its output. For tests that call outside checkers (node, ffprobe, ffmpeg).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace kvtest {

struct ProcessResult {
    bool started = false; // false when the program could not be run
    bool timedOut = false; // stopped after the time limit
    int exitCode = -1; // -1 when it did not exit normally
    std::string out, err;

    bool ok() const { return started && !timedOut && exitCode == 0; }
};

// argv[0] is looked up on PATH. Standard input is /dev/null. After `timeout`
// the program gets SIGTERM, and SIGKILL three seconds later.
ProcessResult runProcess(
    const std::vector<std::string>& argv, std::chrono::milliseconds timeout = std::chrono::seconds(60));

// True when `name` is an executable file on PATH.
bool onPath(const std::string& name);

} // namespace kvtest
