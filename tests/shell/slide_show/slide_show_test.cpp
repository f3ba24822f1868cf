/*
 * Checks the slide-show handshake, the project folders and the choice of how a show starts. The
 * handshake and the rectangle meet in the settings of a scratch profile: the handshake reports
 * through a callback, and SlideShowRect is read afterwards. One test starts a separate process
 * that answers through the profile's INI file, another lets the wait run out. The other tests need
 * no handshake and look at folder names on disk and at a table of modes and notes.
 */
#include "shell/slide_show/slide_show.h"

#include "platform/profile_register.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

class SlideShow : public ::testing::Test {
protected:
    void SetUp() override { kvtest::widgetTestApp(); }

    // Runs the event loop until the handshake is done (or 30 s pass);
    // counts the timer ticks the loop served meanwhile.
    std::optional<bool> runHandshake(SlideShowHandshake& handshake, std::optional<bool>& result, int& ticks)
    {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(10);
        // The callback only stores its result, so this tick ends the loop, at most about 10 ms
        // later. Quitting from the callback would be lost if it came before exec().
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            if (result)
                loop.quit();
        });
        // Without an answer the loop ends here and the caller gets an empty optional.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        tick.start();
        handshake.start();
        loop.exec();
        return result;
    }

    // Declared before scoped, which is built from it and destroyed first.
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped { services };
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
};

TEST_F(SlideShow, TheHandshakeWaitsForTheAddinWithoutBlockingAndTakesItsRectangle)
{
    QProcess addin;
    // The 300 ms delay is the lower bound for the elapsed time below; then come left, top, width
    // and height.
    addin.start(KV_FAKE_ADDIN,
        { QString::fromStdString(profile.profile().fileName().string()), "300", "100", "50", "800", "600" });
    ASSERT_TRUE(addin.waitForStarted());

    std::optional<bool> result;
    int ticks = 0;
    SlideShowHandshake handshake([&](bool answered) { result = answered; });
    QElapsedTimer clock;
    clock.start();
    runHandshake(handshake, result, ticks);
    ASSERT_TRUE(result.has_value()) << "no answer within 30 s";
    EXPECT_TRUE(*result);
    EXPECT_GE(clock.elapsed(), 300) << "it waited for the add-in";
    EXPECT_GT(ticks, 10) << "the event loop ran meanwhile";
    EXPECT_EQ(ReadSetting(setting::ppt_run), 1);
    // The stored size becomes edges: 100 + 800 = 900 and 50 + 600 = 650.
    EXPECT_EQ(SlideShowRect({ 1920, 1080 }), (Rect { 100, 50, 900, 650 }));
    // (The loop above may have seen it end already.)
    if (addin.state() != QProcess::NotRunning) {
        EXPECT_TRUE(addin.waitForFinished(10000));
    }
    EXPECT_EQ(addin.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(addin.exitCode(), 0);

    // Full screen wins over the rectangle, which is still stored.
    WriteSetting(setting::ppt_fullscreen, 1);
    EXPECT_EQ(SlideShowRect({ 1920, 1080 }), (Rect { 0, 0, 1920, 1080 }));
}

TEST_F(SlideShow, AnAddinThatNeverAnswersEndsTheWaitWithTheStoredRectangle)
{
    WriteSetting(setting::ppt_record, 1); // a value left from an earlier show
    std::optional<bool> result;
    int ticks = 0;
    // Giving up must call back exactly once.
    int calls = 0;
    SlideShowHandshake handshake(
        [&](bool answered) {
            result = answered;
            ++calls;
        },
        5, 20);
    runHandshake(handshake, result, ticks);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result) << "the old value was cleared first";
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(handshake.running());
    // Nothing in this test stores a rectangle, so these are the values used without one.
    EXPECT_EQ(SlideShowRect({ 1920, 1080 }), (Rect { 0, 0, 640, 480 }));
}

TEST_F(SlideShow, ProjectsTakeTheFirstFreePptName)
{
    const fs::path base = dir / "PowerPoint";
    // PPT0 and PPT1 are taken, so the search goes on to PPT2; the folder made there pushes the
    // second call to PPT3.
    fs::create_directories(base / "PPT0");
    fs::create_directories(base / "PPT1");
    std::string why;
    auto first = CreateSlideShowProject(base, why);
    ASSERT_TRUE(first) << why;
    EXPECT_EQ(first->name, "PPT2");
    EXPECT_TRUE(fs::is_directory(base / "PPT2"));
    auto second = CreateSlideShowProject(base, why);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, "PPT3");

    // An unusable base folder gives up at once with the reason.
    std::ofstream(dir / "file") << "x";
    // The base path runs through a regular file, so no folder can be made under it, whatever the
    // number.
    EXPECT_FALSE(CreateSlideShowProject(dir / "file" / "PowerPoint", why));
    EXPECT_NE(why.find((dir / "file").string()), std::string::npos);

    WriteSetting(setting::ppt_dir, dir.path().string());
    EXPECT_EQ(SlideShowBaseFolder(), dir / "PowerPoint");
}

TEST_F(SlideShow, TheStartFollowsShowModeAndNote)
{
    // Mode 0 starts at once, the others wait; 5 shows that a value above 1 acts like 1. With note
    // 0 there is no note in either mode.
    const struct {
        int mode, note;
        SlideShowStart::Note expectedNote;
        bool atOnce;
    } cases[] = {
        { 0, 1, SlideShowStart::StartNote, true },
        { 0, 0, SlideShowStart::NoNote, true },
        { 1, 1, SlideShowStart::HotkeyNote, false },
        { 1, 0, SlideShowStart::NoNote, false },
        { 5, 1, SlideShowStart::HotkeyNote, false },
    };
    for (const auto& c : cases) {
        const SlideShowStart start = PlanSlideShowStart(c.mode, c.note);
        EXPECT_EQ(start.note, c.expectedNote) << c.mode << " " << c.note;
        EXPECT_EQ(start.startAtOnce, c.atOnce) << c.mode << " " << c.note;
    }
}

} // namespace
} // namespace kv
