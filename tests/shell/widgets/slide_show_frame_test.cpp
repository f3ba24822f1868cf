// The main frame's slide-show requests on the offscreen platform: the begin
// request makes the next "PPT<n>" project, waits for the add-in without
// blocking and arms a recording of the rectangle it stored; an end request
// before the recording started disarms and brings the frame back.
#include "shell/widgets/main_frame.h"

#include "capture/recording_owner.h"
#include "objects/document_objects_impl.h"
#include "platform/message_bus.h"
#include "platform/profile.h"
#include "platform/profile_register.h"
#include "shell/recording/recording_control.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Gives every test its own folders, services and settings. The constructor body runs after all
// members are built, so the settings are written with the scoped profile already in place.
class SlideShowFrame : public ::testing::Test {
protected:
    SlideShowFrame()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        kvtest::widgetTestApp();
        WriteSetting(setting::ppt_dir, m_root.path().string());
        WriteSetting(setting::ppt_showmode, 1); // the user starts it with the hotkey
        WriteSetting(setting::ppt_show_note, 0);
        WriteSetting(setting::record_tips, 0);
    }

    // The order of these members matters: the services take this folder's path and m_installed
    // takes the services. Destruction runs the other way round, so nothing is removed while a
    // later member still refers to it.
    kvtest::TempDir m_programFolder;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
    kvtest::TempDir m_root;
};

TEST_F(SlideShowFrame, BeginWaitsForTheAddinThenArmsItsRectangleAndEndDisarms)
{
    // With PPT0 taken, the next project must be PPT1; the test below makes no folder and gets
    // PPT0.
    fs::create_directories(m_root / "PowerPoint" / "PPT0");
    CMainFrame frame;
    frame.show();
    frame.OnBeginSlideShow();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("[PPT1] - Kelvaro"));
    EXPECT_TRUE(fs::is_directory(m_root / "PowerPoint" / "PPT1"));
    EXPECT_FALSE(frame.isVisible());
    // The begin request raises this flag in the settings, the same place where the answer is
    // awaited.
    EXPECT_EQ(ReadSetting(setting::ppt_run), 1);
    EXPECT_FALSE(frame.recordingControl().armed()) << "armed only once the add-in answered";

    // The test plays the add-in here: a rectangle 300 wide and 200 high at (10, 20), then
    // ppt_record as the answer. The frame takes it up while events are delivered below.
    WriteSetting(setting::ppt_left, 10);
    WriteSetting(setting::ppt_top, 20);
    WriteSetting(setting::ppt_width, 300);
    WriteSetting(setting::ppt_height, 200);
    WriteSetting(setting::ppt_record, 1);
    EXPECT_TRUE(kvtest::deliverEventsUntil([&] { return frame.recordingControl().armed(); }));
    EXPECT_EQ(frame.recordingControl().state(), kRecordArmed);

    // Nothing has been recorded yet, so the request has to undo the whole beginning. No events are
    // delivered before the checks, so it must be finished when the call returns.
    frame.OnEndSlideShow();
    EXPECT_FALSE(frame.recordingControl().armed());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(fs::exists(m_root / "PowerPoint" / "PPT1")) << "the empty project folder goes";
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kelvaro")) << "the project's name goes with it";
}

TEST_F(SlideShowFrame, TheRecordingsTitleGoesWhenTheRecordingIsDone)
{
    CMainFrame frame;
    frame.show();
    frame.OnBeginSlideShow();
    // Must hold before going on: with the plain title already showing, the wait below would
    // succeed without the message doing anything.
    ASSERT_EQ(frame.windowTitle(), QStringLiteral("[PPT0] - Kelvaro"));
    // The message stands in for a finished recording, as none is started here. Posting only queues
    // it, so the title changes once events are delivered.
    ASSERT_TRUE(PostMessage(frame.windowId(), WM_KV_RECORDDONE, 0, 0));
    EXPECT_TRUE(kvtest::deliverEventsUntil([&] { return frame.windowTitle() == QStringLiteral("Kelvaro"); }))
        << frame.windowTitle().toStdString();
}

} // namespace
} // namespace kv
