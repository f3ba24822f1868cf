// The frame's recording control driven by hotkeys and commands, with the
// real capture engine on an in-memory screen: the states it passes, what the
// hotkeys do in each, and the files a finished recording names as its own.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "platform/memory_grabber.h"
#include "shell/recording/recording_control.h"
#include "support/disk_audio.h"
#include "support/fake_app_services.h"
#include "support/fake_desktop_effects.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

namespace kv {
namespace {

class RecordingControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::widgetTestApp();
        m_window = RegisterWindow([this](const Message& m) {
            if (!control)
                return;
            if (m.message == WM_KV_RECORDDONE) {
                RecordingControl::Ended ended;
                std::optional<FinishedRecording> done = control->OnRecordDone(&ended);
                m_ends.push_back(ended);
                if (ended == RecordingControl::Ended::Other)
                    return;
                m_done = std::move(done);
                m_ended = true;
            } else if (m.message == WM_KV_CAPTUREMESSAGE) {
                control->OnCaptureMessage();
            } else if (m.message == WM_KV_CAPTURESTARTED) {
                m_firstPicture = true;
            }
        });
        CaptureServices services;
        // The screen opens once the chooser (when a test has one) is answered.
        auto open = [chooser = m_chooser] {
            if (chooser.valid())
                chooser.wait_for(std::chrono::minutes(1)); // only against a hang
            return GrabberOpenResult {
                std::make_unique<MemoryGrabber>(ScreenFormat { .size = { 160, 120 }, .palette = {} }), {}
            };
        };
        services.openGdiGrabber = open;
        services.openDxGrabber = open;
        makeControl(services);
    }
    // The control recording with the screen `services` opens.
    void makeControl(CaptureServices services)
    {
        control.reset();
        services.openCursorSource = [] { return std::unique_ptr<CursorSource>(); };
        services.hookLibrary.clear();
        services.makeSoundRecorder = nullptr;
        control = std::make_unique<RecordingControl>(
            m_window, services, [this] { return settings; },
            [this](const std::string& text) { messages.push_back(text); });
        control->setDesktopEffects(desktop);
    }
    static GrabberOpenResult memoryScreen()
    {
        return { std::make_unique<MemoryGrabber>(ScreenFormat { .size = { 160, 120 }, .palette = {} }), {} };
    }
    void TearDown() override
    {
        control.reset();
        UnregisterWindow(m_window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ArmedCapture capture(const std::string& folder, bool existed)
    {
        ArmedCapture c;
        c.projectName = "demo";
        c.projectFolder = folder;
        c.mode = CaptureRequest::kArea;
        c.area = { 10, 10, 90, 70 };
        c.folderExisted = existed;
        return c;
    }
    bool waitForDone()
    {
        return kvtest::deliverEventsUntil([this] { return m_done.has_value(); }, std::chrono::seconds(30));
    }
    // A stop before the screen's first picture gives the recording up: the
    // tests that record wait for it first.
    bool waitForFirstPicture()
    {
        return kvtest::deliverEventsUntil([this] { return m_firstPicture; }, std::chrono::minutes(2));
    }
    bool waitForEnd()
    {
        return kvtest::deliverEventsUntil([this] { return m_ended; }, std::chrono::seconds(30));
    }

    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped { services };
    kvtest::ScopedProfile profile;
    kvtest::FakeDesktopEffects desktop;
    kvtest::TempDir dir;
    RecordingSettings settings;
    std::vector<std::string> messages;
    std::unique_ptr<RecordingControl> control;
    std::optional<FinishedRecording> m_done;
    std::vector<RecordingControl::Ended> m_ends; // what each WM_KV_RECORDDONE meant
    bool m_ended = false; // the recording's capture thread posted its end
    bool m_firstPicture = false; // and its first picture before
    // Answered when the desktop's chooser would be: set before SetUp runs.
    std::promise<void> m_answer;
    std::shared_future<void> m_chooser;

private:
    WindowId m_window = 0;
};

TEST_F(RecordingControlTest, HotkeysActOnlyWhileArmedAndFollowTheState)
{
    control->OnHotKey(HOTKEY_START_STOP);
    control->OnHotKey(HOTKEY_PAUSE_RESUME);
    EXPECT_EQ(control->state(), kRecordIdle);
    EXPECT_FALSE(control->running());

    const auto folder = dir.path() / "demo";
    std::filesystem::create_directory(folder);
    control->Arm(capture(folder.string(), false));
    EXPECT_EQ(control->state(), kRecordArmed);
    control->OnHotKey(HOTKEY_PAUSE_RESUME); // nothing to pause yet
    EXPECT_EQ(control->state(), kRecordArmed);

    control->OnHotKey(HOTKEY_START_STOP);
    EXPECT_EQ(control->state(), kRecording);
    EXPECT_TRUE(control->running());
    control->OnHotKey(HOTKEY_PAUSE_RESUME);
    EXPECT_EQ(control->state(), kRecordPaused);
    control->OnHotKey(HOTKEY_PAUSE_RESUME);
    EXPECT_EQ(control->state(), kRecording);

    ASSERT_TRUE(waitForFirstPicture());
    control->OnHotKey(HOTKEY_START_STOP);
    EXPECT_TRUE(control->stopping());
    EXPECT_FALSE(control->armed());
    control->OnHotKey(HOTKEY_START_STOP); // disarmed: ignored while it finishes
    ASSERT_TRUE(waitForDone());
    EXPECT_TRUE(m_done->saved);
    EXPECT_EQ(m_done->projectPath, (folder / "demo.kvr").string());
    glimpser loaded;
    EXPECT_TRUE(loaded.load(m_done->projectPath));
    // The folder was made for this recording: it goes with it.
    EXPECT_EQ(m_done->createdFiles, (std::vector<std::string> { m_done->projectPath, folder.string() }));
    control->ProjectOpened();
    EXPECT_EQ(control->state(), kRecordOpened);
    control->OnHotKey(HOTKEY_START_STOP);
    EXPECT_FALSE(control->running());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(RecordingControlTest, ARecordingStartedByTheCommandStopsAtTheFirstHotkeyPress)
{
    control->Arm(capture(dir.path().string(), true));
    ASSERT_TRUE(control->StartRecording());
    EXPECT_FALSE(control->StartRecording()); // one at a time
    ASSERT_TRUE(waitForFirstPicture());
    control->PauseRecording();
    EXPECT_EQ(control->state(), kRecordPaused);
    control->OnHotKey(HOTKEY_START_STOP); // stops the paused recording too
    EXPECT_TRUE(control->stopping());
    ASSERT_TRUE(waitForDone());
    EXPECT_TRUE(m_done->saved);
}

// The desktop's effects are off from the start to the end of a recording,
// whether it ends by a stop or with the control.
TEST_F(RecordingControlTest, TheDesktopsEffectsAreOffWhileARecordingRuns)
{
    desktop.settings = { { DesktopEffect::CursorShadow, true }, { DesktopEffect::MenuFade, true } };
    control->Arm(capture(dir.path().string(), true));
    ASSERT_TRUE(control->StartRecording());
    EXPECT_FALSE(desktop.settings[DesktopEffect::CursorShadow]);
    EXPECT_FALSE(desktop.settings[DesktopEffect::MenuFade]);
    ASSERT_TRUE(waitForFirstPicture());
    control->StopRecording();
    ASSERT_TRUE(waitForDone());
    EXPECT_TRUE(desktop.settings[DesktopEffect::CursorShadow]);
    EXPECT_TRUE(desktop.settings[DesktopEffect::MenuFade]);

    control->Arm(capture(dir.path().string(), true));
    ASSERT_TRUE(control->StartRecording());
    EXPECT_FALSE(desktop.settings[DesktopEffect::MenuFade]);
    control.reset();
    EXPECT_TRUE(desktop.settings[DesktopEffect::MenuFade]);
}

TEST_F(RecordingControlTest, AFinishedRecordingNamesOnlyItsOwnFilesInAnExistingFolder)
{
    std::ofstream(dir / "letter.txt") << "the user's own file";
    std::ofstream(dir / "other.kvr") << "another project";
    control->Arm(capture(dir.path().string(), true));
    ASSERT_TRUE(control->StartRecording());
    ASSERT_TRUE(waitForFirstPicture());
    control->StopRecording();
    ASSERT_TRUE(waitForDone());
    EXPECT_EQ(m_done->createdFiles, (std::vector<std::string> { (dir / "demo.kvr").string() }));
}

// Stop before the start gives the armed recording up: everything is idle
// again, and the project folder goes when the wizard made it and it is still
// empty.
TEST_F(RecordingControlTest, GivingUpAnArmedRecordingReturnsToIdle)
{
    const struct {
        bool existed, usersFile, folderStays;
    } cases[] = {
        { false, false, false },
        { false, true, true }, // the user put a file there meanwhile
        { true, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "existed " << c.existed << ", user's file " << c.usersFile);
        const auto folder = dir.path() / "given-up";
        std::filesystem::create_directory(folder);
        if (c.usersFile)
            std::ofstream(folder / "notes.txt") << "mine";
        control->Arm(capture(folder.string(), c.existed));
        EXPECT_EQ(control->StopRecording(), RecordingControl::Stopped::GivenUp);
        EXPECT_EQ(control->state(), kRecordIdle);
        EXPECT_FALSE(control->armed());
        EXPECT_FALSE(control->running());
        EXPECT_FALSE(control->stopping());
        EXPECT_EQ(std::filesystem::exists(folder), c.folderStays);
        EXPECT_EQ(control->StopRecording(), RecordingControl::Stopped::Nothing);
        std::filesystem::remove_all(folder);
    }
    EXPECT_TRUE(messages.empty());
}

// A desktop that asks the user what to share before the screen comes.
class RecordingWithChooser : public RecordingControlTest {
protected:
    void SetUp() override
    {
        m_chooser = m_answer.get_future().share();
        RecordingControlTest::SetUp();
    }
    void TearDown() override
    {
        answer();
        RecordingControlTest::TearDown();
    }
    void answer()
    {
        if (!m_answered)
            m_answer.set_value();
        m_answered = true;
    }
    bool m_answered = false;
};

// "Recording" begins with the screen's first picture, not with the start:
// until then a stop gives the recording up, and what the thread does once
// the user answers the desktop after all leaves nothing behind.
TEST_F(RecordingWithChooser, ARecordingStartsAtItsFirstPictureAndAStopBeforeGivesItUp)
{
    const auto folder = dir.path() / "chooser";
    std::filesystem::create_directory(folder);
    control->Arm(capture(folder.string(), false));
    ASSERT_TRUE(control->StartRecording());
    EXPECT_TRUE(control->running());
    EXPECT_TRUE(control->starting());
    EXPECT_EQ(control->StopRecording(), RecordingControl::Stopped::GivenUp);
    EXPECT_EQ(control->state(), kRecordIdle);
    EXPECT_FALSE(control->running());
    EXPECT_FALSE(control->armed());
    EXPECT_FALSE(control->stopping());
    EXPECT_EQ(control->givenUpEnding(), 1) << "its thread still waits for the desktop";
    answer();
    ASSERT_TRUE(kvtest::deliverEventsUntil(
        [this] { return control->givenUpEnding() == 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(m_ends, std::vector<RecordingControl::Ended> { RecordingControl::Ended::Other })
        << "a given-up recording's end is no recording's end";
    EXPECT_FALSE(m_done) << "a given-up recording opens nothing";
    EXPECT_FALSE(control->stopping());
    EXPECT_EQ(control->state(), kRecordIdle);
    EXPECT_FALSE(std::filesystem::exists(folder / "demo.kvr"));
    EXPECT_FALSE(std::filesystem::exists(folder)) << "its empty folder stays behind";
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The next recording, whose screen answers at once.
    m_ended = m_firstPicture = false;
    std::filesystem::create_directory(folder);
    control->Arm(capture(folder.string(), false));
    ASSERT_TRUE(control->StartRecording());
    ASSERT_TRUE(kvtest::deliverEventsUntil([this] { return m_firstPicture; }, std::chrono::seconds(30)));
    EXPECT_FALSE(control->starting());
    EXPECT_EQ(control->state(), kRecording);
    EXPECT_EQ(control->StopRecording(), RecordingControl::Stopped::Ending);
    ASSERT_TRUE(waitForDone());
    EXPECT_TRUE(m_done->saved);
    EXPECT_EQ(control->state(), kRecordIdle);
}

// A recording given up while starting is set apart: File > New and Start at
// once record the next one whole, while the given-up one's thread still
// waits for its desktop (one that does not end its waits at the stop), and
// that thread's end touches neither the new recording nor its folder.
TEST_F(RecordingWithChooser, AGivenUpRecordingEndsApartFromTheNext)
{
    CaptureServices services;
    int opens = 0; // on one capture thread at a time: the second opens once the first waits
    std::promise<void> firstWaits;
    services.openDxGrabber = [&, chooser = m_chooser] {
        if (++opens == 1) {
            firstWaits.set_value();
            chooser.wait_for(std::chrono::minutes(1)); // only against a hang
        }
        return memoryScreen();
    };
    services.openGdiGrabber = services.openDxGrabber;
    makeControl(services);
    const auto folder = dir.path() / "again";
    std::filesystem::create_directory(folder);
    control->Arm(capture(folder.string(), false));
    ASSERT_TRUE(control->StartRecording());
    firstWaits.get_future().wait();
    EXPECT_EQ(control->StopRecording(), RecordingControl::Stopped::GivenUp);
    EXPECT_EQ(control->givenUpEnding(), 1);
    EXPECT_FALSE(control->stopping());

    // The wizard finds the folder still there.
    control->Arm(capture(folder.string(), true));
    ASSERT_TRUE(control->StartRecording()) << "the next recording waits for the given-up one";
    ASSERT_TRUE(waitForFirstPicture());
    answer(); // the given-up one's desktop answers now
    ASSERT_TRUE(kvtest::deliverEventsUntil(
        [this] { return control->givenUpEnding() == 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(m_ends, std::vector<RecordingControl::Ended> { RecordingControl::Ended::Other });
    EXPECT_TRUE(control->running());
    EXPECT_EQ(control->state(), kRecording);
    EXPECT_TRUE(std::filesystem::exists(folder));

    EXPECT_EQ(control->StopRecording(), RecordingControl::Stopped::Ending);
    ASSERT_TRUE(waitForDone());
    EXPECT_TRUE(m_done->saved);
    glimpser loaded;
    ASSERT_TRUE(loaded.load(folder / "demo.kvr"));
    EXPECT_GE(loaded.frames.size(), 1u);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// How a recording whose screen did not open ends: the user's cancel of the
// desktop's chooser gives it up quietly, as a stop before the start does
// (its empty folder goes, no message); a stop while the screen is awaited
// ends the wait at once; a screen that failed is reported in one message,
// and its empty folder goes too: nothing was recorded.
TEST_F(RecordingControlTest, ARecordingWhoseScreenDidNotOpenEndsByItsCause)
{
    const struct {
        const char* what;
        bool declined, stop;
        std::optional<RecordingControl::Ended> ended; // none: no end of the recording's own
        bool folderStays, message;
    } cases[] = {
        { "the user's cancel", true, false, RecordingControl::Ended::Declined, false, false },
        { "a stop while it waits", false, true, std::nullopt, false, false },
        { "a screen that failed", false, false, RecordingControl::Ended::NotStarted, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureServices services;
        services.openDxGrabberUntil = [&c](const Cancellation& cancel) {
            if (c.stop) {
                // Waits as a desktop at its chooser, until the stop.
                const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!cancel.cancelled() && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            GrabberOpenResult none;
            none.error = "no screen";
            none.declined = c.declined;
            return none;
        };
        services.openGdiGrabber = [] { return GrabberOpenResult { nullptr, "no second screen" }; };
        makeControl(services);
        m_ends.clear();
        m_ended = false;
        m_done.reset();
        messages.clear();
        const auto folder = dir.path() / "unopened";
        std::filesystem::create_directory(folder);
        control->Arm(capture(folder.string(), false));
        ASSERT_TRUE(control->StartRecording());
        if (c.stop) {
            EXPECT_EQ(control->StopRecording(), RecordingControl::Stopped::GivenUp);
            const auto stopped = std::chrono::steady_clock::now();
            ASSERT_TRUE(kvtest::deliverEventsUntil(
                [this] { return control->givenUpEnding() == 0; }, std::chrono::seconds(30)));
            // The desktop above would wait a minute; a busy machine may
            // take a few seconds to deliver the end.
            EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
            EXPECT_EQ(m_ends, std::vector<RecordingControl::Ended> { RecordingControl::Ended::Other });
        } else {
            ASSERT_TRUE(waitForEnd());
            EXPECT_EQ(m_ends, std::vector<RecordingControl::Ended> { *c.ended });
            EXPECT_EQ(m_done.has_value(), *c.ended == RecordingControl::Ended::Finished);
        }
        EXPECT_EQ(control->state(), kRecordIdle);
        EXPECT_FALSE(control->armed());
        EXPECT_EQ(std::filesystem::exists(folder), c.folderStays);
        EXPECT_EQ(messages.size(), c.message ? 1u : 0u) << (messages.empty() ? "" : messages.front());
        std::filesystem::remove_all(folder);
    }
}

// The program's exit with a recording armed, or started while the desktop
// still asks what to share, gives it up as a stop does: the desktop's wait is
// cut short, nothing is said, and the empty project folder goes. A recording
// that runs is stopped and saved.
TEST_F(RecordingControlTest, AtTheExitAnArmedOrStartingRecordingIsGivenUpAndARunningOneSaved)
{
    enum class Phase { Armed, Starting, Running };
    for (const Phase phase : { Phase::Armed, Phase::Starting, Phase::Running }) {
        SCOPED_TRACE(testing::Message() << "phase " << int(phase));
        CaptureServices services;
        std::atomic<bool> cutShort { false };
        services.openDxGrabberUntil = [phase, &cutShort](const Cancellation& cancel) {
            if (phase == Phase::Running)
                return memoryScreen();
            // Waits as a desktop at its chooser, until the recording's stop.
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!cancel.cancelled() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            cutShort = cancel.cancelled();
            return GrabberOpenResult { nullptr, "no screen" };
        };
        services.openGdiGrabber = [] { return GrabberOpenResult { nullptr, "no second screen" }; };
        makeControl(services);
        messages.clear();
        m_firstPicture = false;
        const auto folder = dir.path() / "exit";
        std::filesystem::create_directory(folder);
        control->Arm(capture(folder.string(), false));
        if (phase != Phase::Armed) {
            ASSERT_TRUE(control->StartRecording());
        }
        if (phase == Phase::Running) {
            ASSERT_TRUE(waitForFirstPicture());
        }
        control.reset();
        EXPECT_EQ(cutShort, phase == Phase::Starting);
        EXPECT_EQ(std::filesystem::exists(folder / "demo.kvr"), phase == Phase::Running);
        EXPECT_EQ(std::filesystem::exists(folder), phase == Phase::Running) << "the empty folder stays";
        EXPECT_TRUE(messages.empty()) << messages.front();
        std::filesystem::remove_all(folder);
    }
}

TEST_F(RecordingControlTest, NothingStartsWithoutAnArmedRecording)
{
    EXPECT_FALSE(control->StartRecording());
    control->Arm(capture(dir.path().string(), true));
    control->StopRecording(); // disarms
    EXPECT_FALSE(control->StartRecording());
    EXPECT_FALSE(control->OnRecordDone());
}

} // namespace
} // namespace kv

namespace kv {
namespace {

// The microphone of a recording, fed from a 1 kHz tone through SDL's disk
// driver: the saved project holds the narration as a streaming sound object
// of its file, and the file is one of the recording's own.
TEST(RecordingControlSound, TheNarrationBecomesTheProjectsSoundObject)
{
    kvtest::widgetTestApp();
    installProjectObjects();
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped { services };
    kvtest::ScopedProfile profile;
    kvtest::FakeDesktopEffects desktop;
    kvtest::TempDir dir;
    kvtest::DiskAudio audio(dir / "in.raw", dir / "out.raw", -1);
    ASSERT_FALSE(kvtest::makeTone(dir / "in.raw", 22050, 16, 6.0, 1000).empty());

    std::optional<FinishedRecording> done;
    std::vector<std::string> messages;
    std::unique_ptr<RecordingControl> control;
    const WindowId window = RegisterWindow([&](const Message& m) {
        if (m.message == WM_KV_RECORDDONE)
            done = control->OnRecordDone();
        else if (m.message == WM_KV_CAPTUREMESSAGE)
            control->OnCaptureMessage();
    });
    CaptureServices capture;
    capture.openGdiGrabber = [] {
        return GrabberOpenResult {
            std::make_unique<MemoryGrabber>(ScreenFormat { .size = { 64, 48 }, .palette = {} }), {}
        };
    };
    capture.openDxGrabber = capture.openGdiGrabber;
    capture.openCursorSource = nullptr;
    capture.hookLibrary.clear();
    RecordingSettings settings;
    settings.recordSound = true;
    control = std::make_unique<RecordingControl>(
        window, capture, [&] { return settings; },
        [&](const std::string& text) { messages.push_back(text); });
    ArmedCapture armed;
    armed.projectName = "talk";
    armed.projectFolder = dir.path().string();
    control->Arm(std::move(armed));
    ASSERT_TRUE(control->StartRecording());
    std::this_thread::sleep_for(std::chrono::seconds(2)); // two seconds of talk
    control->StopRecording();
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return done.has_value(); }, std::chrono::seconds(30)));
    control.reset();
    UnregisterWindow(window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(messages.empty()) << messages.front();
    const std::string wav = (dir / "talk.wav").string();
    EXPECT_EQ(done->createdFiles, (std::vector<std::string> { (dir / "talk.kvr").string(), wav }));
    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "talk.kvr"));
    ProjectObjects* objects = projectObjectsOf(loaded);
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->Shapes().objects.size(), 1u);
    const auto* sound = dynamic_cast<const SSoundA*>(objects->Shapes().objects.front().get());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->fileName, "talk.wav");
    EXPECT_EQ(sound->streaming, 1);
    const kvtest::SoxStat stat = kvtest::soxStat(wav);
    EXPECT_NEAR(stat.roughFrequency, 1000, 30);
    EXPECT_GT(stat.lengthSeconds, 0.5);
}

} // namespace
} // namespace kv
