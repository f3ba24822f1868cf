// The add-in's options sheet (Kelvo started with -ppAddinConfig) on a display
// with a window manager: while another window has the focus, the add-in's
// raise request, sent through the sheet's socket as the add-in sends it,
// brings the sheet to the front. Screenshots stay in the test's output folder.
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "shell/app/single_instance.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(AddinGui, Raise)
{
    const fs::path out = guiOutputFolder();
    std::string why;
    auto display = GuiDisplay::start(out, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    const std::string name = display->name();
    // The sheet's socket lies in the runtime folder, and a socket's path is
    // limited to 107 bytes: a short folder rather than one in the test's.
    TempDir runtimeFolder;
    fs::permissions(runtimeFolder.path(), fs::perms::owner_all, fs::perm_options::replace);
    auto kelvo = GuiProgram::start(name, { KV_GUI_PROGRAM, "-ppAddinConfig" }, out,
        { { "XDG_RUNTIME_DIR", runtimeFolder.path().string() } });
    ASSERT_TRUE(kelvo);
    const std::optional<xdo::WindowId> sheet = xdo::waitForWindow(name, "Add-On Options$", 60s);
    ASSERT_TRUE(sheet) << kelvo->process().output();

    // The user works in another window meanwhile.
    auto other = LaunchedProgram::start({ KV_TYPING_TARGET, "100", "100", "900", "600" },
        privateDesktopEnvironment(name, out / "other-home"), out / "other.log");
    ASSERT_TRUE(other);
    const std::optional<xdo::WindowId> otherWindow = xdo::waitForWindow(name, "^Typing target$");
    ASSERT_TRUE(otherWindow) << other->output();
    ASSERT_TRUE(xdo::activate(name, *otherWindow));
    ASSERT_TRUE(xdo::waitUntilActive(name, *otherWindow));
    xdo::screenshot(name, out / "behind.png");

    // The add-in's side: the same profile and runtime folder as the sheet's.
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeFolder.path().string());
    kv::Profile sheetProfile(kelvo->home() / ".config/MORVANE/Kelvo.ini");
    kv::Profile* previous = kv::setProfile(&sheetProfile);
    std::unique_ptr<kv::RunningInstance> peer = kv::RunningInstance::FindAddinOptions(10000);
    const bool taken = peer && peer->HandOver(kv::instance::kAddinRaise, 10000);
    peer.reset();
    kv::setProfile(previous);
    ASSERT_TRUE(taken) << kelvo->process().output();

    const bool active = xdo::waitUntilActive(name, *sheet);
    xdo::screenshot(name, out / "raised.png");
    EXPECT_TRUE(active) << "the sheet did not come to the front";

    // Cancel closes the sheet, and the process ends with it.
    ASSERT_TRUE(xdo::activate(name, *sheet));
    ASSERT_TRUE(xdo::key(name, "Escape"));
    EXPECT_TRUE(kelvo->process().waitForExit(60s)) << "still running after the sheet closed";
}

} // namespace
