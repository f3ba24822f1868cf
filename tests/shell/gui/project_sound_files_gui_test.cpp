// A project whose sound file is no sound at all, opened as a user opens it:
// a FIFO nobody writes, a link to /dev/zero, a sparse file of 3 GB whose
// header announces as much. The editor shows at once with the damaged-file
// message naming the sound; nothing waits on the file or reads it whole.
// Screenshots stay in the test's output folder.
#include "core/document/glimpser.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "objects/shap_list.h"
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/wave_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The fixture project saved in folder with one sound object naming
// voice.wav; the project's path, empty when it could not be saved.
fs::path ProjectWithSound(const fs::path& folder)
{
    const fs::path saved = SaveFixtureProject(folder, "voiced");
    std::unique_ptr<kv::glimpser> document = saved.empty() ? nullptr : LoadProject(saved);
    if (!document)
        return {};
    auto sound
        = std::make_unique<kv::SSoundA>(int32_t(document->start_time), int32_t(document->start_time) + 2000);
    sound->fileName = "voice.wav";
    kv::projectObjectsOf(*document)->Shapes().AddFirst(std::move(sound));
    return document->save() ? saved : fs::path();
}

// A WAVE header whose samples run for 3 GB, and a sparse file of that size.
bool MakeHugeWave(const fs::path& path)
{
    using namespace kvtest::wavefile;
    Bytes header = riff({ chunk("fmt ", fmtBody(1, 1, 22050, 16)) });
    header.insert(header.end(), { 'd', 'a', 't', 'a' });
    put32(header, 3000000000u);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    return ::truncate(path.c_str(), off_t(3000000000ull + header.size())) == 0;
}

class ProjectSoundFilesGui : public ProjectObjectsTest { };

TEST_F(ProjectSoundFilesGui, ASoundThatIsNoSoundFileIsNamedAsDamagedAtOnce)
{
    FakeAppServices services;
    ScopedAppServices installed(services);
    const fs::path out = guiOutputFolder();
    const struct Case {
        const char* what;
        std::function<bool(const fs::path&)> make;
    } cases[] = {
        { "fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; } },
        { "zero", [](const fs::path& p) { return ::symlink("/dev/zero", p.c_str()) == 0; } },
        { "huge", MakeHugeWave },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = out / c.what;
        const fs::path project = ProjectWithSound(folder / "projects");
        ASSERT_FALSE(project.empty());
        const fs::path sound = project.parent_path() / "voice.wav";
        ASSERT_TRUE(c.make(sound));

        StartedProgram started = StartWithProject(folder, project);
        ASSERT_TRUE(started) << started.error;
        const std::string& d = started.display->name();
        GuiProgram& kelvo = *started.program;
        const std::optional<xdo::WindowId> frame = xdo::waitForWindow(d, "^Kelvaro - ", 60s);
        ASSERT_TRUE(frame) << kelvo.process().output();
        // The message comes with the editor, not after a wait on the file.
        const Clock::time_point shown = Clock::now();
        std::optional<xdo::WindowId> box;
        while (!box && Clock::now() - shown < 30s) {
            for (const xdo::WindowId w : xdo::visibleWindowsOf(d, kelvo.pid()))
                if (w != *frame && xdo::title(d, w) == "Kelvaro")
                    box = w;
            if (!box)
                std::this_thread::sleep_for(100ms);
        }
        const auto waited = Clock::now() - shown;
        xdo::screenshot(d, folder / "message.png");
        ASSERT_TRUE(box) << "no message; see message.png";
        EXPECT_LT(waited, 5s) << "the message came late";
        ASSERT_TRUE(xdo::activate(d, *box) && xdo::key(d, "Return") && xdo::waitUntilGone(d, *box));
        ASSERT_TRUE(xdo::activate(d, *frame));
        ASSERT_EQ(CloseCleanly(d, kelvo), "");
        std::ifstream in(kelvo.home() / ".local/share/Kelvo/kelvo.log");
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(log.find("There are some errors in the file."), std::string::npos) << log;
        EXPECT_NE(log.find(sound.string()), std::string::npos) << log;
    }
}

} // namespace
