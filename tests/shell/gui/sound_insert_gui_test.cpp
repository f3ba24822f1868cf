// Insert > Sound as a user works it: Ctrl+7 opens the sound dialog, the file
// option is picked, Browse takes a WAVE file from outside the project, OK
// adds the sound; the timeline shows its row with a bar as long as the
// sound, and after a save the project holds the sound object with the copy
// in its folder. Screenshots of each step are kept in the test's output
// folder.
#include "core/document/glimpser.h"
#include "core/document/rect_item.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "objects/shap_kind_registry.h"
#include "objects/shap_list.h"
#include "recorded_project.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/xdo.h"
#include "support/run_process.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;

// The disk audio driver's output: 16-bit stereo at the engine's rate.
constexpr int kPlayedRate = 22050;

// Where, at or after byte `from` of the played output, half a second of the
// 440 Hz tone begins (its left channel, 50 ms at a time).
std::optional<size_t> ToneStartsAt(const std::vector<uint8_t>& played, size_t from)
{
    const size_t window = size_t(kPlayedRate / 20) * 4;
    int run = 0;
    size_t start = 0;
    for (size_t at = from - from % 4; at + window <= played.size(); at += window) {
        double sum = 0;
        int crossings = 0;
        int16_t previous = 0;
        for (size_t i = at; i < at + window; i += 4) {
            const auto v = int16_t(played[i] | played[i + 1] << 8);
            sum += double(v) * v;
            if (i > at && (previous < 0) != (v < 0))
                ++crossings;
            previous = v;
        }
        const double rms = std::sqrt(sum / double(window / 4)) / 32768;
        const double hz = crossings / 2.0 * 20;
        if (rms > 0.05 && hz > 400 && hz < 480) {
            if (run++ == 0)
                start = at;
            if (run >= 10)
                return start;
        } else {
            run = 0;
        }
    }
    return std::nullopt;
}

// Waits (at most a minute: the driver writes in real time) until the played
// output holds the tone after byte `from`; where it ends, or nullopt. The
// editor's Play opens the output again, which starts the file anew: the
// tone is then looked for from its start.
std::optional<size_t> WaitForTone(const std::filesystem::path& played, size_t from)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    size_t seen = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<uint8_t> bytes = readFileBytes(played);
        if (bytes.size() < seen)
            from = 0;
        seen = bytes.size();
        if (const std::optional<size_t> at = ToneStartsAt(bytes, from))
            return *at + size_t(kPlayedRate / 2) * 4;
        std::this_thread::sleep_for(100ms);
    }
    return std::nullopt;
}

// Adds an unchanged frame 3 s into the recorded project, so that the movie
// plays past the end of a 2 s sound put at its start: the recording alone
// lasts a moment, and playback ends with the movie.
void LengthenTheMovie(const std::filesystem::path& project)
{
    const std::unique_ptr<kv::glimpser> document = LoadProject(project);
    ASSERT_TRUE(document);
    auto still = std::make_unique<kv::rect_item>();
    still->time = (document->start_time + 3000) / 100 * 100;
    document->end_time = still->time + 500;
    document->frames.push_back(std::move(still));
    ASSERT_TRUE(document->save());
}

