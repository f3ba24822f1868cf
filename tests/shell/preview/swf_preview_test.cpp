// The SWF preview window in a real main frame, playing a movie through the
// player on Qt WebEngine, driven through its information bar as a user
// would. No menu command opens the window, so the test opens it as a caller
// would (OpenSwfPreview).
#include "shell/widgets/swf_preview/mdi_flash_child.h"

#include "player/widgets/flash_player_widget.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/swf_preview/preview_flash_wnd.h"
#include "shell/widgets/swf_preview/swf_info_view.h"
#include "support/fake_app_services.h"
#include "support/gui/gui_program.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/swf_handmade.h"
#include "support/temp_dir.h"
#include "support/web_player_tests.h"
#include "support/widget_test_app.h"

#include <QMdiArea>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

// The player's scheme must be known before the application is made.
const bool g_prepared = kvtest::prepareWebPlayerTests();

// The limit only guards against a hang: a busy machine starts the browser
// engine slowly.
bool waitFor(const std::function<bool()>& condition)
{
    return kvtest::deliverEventsUntil(condition, std::chrono::minutes(5));
}

// `count` white frames at 10 frames per second, 200 x 100 pixels.
kvtest::Bytes movieOf(int count)
{
    kvtest::Bytes tags = kvtest::swfTag(9, { 0xFF, 0xFF, 0xFF });
    for (int i = 0; i < count; ++i)
        tags = kvtest::concat({ tags, kvtest::swfTag(1) });
    return kvtest::swfMovie(
        kvtest::concat({ tags, kvtest::swfTag(0) }), uint16_t(count), 200, 100, 7, 10 << 8);
}

class SwfPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FlashPlayerAvailable())
            GTEST_SKIP() << "built without Qt WebEngine";
        if (!std::filesystem::exists(m_services.GetProgramFolder() / "ruffle" / "ruffle.js"))
            GTEST_SKIP() << "the program folder has no SWF player (run scripts/install-deps.sh)";
        kvtest::webPlayerTestApp();
        kvtest::writeBytes(m_dir / "intro.swf", movieOf(40));
    }

    template <typename T> static T* child(QWidget* parent, const char* name)
    {
        T* w = parent->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }

    kvtest::TempDir m_dir;
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_installed { m_services };
    kvtest::ScopedProfile m_profile;
};

TEST_F(SwfPreviewTest, PlaysPausesAndRewindsTheMovieFromItsInformationBar)
{
    CMainFrame frame;
    frame.resize(1000, 700);
    frame.show();
    QToolBar* mainBar = frame.toolBar(133);
    ASSERT_TRUE(mainBar);
    const bool mainBarShown = mainBar->isVisible();

    const SwfMovieRecord movie { (m_dir / "intro.swf").string(), 200, 100, 0, 1, 4000 };
    CMDIFlashChild* preview = OpenSwfPreview(frame, movie);
    ASSERT_TRUE(preview);
    EXPECT_EQ(frame.workspace()->activeSubWindow(), preview);
    EXPECT_EQ(preview->windowTitle(), "- Preview -");
    EXPECT_TRUE(preview->isMaximized());
    EXPECT_FALSE(mainBar->isVisible()) << "the editing bars give way to the preview";

    CSwfInfoView* bar = preview->infoView();
    const std::string size = std::to_string(std::filesystem::file_size(movie.path) >> 10);
    EXPECT_EQ(bar->state().text,
        "quality: high | length: 4s | file size: " + size + "kb | width: 200 | height: 100");
    auto* play = child<QPushButton>(bar, "play");
    auto* pause = child<QPushButton>(bar, "pause");
    auto* rewind = child<QPushButton>(bar, "rewind");
    auto* track = child<QSlider>(bar, "track");
    ASSERT_TRUE(play && pause && rewind && track);

    // The movie plays by itself: the bar follows its frame.
    const FlashPlayerWidget& player = *preview->playerWindow()->player();
    ASSERT_TRUE(waitFor([&] { return track->value() >= 3; })) << player.lastError().toStdString();
    EXPECT_EQ(track->maximum(), 40) << "the frame count is the movie's";
    EXPECT_TRUE(pause->isEnabled());
    EXPECT_FALSE(play->isEnabled());

    // For a look: the bar above the movie, nothing cut off.
    frame.grab().save(QString::fromStdString((kvtest::guiOutputFolder() / "preview.png").string()));

    pause->click();
    // The page takes the call a moment later; from its answer on the frame
    // must stand, once the bar has shown it.
    ASSERT_TRUE(waitFor(
        [&] { return play->isEnabled() && player.IsSettled() && track->value() == player.CurrentFrame(); }));
    const int held = track->value();
    EXPECT_FALSE(
        kvtest::deliverEventsUntil([&] { return track->value() != held; }, std::chrono::milliseconds(800)))
        << "Pause holds the frame";
    EXPECT_TRUE(rewind->isEnabled());

    play->click();
    ASSERT_TRUE(waitFor([&] { return track->value() > held; }));

    rewind->click();
    ASSERT_TRUE(waitFor([&] { return track->value() == 0 && !rewind->isEnabled(); }));
    EXPECT_TRUE(play->isEnabled());

    // Closing the window brings the bars back and keeps the movie in the
    // recent list.
    QPointer<CMDIFlashChild> gone(preview);
    preview->close();
    kvtest::deliverEventsUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone.isNull();
    });
    EXPECT_EQ(mainBar->isVisible(), mainBarShown);
    const std::vector<SwfMovieRecord> recent = ReadRecentMovies(m_services.GetDataFolder() / "sicfg.dat");
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].path, movie.path);
}

TEST_F(SwfPreviewTest, MissingMovieSaysSoAndOffersNothingToPlay)
{
    CMainFrame frame;
    const std::string path = (m_dir / "gone.swf").string();
    CMDIFlashChild* preview = OpenSwfPreview(frame, { path, 200, 100, 0, 1, 1000 });
    const InfoBarState& s = preview->infoView()->state();
    EXPECT_EQ(s.text, "Not exist file : " + path);
    for (const char* name : { "play", "pause", "rewind", "track", "folder", "browser" })
        EXPECT_FALSE(child<QWidget>(preview->infoView(), name)->isEnabled()) << name;
    // A second opening reuses the one window.
    EXPECT_EQ(OpenSwfPreview(frame, { (m_dir / "intro.swf").string(), 200, 100, 0, 1, 4000 }), preview);
    EXPECT_EQ(frame.workspace()->subWindowList().size(), 1);
    EXPECT_TRUE(child<QWidget>(preview->infoView(), "folder")->isEnabled());
}

} // namespace
} // namespace kv
