/*
 * Prepares a per-test output folder and launches a program in it with a private home. The folder's
 * contents outlast the program, so its log and profile can be read after a failure.
 */
#include "support/gui/gui_program.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace kvtest {

std::filesystem::path guiOutputFolder()
{
    std::filesystem::path folder = std::filesystem::path(KV_BINARY_DIR) / "test-output" / "gui";
    if (const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info())
        folder = folder / test->test_suite_name() / test->name();
    // What an earlier run of the same test left is cleared on its first call.
    static std::filesystem::path cleared;
    // Only the latest folder is remembered, so repeated calls within one test keep its files.
    // Outside a running test the path is the shared gui folder, and clearing it removes the output
    // of all tests.
    if (folder != cleared) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        cleared = folder;
    }
    std::filesystem::create_directories(folder);
    return folder;
}

bool sanitizerReported(const std::string& output)
{
    return output.find("AddressSanitizer") != std::string::npos
        || output.find("runtime error:") != std::string::npos
        || output.find("LeakSanitizer") != std::string::npos;
}

std::unique_ptr<GuiProgram> GuiProgram::start(const std::string& display,
    const std::vector<std::string>& args, const std::filesystem::path& folder,
    const std::map<std::string, std::string>& extraEnv)
{
    std::unique_ptr<GuiProgram> program(new GuiProgram);
    program->m_home = folder / "home";
    std::map<std::string, std::string> env = privateDesktopEnvironment(display, program->m_home);
    // Applied last, so a test can override even HOME or DISPLAY.
    for (const auto& [key, value] : extraEnv)
        env[key] = value;
    // The log is truncated at each start, so a second start with the same folder discards the
    // earlier output.
    program->m_process = LaunchedProgram::start(args, env, folder / "program.log");
    if (!program->m_process)
        return nullptr;
    return program;
}

} // namespace kvtest
