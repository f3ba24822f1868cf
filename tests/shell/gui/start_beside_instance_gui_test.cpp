// A start that meets another instance leaves the desktop effects that
// instance switched off for its recording alone: it neither puts them back
// nor touches the marker listing them, even when the other instance is too
// busy to greet. Only a start that finds the instance socket free puts back
// what a marker lists. The desktop is GNOME with a settings program of the
// test's own, which logs what it is asked; Kelvo is closed with Alt+F4, and
// its exit waits for a restore it started, so what the log and the marker
// say afterwards is all a start did.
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

#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(StartBesideAnInstanceGui, LeavesTheOthersDesktopEffectsAlone)
{
    const fs::path out = guiOutputFolder();
    std::string why;
    auto display = GuiDisplay::start(out, "1280x800x24", &why);
    ASSERT_TRUE(display) << why;
    const std::string name = display->name();
    // A socket's path is limited to 107 bytes: a short runtime folder.
    TempDir runtimeFolder;
    fs::permissions(runtimeFolder.path(), fs::perms::owner_all, fs::perm_options::replace);
    // The settings program answers "true" and logs each call.
    const fs::path bin = out / "bin", calls = out / "gsettings.log";
    fs::create_directories(bin);
    std::ofstream(bin / "gsettings") << "#!/bin/sh\necho \"$*\" >> '" << calls.string() << "'\necho true\n";
    fs::permissions(bin / "gsettings", fs::perms::owner_all);
    const std::map<std::string, std::string> env { { "XDG_RUNTIME_DIR", runtimeFolder.path().string() },
        { "XDG_CURRENT_DESKTOP", "GNOME" },
        { "PATH",
            bin.string() + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin") } };
    const std::string marker = "Desktop GNOME\nAllEffects 1\n";

    // Starts Kelvo over a marker that another instance's recording left,
    // waits for its window and closes it.
    auto startAndClose = [&](const std::string& what) -> fs::path {
        const fs::path folder = out / what;
        const fs::path data = folder / "home" / ".local/share/Kelvo";
        fs::create_directories(data);
        std::ofstream(data / "desktop_effects_off") << marker;
        fs::remove(calls);
        auto kelvo = GuiProgram::start(name, { KV_GUI_PROGRAM }, folder, env);
        EXPECT_TRUE(kelvo);
        if (!kelvo)
            return {};
        // A start waits for a busy instance's greeting as long as a busy
        // machine needs (30 s) before it runs beside it.
        const std::optional<xdo::WindowId> frame = xdo::waitForNewWindowOf(name, kelvo->pid(), {}, 120s);
        xdo::screenshot(name, folder / "started.png");
        EXPECT_TRUE(frame) << kelvo->process().output();
        bool ended = false;
        for (int attempt = 0; frame && attempt < 3 && !ended; ++attempt) {
            const std::vector<xdo::WindowId> windows = xdo::visibleWindowsOf(name, kelvo->pid());
            xdo::activate(name, windows.empty() ? *frame : windows.front());
            xdo::key(name, "alt+F4");
            ended = kelvo->process().waitForExit(30s).has_value();
        }
        EXPECT_TRUE(ended) << kelvo->process().output();
        return data / "desktop_effects_off";
    };

    // Alone, a start puts the animations back and the marker goes.
    {
        const fs::path left = startAndClose("alone");
        EXPECT_FALSE(fs::exists(left)) << ReadText(left);
        EXPECT_NE(
            ReadText(calls).find("set org.gnome.desktop.interface enable-animations true"), std::string::npos)
            << ReadText(calls);
    }

    // Beside a listener that never takes the connection (an instance busy
    // with its recording), nothing is put back and the marker stays.
    // The socket's name comes from the runtime folder and the profile.
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeFolder.path().string());
    kv::Profile profile(out / "beside_a_busy_instance" / "home" / ".config/MORVANE/Kelvo.ini");
    kv::Profile* previous = kv::setProfile(&profile);
    const std::string socketName = kv::InstanceSocketName().toStdString();
    kv::setProfile(previous);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    ::unlink(socketName.c_str()); // nothing listens there now
    std::memcpy(address.sun_path, socketName.c_str(), socketName.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << socketName;
    ::chmod(socketName.c_str(), 0600);
    ASSERT_EQ(listen(fd, 4), 0);
    {
        const fs::path left = startAndClose("beside_a_busy_instance");
        EXPECT_EQ(ReadText(left), marker);
        EXPECT_EQ(ReadText(calls).find(" true"), std::string::npos) << ReadText(calls);
    }
    ::close(fd);
    ::unlink(socketName.c_str());
}

} // namespace
