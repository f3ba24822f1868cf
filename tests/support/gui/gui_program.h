// GuiProgram: a program of ours started on a GUI test's display as a user
// would start it, but with a home of its own: HOME, the XDG data, config and
// runtime folders all lie in the test's output folder, so that its profile
// and data folder start empty and stay there for a look after the test.
// A second start with the same folder shares the first one's profile.
// Qt draws through the X server (QT_QPA_PLATFORM=xcb), not offscreen.
#pragma once

#include "support/gui/launched_program.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// <build>/test-output/gui/<suite>/<test> for the running gtest test: emptied
// on the test's first call, then kept.
std::filesystem::path guiOutputFolder();

// Whether a program's output holds a report of the sanitizers the test
// build runs with (an address or leak fault, undefined behaviour).
bool sanitizerReported(const std::string& output);

class GuiProgram {
public:
    // Starts args on `display`; its output goes to <folder>/program.log.
    // None when it cannot be started.
    static std::unique_ptr<GuiProgram> start(const std::string& display, const std::vector<std::string>& args,
        const std::filesystem::path& folder, const std::map<std::string, std::string>& extraEnv = {});

    LaunchedProgram& process() { return *m_process; }
    int pid() const { return m_process->pid(); }
    const std::filesystem::path& home() const { return m_home; }

private:
    GuiProgram() = default;
    std::filesystem::path m_home;
    std::unique_ptr<LaunchedProgram> m_process;
};

} // namespace kvtest
