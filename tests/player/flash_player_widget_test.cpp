// The player control on Qt WebEngine, driven as the preview drives it. Slow
// to start (a browser engine), so one movie carries every check.
#include "player/widgets/flash_player_widget.h"

#include "support/process_events.h"
#include "support/swf_handmade.h"
#include "support/test_paths.h"
#include "support/web_player_tests.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

namespace kv {
namespace {

// The scheme must be known before the application is made.
const bool g_prepared = kvtest::prepareWebPlayerTests();

const QString kPlayerFolder = QString(KV_BINARY_DIR) + "/bin/data/ruffle";

kvtest::Bytes emptyFrames(int count, int rate)
{
    kvtest::Bytes tags = kvtest::swfTag(9, { 0xFF, 0xFF, 0xFF });
    for (int i = 0; i < count; ++i)
        tags = kvtest::concat({ tags, kvtest::swfTag(1) });
    return kvtest::swfMovie(
        kvtest::concat({ tags, kvtest::swfTag(0) }), uint16_t(count), 200, 100, 7, uint16_t(rate << 8));
}

// The limit only guards against a hang: a busy machine starts the browser
// engine slowly.
bool waitFor(const std::function<bool()>& condition)
{
    return kvtest::deliverEventsUntil(condition, std::chrono::minutes(5));
}

// The frame stays put for `ms`: true when it did not move meanwhile.
bool holds(const FlashPlayerWidget& p, int ms)
{
    const int frame = p.CurrentFrame();
    return !kvtest::deliverEventsUntil(
        [&] { return p.CurrentFrame() != frame; }, std::chrono::milliseconds(ms));
}

class FlashPlayerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FlashPlayerAvailable())
            GTEST_SKIP() << "built without Qt WebEngine";
        if (!QFile::exists(kPlayerFolder + "/ruffle.js"))
            GTEST_SKIP() << "the program folder has no SWF player (run scripts/install-deps.sh)";
        kvtest::webPlayerTestApp();
    }
};

TEST_F(FlashPlayerWidgetTest, PlayPauseRewindAndTheFrameCount)
{
    FlashPlayerWidget player(kPlayerFolder);
    player.resize(200, 100);
    player.show();
    player.LoadMovie(emptyFrames(40, 10));
    ASSERT_TRUE(waitFor([&] { return player.IsReady(); })) << player.lastError().toStdString();
    EXPECT_EQ(player.TotalFrames(), 40);

    // Playing moves the frame on.
    ASSERT_TRUE(waitFor([&] { return player.CurrentFrame() >= 3; })) << player.CurrentFrame();
    EXPECT_TRUE(player.IsPlaying());

    // Pause holds it.
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
    // The page takes the call a moment later; from its answer on the frame
    // must stand.
    ASSERT_TRUE(waitFor([&] { return player.IsSettled(); }));
    const int paused = player.CurrentFrame();
    EXPECT_TRUE(holds(player, 800)) << "paused at " << paused << ", now " << player.CurrentFrame();
    EXPECT_FALSE(player.IsPlaying());

    // Play goes on from there.
    player.Play();
    ASSERT_TRUE(waitFor([&] { return player.CurrentFrame() > paused; }));
    EXPECT_TRUE(player.IsPlaying());

    // Rewind returns to the first frame and stays there.
    player.Rewind();
    ASSERT_TRUE(waitFor([&] { return player.IsSettled() && player.CurrentFrame() == 0; }));
    EXPECT_TRUE(holds(player, 800));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.lastError().isEmpty()) << player.lastError().toStdString();
}

TEST_F(FlashPlayerWidgetTest, WithoutLoopTheMovieEndsOnItsLastFrameAndIsNoLongerPlaying)
{
    FlashPlayerWidget player(kPlayerFolder);
    player.SetLoop(false);
    player.resize(200, 100);
    player.show();
    player.LoadMovie(emptyFrames(6, 20));
    ASSERT_TRUE(waitFor([&] { return player.IsReady(); })) << player.lastError().toStdString();
    ASSERT_TRUE(waitFor([&] { return player.CurrentFrame() == 5 && !player.IsPlaying(); }))
        << player.CurrentFrame() << (player.IsPlaying() ? " playing" : " stopped");
    EXPECT_TRUE(holds(player, 600));
}

} // namespace
} // namespace kv
