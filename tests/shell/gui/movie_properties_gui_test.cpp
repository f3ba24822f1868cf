// The mouse sound and movie property dialogs, used as a user uses them on a
// display with a window manager: Ctrl+Shift+M with "Default Sound" for clicks
// puts the program's click sound on every click of the saved project, and
// Ctrl+P on the timeline's mouse row shows the mouse sheet. Screenshots stay
// in the test's output folder.
#include "recorded_project.h"

#include "core/document/glimpser.h"
#include "dialogs/mouse_sheet/mouse_sound_choice.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "objects/shap_kind_registry.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/kvr_fixture_files.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The click sounds of the project file: (time, file) of each role sound.
std::vector<std::pair<uint32_t, std::string>> ClickSounds(const fs::path& project)
{
    kv::glimpser document;
    std::vector<std::pair<uint32_t, std::string>> sounds;
    try {
        if (!document.load(project))
            return sounds;
    } catch (...) {
        return sounds;
    }
    for (const auto& object : kv::projectObjectsOf(document)->Shapes().objects)
        if (object->type == kv::SHAP_SOUND
            && static_cast<const kv::SSoundA&>(*object).role == kv::SOUND_ROLE_CLICK)
            sounds.emplace_back(
                uint32_t(object->startTime), static_cast<const kv::SSoundA&>(*object).fileName);
    return sounds;
}

class MoviePropertiesGui : public ProjectObjectsTest { };

TEST_F(MoviePropertiesGui, DefaultClickSoundReachesEveryClickOfTheSavedProject)
{
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const fs::path folder = projects / "clicks";
    const fs::path project = folder / "clicks.kvr";
    std::vector<uint32_t> clickTimes;
    {
        kv::glimpser document;
        ASSERT_TRUE(document.load(fixtureDir() / "v21.kvr"));
        ASSERT_FALSE(document.track.samples.empty());
        // Every other sample becomes a click, every third a key press.
        int i = 0;
        for (kv::mouse_item& s : document.track.samples) {
            s.kind = i % 2 == 0 ? kv::SAMPLE_CLICK : (i % 3 == 0 ? kv::SAMPLE_KEY : kv::SAMPLE_MOVE);
            if (s.kind == kv::SAMPLE_CLICK)
                clickTimes.push_back(s.time);
            ++i;
        }
        fs::create_directories(folder);
        document.folder = folder.string();
        document.name = "clicks";
        ASSERT_TRUE(document.save());
    }
    ASSERT_TRUE(ClickSounds(project).empty());

    const fs::path out = guiOutputFolder();
    StartedProgram started = StartWithProject(out, project);
    ASSERT_TRUE(started) << started.error;
    const auto& display = started.display;
    const auto& kelvo = started.program;

    // Ctrl+Shift+M works once the project's window is active; the splash
    // goes with a click first.
    const std::optional<xdo::WindowId> dialog
        = PressUntilWindow(display->name(), kelvo->pid(), "ctrl+shift+m", "^Mouse sound dialog$");
    if (!dialog)
        xdo::screenshot(display->name(), out / "no_mouse_sound_dialog.png");
    ASSERT_TRUE(dialog) << kelvo->process().output();
    const QRect box = xdo::geometry(display->name(), *dialog);
    xdo::steadyScreenshot(display->name(), box, out / "mouse_sound_dialog.png");

    // Focus starts on the click group's "No Sound"; Down takes "Default
    // Sound", Return confirms.
    ASSERT_TRUE(xdo::activate(display->name(), *dialog));
    ASSERT_TRUE(xdo::key(display->name(), "Down"));
    ASSERT_TRUE(xdo::key(display->name(), "Return"));
    ASSERT_TRUE(xdo::waitUntilGone(display->name(), *dialog));

    // Ctrl+P with the timeline's mouse row selected (as it is when a project
    // opens): the mouse sheet.
    const std::vector<xdo::WindowId> main = xdo::visibleWindowsOf(display->name(), kelvo->pid());
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(xdo::activate(display->name(), main.front()));
    ASSERT_TRUE(xdo::key(display->name(), "ctrl+p"));
    const auto properties = xdo::waitForWindow(display->name(), "^Mouse$", 30s);
    if (!properties)
        xdo::screenshot(display->name(), out / "no_mouse_sheet.png");
    ASSERT_TRUE(properties) << kelvo->process().output();
    xdo::steadyScreenshot(
        display->name(), xdo::geometry(display->name(), *properties), out / "mouse_sheet.png");
    ASSERT_TRUE(xdo::key(display->name(), "Escape"));
    ASSERT_TRUE(xdo::waitUntilGone(display->name(), *properties));

    // Saved with Ctrl+S, the project names the default click sound on every click.
    ASSERT_TRUE(xdo::activate(display->name(), main.front()));
    std::vector<std::pair<uint32_t, std::string>> sounds;
    const auto saved = std::chrono::steady_clock::now() + 60s;
    while (sounds.empty() && std::chrono::steady_clock::now() < saved) {
        xdo::key(display->name(), "ctrl+s");
        std::this_thread::sleep_for(500ms);
        sounds = ClickSounds(project);
    }
    ASSERT_EQ(sounds.size(), clickTimes.size()) << kelvo->process().output();
    for (size_t i = 0; i < sounds.size(); ++i) {
        EXPECT_EQ(sounds[i].first, clickTimes[i]);
        EXPECT_EQ(sounds[i].second, kv::kDefaultClickSound);
    }
    EXPECT_EQ(FileBytes(folder / kv::kDefaultClickSound),
        FileBytes(fs::path(KV_GUI_PROGRAM).parent_path() / "data" / "defclick.wav"));
    EXPECT_FALSE(fs::exists(folder / kv::kDefaultKeySound)) << "key presses kept no sound";

    ASSERT_TRUE(xdo::key(display->name(), "alt+F4"));
    const std::optional<int> code = kelvo->process().waitForExit(60s);
    ASSERT_TRUE(code) << "still running after its window was closed";
}

} // namespace
