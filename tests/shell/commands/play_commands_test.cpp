// Play, Pause and the position commands of the main frame on an open project:
// which are enabled while it stands and while it plays, and what they do.
#include "shell/widgets/main_frame.h"

#include "../../views/playback/fake_playback.h"
#include "objects/document_objects_impl.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/mdi_cam_child.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/playback/playback_services.h"
#include "views/view_test_recording.h"
#include "views/widgets/cam_view.h"

#include <QAction>

#include <gtest/gtest.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PlayCommands : public ::testing::Test {
protected:
    PlayCommands()
        : m_services(m_programFolder.path())
        , m_installed(m_services)
    {
        kvtest::widgetTestApp();
        m_previousObjects = setDocumentObjectsFactory({});
        installProjectObjects();
        InstallPlaybackServices(&m_clock, &m_sink);
    }
    ~PlayCommands() override
    {
        InstallPlaybackServices(nullptr, nullptr);
        setDocumentObjectsFactory(m_previousObjects);
    }

    // A 3-second recording saved as <root>/Shown/Shown.kvr.
    fs::path MakeProject()
    {
        kvtest::SyntheticOptions o;
        o.frames = 30;
        auto doc = kvtest::syntheticRecording(o);
        doc->folder = (m_root / "Shown").string();
        doc->name = "Shown";
        fs::create_directories(doc->folder);
        EXPECT_TRUE(doc->save());
        return doc->file_path();
    }

    // A main toolbar picture whose image i is a square of grey i × 10.
    QImage WriteMainToolbarPicture()
    {
        QImage strip(22 * 22, 22, QImage::Format_RGB32);
        for (int i = 0; i < 22; ++i)
            for (int y = 0; y < 22; ++y)
                for (int x = 0; x < 22; ++x)
                    strip.setPixel(i * 22 + x, y, qRgb(i * 10, i * 10, i * 10));
        fs::create_directories(m_programFolder.path() / "ui3");
        EXPECT_TRUE(strip.save(
            QString::fromStdString((m_programFolder.path() / "ui3" / "main_toolbar.png").string())));
        return strip;
    }

    // The colour in the middle of an action's icon.
    static QRgb IconColour(const QAction* a)
    {
        const QImage image = a->icon().pixmap(22, 22).toImage();
        return image.isNull() ? 0 : image.pixel(11, 11) & 0xFFFFFF;
    }

    // The enabled commands among the play family.
    static std::vector<int> Enabled(CMainFrame& frame)
    {
        frame.commandUi().UpdateStates();
        std::vector<int> on;
        for (int id : { 32776, 32777, 32779, 32780, 32781, 32782, 32935, 32936 })
            if (frame.commandUi().action(id)->isEnabled())
                on.push_back(id);
        return on;
    }

    kvtest::TempDir m_programFolder;
    kvtest::TempDir m_root;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed;
    kvtest::ScopedProfile m_profile;
    DocumentObjectsFactory m_previousObjects;
    SteadyClock m_clock;
    kvtest::RecordingSink m_sink { [this] { return m_clock.Now(); } };
};

TEST_F(PlayCommands, PlayTogglesAndThePositionCommandsWaitWhileTheProjectPlays)
{
    CMainFrame frame;
    frame.show();
    EXPECT_EQ(Enabled(frame), std::vector<int> {}) << "nothing without a project";

    frame.OpenProjectByPath(MakeProject().string());
    CMDICamChild* window = frame.activeProjectWindow();
    ASSERT_NE(window, nullptr);
    CCamView* view = window->view();
    // At the start nothing steps back.
    EXPECT_EQ(Enabled(frame), (std::vector<int> { 32776, 32779, 32780, 32781, 32935, 32936 }));
    QAction* play = frame.commandUi().action(32776);
    play->trigger();
    ASSERT_TRUE(view->IsPlaying());
    EXPECT_EQ(Enabled(frame), (std::vector<int> { 32776, 32777 }));
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return view->GetPosition() >= 300; }, 30s));
    play->trigger(); // a second Play stops, as Pause does
    EXPECT_FALSE(view->IsPlaying());
    const uint32_t paused = view->GetPosition();
    EXPECT_EQ(Enabled(frame), (std::vector<int> { 32776, 32779, 32780, 32781, 32782, 32935, 32936 }));

    play->trigger();
    ASSERT_TRUE(view->IsPlaying());
    frame.commandUi().UpdateStates();
    frame.commandUi().action(32777)->trigger();
    EXPECT_FALSE(view->IsPlaying());
    EXPECT_GE(view->GetPosition(), paused);

    // Beginning and End jump; at the end Step Forward is off.
    frame.commandUi().action(32780)->trigger();
    EXPECT_TRUE(view->IsAtEnd());
    EXPECT_EQ(Enabled(frame), (std::vector<int> { 32776, 32779, 32780, 32782, 32935, 32936 }));
    frame.commandUi().action(32779)->trigger();
    EXPECT_EQ(view->GetPosition(), 0u);

    // Outside the movie scene only the backward step is left.
    view->SetScene(kSceneLoading);
    view->StepForward();
    EXPECT_EQ(Enabled(frame), (std::vector<int> { 32782 }));
    view->SetScene(kSceneMovie);
}

TEST_F(PlayCommands, ThePlayButtonShowsThePausePictureAndTheMenuThePauseTextWhileTheProjectPlays)
{
    WriteMainToolbarPicture();
    CMainFrame frame;
    frame.show();
    frame.OpenProjectByPath(MakeProject().string());
    CCamView* view = frame.activeView();
    ASSERT_NE(view, nullptr);
    QAction* play = frame.commandUi().action(32776);
    const QRgb playPicture = qRgb(130, 130, 130) & 0xFFFFFF;
    const QRgb pausePicture = qRgb(140, 140, 140) & 0xFFFFFF;
    EXPECT_EQ(IconColour(play), playPicture);
    EXPECT_EQ(play->text(), frame.playText());

    play->trigger();
    ASSERT_TRUE(view->IsPlaying());
    EXPECT_EQ(IconColour(play), pausePicture);
    EXPECT_EQ(play->text(), frame.pauseText());
    EXPECT_NE(frame.playText(), frame.pauseText());

    // A playback that reaches the end by itself puts both back.
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return !view->IsPlaying(); }, 60s));
    ASSERT_TRUE(kvtest::deliverEventsUntil([&] { return play->text() == frame.playText(); }, 30s));
    EXPECT_EQ(IconColour(play), playPicture);
}

} // namespace
} // namespace kv