// Inserts the 2 s sound that `makeWave` writes and checks its row, its bar's
// length and the saved project. With `heard`, the program plays through the
// disk audio driver, and the tone is heard from the sound dialog's Play and
// then from Control > Play.
void InsertSoundAndCheckItsRow(
    const std::function<void(const std::filesystem::path&)>& makeWave, bool heard = false)
{
    kv::RegisterBuiltinShapKinds();
    widgetTestApp();
    FakeAppServices services;
    ScopedAppServices installed(services);
    TempDir projects;
    const std::filesystem::path project = RecordProject(projects.path());
    ASSERT_TRUE(std::filesystem::exists(project)) << ::testing::PrintToString(services.boxTexts());
    if (heard)
        LengthenTheMovie(project);
    const std::filesystem::path wave = projects / "elsewhere" / "voice.wav";
    std::filesystem::create_directories(wave.parent_path());
    makeWave(wave);

    const std::filesystem::path folder = guiOutputFolder();
    const std::filesystem::path played = folder / "played.raw";
    std::filesystem::remove(played);
    std::map<std::string, std::string> env;
    if (heard)
        env = { { "SDL_AUDIODRIVER", "disk" }, { "SDL_DISKAUDIOFILE", played.string() } };
    StartedProgram started = StartWithProject(folder, project, env);
    ASSERT_TRUE(started) << started.error;
    const std::string& d = started.display->name();
    const auto& kelvo = started.program;
    const std::optional<xdo::WindowId> main = xdo::waitForWindow(d, "^Kelvaro", 60s);
    ASSERT_TRUE(main) << kelvo->process().output();
    const std::optional<QPoint> at
        = WaitForRecordingShown(d, kelvo->pid(), RecordedPicture(), folder / "sound_0_opened.png");
    ASSERT_TRUE(at) << "the project does not show; see sound_0_opened.png\n" << kelvo->process().output();
    ASSERT_TRUE(xdo::activate(d, *main));
    const QImage before = xdo::screenshot(d, folder / "sound_1_before.png");

    // The key may come before the project's commands are enabled: again
    // until the dialog shows.
    std::optional<xdo::WindowId> dialog;
    for (int i = 0; i < 10 && !dialog; ++i) {
        // The keys go to the editing view: a click on its empty grey part.
        xdo::activate(d, *main);
        xdo::click(d, *at + QPoint(kRecordedArea.width() + 150, 100));
        xdo::key(d, "ctrl+7");
        dialog = xdo::waitForWindow(d, "^Sound$", 3s);
    }
    if (!dialog) {
        xdo::screenshot(d, folder / "sound_1b_no_dialog.png");
        std::string titles;
        for (xdo::WindowId w : xdo::visibleWindowsOf(d, kelvo->pid()))
            titles.append("'").append(xdo::title(d, w)).append("' ");
        FAIL() << "Ctrl+7 opened no sound dialog; windows: " << titles << kelvo->process().output();
    }
    ASSERT_TRUE(xdo::activate(d, *dialog));
    const QRect area = xdo::geometry(d, *dialog);
    ASSERT_FALSE(area.isEmpty());
    xdo::steadyScreenshot(d, area, folder / "sound_2_dialog.png");

    // The file option lies at the dialog's top left.
    ASSERT_TRUE(xdo::click(d, area.topLeft() + QPoint(18, 20)));
    const std::vector<xdo::WindowId> known = xdo::visibleWindowsOf(d, kelvo->pid());
    ASSERT_TRUE(xdo::key(d, "alt+b"));
    const std::optional<xdo::WindowId> picker = xdo::waitForNewWindowOf(d, kelvo->pid(), known);
    ASSERT_TRUE(picker) << "Browse opened no file dialog; see sound_2_dialog.png";
    ASSERT_TRUE(xdo::activate(d, *picker));
    xdo::steadyScreenshot(d, xdo::geometry(d, *picker), folder / "sound_3_picker.png");
    // On a busy display XTest typing can lose or change a character, and
    // the picker then stays open on a name that does not exist: the whole
    // name is selected and typed again. The name field's completion list may
    // take the first Return.
    bool picked = false;
    for (int attempt = 0; attempt < 3 && !picked; ++attempt) {
        xdo::activate(d, *picker);
        xdo::key(d, "ctrl+a");
        ASSERT_TRUE(
            runProcess({ "env", "DISPLAY=" + d, "xdotool", "type", "--delay", "20", wave.string() }, 30s)
                .ok());
        xdo::steadyScreenshot(
            d, xdo::geometry(d, *picker), folder / ("sound_3_typed_" + std::to_string(attempt) + ".png"));
        for (int i = 0; i < 3 && !picked; ++i) {
            xdo::key(d, "Return");
            picked = xdo::waitUntilGone(d, *picker, 5s);
        }
    }
    ASSERT_TRUE(picked) << "see sound_3_typed_*.png";
    ASSERT_TRUE(xdo::activate(d, *dialog));
    xdo::steadyScreenshot(d, area, folder / "sound_4_chosen.png");
    std::optional<size_t> toneEnd;
    if (heard) {
        // The file's Play, right of its name.
        ASSERT_TRUE(xdo::click(d, area.topLeft() + QPoint(316, 47)));
        toneEnd = WaitForTone(played, 0);
        EXPECT_TRUE(toneEnd) << "the sound dialog's Play gave no tone; see sound_4_chosen.png";
        ASSERT_TRUE(xdo::activate(d, *dialog));
    }
    // OK is the first of the two buttons at the bottom right.
    bool closed = false;
    for (int i = 0; i < 5 && !closed; ++i) {
        xdo::click(d, area.bottomRight() - QPoint(137, 23));
        closed = xdo::waitUntilGone(d, *dialog, 5s);
    }
    ASSERT_TRUE(closed) << "see sound_4_chosen.png";

    // The timeline has one row more: the screen changed below the view.
    const QImage after = xdo::steadyScreenshot(d, before.rect(), folder / "sound_5_row.png");
    ASSERT_FALSE(after.isNull());
    EXPECT_NE(after.copy(0, 500, after.width(), 300), before.copy(0, 500, before.width(), 300))
        << "no new row; see sound_5_row.png";
    // Its bar: the longest run of the bar's fill and ink on one line of the
    // screen below the view, 2 s at 120 pixels a second (its waveform, once
    // read, lies on it).
    int longest = 0;
    for (int y = 400; y < after.height(); ++y) {
        int run = 0;
        for (int x = 0; x < after.width(); ++x) {
            const QRgb c = after.pixel(x, y) & 0xFFFFFF;
            run = c == 0xC0F0C0 || c == 0x004000 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_NEAR(longest, 240, 2) << "no bar of 2 s in the sound row; see sound_5_row.png";

    if (heard) {
        // Control > Play (Return in the editor) from where the sound was
        // put: the position the project opened at.
        bool playing = false;
        for (int press = 0; press < 3 && !playing; ++press) {
            xdo::activate(d, *main);
            xdo::click(d, *at + QPoint(kRecordedArea.width() + 150, 100));
            xdo::key(d, "Return");
            const std::optional<size_t> again = WaitForTone(played, toneEnd.value_or(0));
            playing = again.has_value();
        }
        EXPECT_TRUE(playing) << "Control > Play gave no tone where the sound lies";
        xdo::activate(d, *main);
        xdo::key(d, "Return"); // pauses
    }

    ASSERT_TRUE(xdo::activate(d, *main));
    ASSERT_TRUE(SaveWithCtrlS(d, project)) << "not saved";
    ASSERT_EQ(CloseCleanly(d, *kelvo), "");

    const std::unique_ptr<kv::glimpser> document = LoadProject(project);
    ASSERT_TRUE(document);
    std::vector<std::string> sounds;
    for (const auto& object : kv::projectObjectsOf(*document)->Shapes().objects)
        if (const auto* sound = dynamic_cast<const kv::SSoundA*>(object.get()))
            sounds.push_back(sound->fileName);
    EXPECT_EQ(sounds, std::vector<std::string> { "voice.wav" });
    EXPECT_EQ(readFileBytes(project.parent_path() / "voice.wav"), readFileBytes(wave));
}

TEST(SoundInsertGui, InsertSoundFromAWaveFileAddsItsRow)
{
    InsertSoundAndCheckItsRow(
        [](const std::filesystem::path& wave) { makeToneWav(wave, 22050, 1, 16, 2.0); });
}

// sox's own default form: 32-bit samples behind the extensible header.
TEST(SoundInsertGui, A32BitExtensibleWaveFileGetsABarOfItsLength)
{
    InsertSoundAndCheckItsRow([](const std::filesystem::path& wave) {
        ASSERT_TRUE(runProcess(
            { "sox", "-n", "-r", "22050", "-c", "1", wave.string(), "synth", "2", "sine", "440" }, 60s)
                        .ok());
        ASSERT_EQ(soxiValue("-b", wave), 32);
    });
}

// 24-bit samples behind sox's extensible header, and 32-bit float samples:
// both are heard, in the sound dialog and in the editor.
TEST(SoundInsertGui, A24BitAndAFloatWaveFileAreHeard)
{
    for (const char* encoding : { "signed-integer", "floating-point" }) {
        SCOPED_TRACE(encoding);
        InsertSoundAndCheckItsRow(
            [&](const std::filesystem::path& wave) {
                ASSERT_TRUE(
                    runProcess({ "sox", "-n", "-r", "22050", "-c", "1", "-b",
                                   std::string(encoding) == "floating-point" ? "32" : "24", "-e", encoding,
                                   wave.string(), "synth", "2", "sine", "440", "vol", "0.5" },
                        60s)
                        .ok());
            },
            true);
    }
}

} // namespace
