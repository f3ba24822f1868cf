// The sound dialog's player: its play thread keeps the sink mixing while the
// sound plays, drains a little after the sound's end and stops everything,
// and a stop or a new play ends the old thread at once.
#include "dialogs/image_sound/sound_dialog_player.h"

#include "fake_sound_sink.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <atomic>
#include <thread>

namespace kv {
namespace {

using FakeSink = kvtest::FakeSoundSink;

template <typename Done> bool WaitUntil(Done done)
{
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!done() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(SoundDialogPlayer, PlaysUntilTheSoundEndsThenDrainsAndStops)
{
    FakeSink sink;
    std::atomic<int> endings { 0 };
    SoundDialogPlayer player([&] { return &sink; }, [&] { ++endings; });

    ASSERT_TRUE(player.Play("take.wav"));
    EXPECT_TRUE(player.playing());
    ASSERT_TRUE(WaitUntil([&] { return sink.updates >= 3; }));
    EXPECT_EQ(sink.stops, 0); // still playing

    const int before = sink.updates;
    sink.End();
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(endings, 1);
    // The tail is mixed before everything stops.
    ASSERT_TRUE(WaitUntil([&] { return sink.stops == 1; }));
    EXPECT_GE(sink.updates - before, 19);
    player.Stop(); // joins the finished thread
    EXPECT_EQ(sink.stops, 1);
}

TEST(SoundDialogPlayer, StopAndANewPlayEndTheOldThreadAtOnce)
{
    FakeSink sink;
    std::atomic<int> endings { 0 };
    {
        SoundDialogPlayer player([&] { return &sink; }, [&] { ++endings; });
        ASSERT_TRUE(player.Play("first.wav"));
        ASSERT_TRUE(player.Play("second.wav"));
        EXPECT_EQ(sink.stops, 1); // the first play's thread stopped its sounds
        EXPECT_TRUE(player.playing());
        player.Stop();
        EXPECT_FALSE(player.playing());
        EXPECT_EQ(sink.stops, 2);
        ASSERT_TRUE(player.Play("third.wav"));
    } // the destructor joins
    EXPECT_EQ(sink.stops, 3);
    EXPECT_EQ(sink.started, (std::vector<std::filesystem::path> { "first.wav", "second.wav", "third.wav" }));
    // An end reported after the player is gone reaches nobody.
    sink.End();
    EXPECT_EQ(endings, 0);
}

TEST(SoundDialogPlayer, NothingPlaysWithoutASinkOrALoadableFile)
{
    FakeSink sink;
    SoundDialogPlayer player([&] { return &sink; }, [] {});
    EXPECT_FALSE(player.Play("notes.txt"));
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(sink.updates, 0);

    SoundDialogPlayer silent([] { return nullptr; }, [] {});
    EXPECT_FALSE(silent.Play("take.wav"));
    SoundDialogPlayer unset({}, [] {});
    EXPECT_FALSE(unset.Play("take.wav"));
}

} // namespace
} // namespace kv
