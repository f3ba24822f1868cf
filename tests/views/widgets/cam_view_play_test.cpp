// The editing view playing a project on the system clock with a sound sink
// that writes down its calls: where playback ends, what the view then shows,
// and the sound stopped with it.
#include "views/widgets/cam_view.h"

#include "../playback/fake_playback.h"
#include "../view_test_recording.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "objects/shap_list.h"
#include "support/process_events.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"
#include "views/play_position.h"
#include "views/playback/playback_services.h"

#include <gtest/gtest.h>

namespace {

using kv::CCamView;
using namespace std::chrono_literals;

constexpr uint32_t kStart = 10000; // the synthetic recording's start

// A view playing on the real clock while the sink records what would be heard. The view is made
// active so that it and the strip share one position.
struct PlayFixture : ::testing::Test {
    PlayFixture()
    {
        const auto previous = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
        kvtest::SyntheticOptions o;
        o.capture = { 40, 30, 360, 270 };
        o.frames = 30; // 3 s: a frame every 100 ms, a pointer sample 50 ms after each
        doc = kvtest::syntheticRecording(o);
        kv::setDocumentObjectsFactory(previous);
        doc->track.visible = 1;
        doc->folder = folder.path().string();
        view.resize(500, 400);
        view.show();
        kv::SetCurrentTimelineStrip(&strip);
        // The services are process-wide and point at members of this fixture, and the listener
        // captures the fixture itself.
        kv::InstallPlaybackServices(&clock, &sink);
        kv::SetPlayStateListener([this] { ++playStateChanges; });
        EXPECT_TRUE(view.SetDocument(doc.get()));
        view.SetActive(true);
    }
    // The view lets go of its document while the services and the strip are still in place; after
    // that each process-wide hook is taken out, since it would otherwise point into a destroyed
    // fixture.
    ~PlayFixture() override
    {
        view.ReleaseDocument();
        kv::SetPlayStateListener({});
        kv::InstallPlaybackServices(nullptr, nullptr);
        kv::SetCurrentTimelineStrip(nullptr);
        kv::SetCurrentEditingView(nullptr);
    }
    // Takes times relative to the recording's start and shifts them to its clock, so 2500 becomes
    // 12500. The named file is not created; the sink just notes the path.
    void addSound(const std::string& file, uint32_t from, uint32_t to)
    {
        auto s = std::make_unique<kv::SSoundA>(int32_t(kStart + from), int32_t(kStart + to));
        s->fileName = file;
        kv::projectObjectsOf(*doc)->Shapes().AddLast(std::move(s));
    }
    // Playback needs the event loop to advance, so events are delivered until it stops. The 30 s
    // limit turns playback that never ends into a failure instead of a hang.
    bool playedToItsEnd()
    {
        return kvtest::deliverEventsUntil([this] { return !view.IsPlaying(); }, 30s);
    }
    // The view shows the normal picture of its position: the same pixels as
    // the program's own composition of that time.
    bool showsItsPosition()
    {
        // Pending repaints and scroll changes are handled first, so that the grabbed picture and
        // the position read below belong together. Both pictures are brought to RGB32 to compare
        // like with like.
        QCoreApplication::processEvents();
        const QImage shown = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QSize s = view.viewport()->size();
        const QImage composed = kv::ComposeViewImage(
            *doc, view.GetPosition(), view.GetZoom(), { s.width(), s.height() }, view.GetScrollPosition())
                                    .convertToFormat(QImage::Format_RGB32);
        return shown == composed;
    }

    QApplication& app = kvtest::widgetTestApp();
    kvtest::TempDir folder;
    std::unique_ptr<kv::glimpser> doc;
    kv::PlayPosition strip;
    kv::SteadyClock clock;
    // The sink reads the clock declared above it, so its times and those of the playback come from
    // one source.
    kvtest::RecordingSink sink { [this] { return clock.Now(); } };
    int playStateChanges = 0;
    CCamView view;
};

TEST_F(PlayFixture, PlaybackEndsOnTheNextFlagTheRangesEndOrTheMoviesEnd)
{
    struct Case {
        const char* what;
        uint32_t from;
        std::vector<uint32_t> flags; // ms from the start
        std::optional<std::pair<uint32_t, uint32_t>> range;
        uint32_t end;
    };
    // A flag exactly at the starting position must not stop playback at once, so the first case
    // runs on to 1700. The second gives the range's later end first and still has to stop at 2200.
    // The third runs to 3000, which is 50 ms past the last pointer sample at 2950.
    const Case cases[] = {
        { "the flag after the one at the start", 1000, { 1000, 1700 }, {}, 1700 },
        { "the range marked backwards", 1500, {}, { { 2200, 1500 } }, 2200 },
        { "the last step of the movie", 2000, {}, {}, 3000 },
    };
    doc->play_speed = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Document and strip are shared by the cases, so flags and range are reset each time; a
        // leftover flag at 1700 would end the second case too early.
        doc->stop_flags.clear();
        for (uint32_t f : c.flags)
            doc->stop_flags.push_back(kStart + f);
        if (c.range)
            strip.SetSelectedRange(c.range->first, c.range->second);
        else
            strip.ClearSelectedRange();
        strip.SetPosition(c.from, true);
        // Counting starts after the position is set, so that the two expected changes are the
        // start and the stop of this playback.
        playStateChanges = 0;
        view.Play();
        EXPECT_TRUE(view.IsPlaying());
        ASSERT_TRUE(playedToItsEnd());
        EXPECT_EQ(strip.GetPosition(), c.end);
        EXPECT_EQ(view.GetPosition(), c.end);
        EXPECT_EQ(playStateChanges, 2);
        EXPECT_TRUE(showsItsPosition());
    }
}

// Pausing has to undo what starting did: the track hidden for playback is shown again, and the
// sound already under way is stopped.
TEST_F(PlayFixture, PauseKeepsThePositionWithTheSoundStoppedAndTheTrackBack)
{
    addSound("voice.wav", 0, 2500); // under way when playback starts
    addSound("late.wav", 2800, 3000); // still ahead when it is paused
    view.SetTrackShown(true);
    strip.SetPosition(1000, true);
    view.Play();
    ASSERT_TRUE(view.IsPlaying());
    EXPECT_FALSE(view.core().showTrack);
    // The clock is real and the position is polled, so the pause lands somewhere from 1300 on; the
    // checks below use bounds instead of an exact time.
    ASSERT_TRUE(kvtest::deliverEventsUntil([this] { return strip.GetPosition() >= 1300; }, 30s));
    view.StopPlayback();
    EXPECT_FALSE(view.IsPlaying());
    const uint32_t paused = strip.GetPosition();
    EXPECT_GE(paused, 1300u);
    EXPECT_LT(paused, 3000u);
    EXPECT_EQ(view.GetPosition(), paused);
    EXPECT_TRUE(view.core().showTrack);
    EXPECT_TRUE(showsItsPosition());

    const std::vector<kvtest::SinkCall> calls = sink.snapshot();
    // Three calls in all: the later sound was never reached and leaves no trace. The first sound
    // began at 0 and playback at 1000 ms, so it is started 1.0 s into its file.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].what, "restart");
    EXPECT_EQ(calls[1].what, "start");
    EXPECT_EQ(calls[1].path, "voice.wav");
    EXPECT_DOUBLE_EQ(calls[1].seconds, 1.0);
    EXPECT_EQ(calls[2].what, "stop");

    // Nothing moves after the pause.
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.GetPosition(), paused);
}

// Setting the strip's position ends playback at the place that was set, not where playback had got
// to. At the end, Play returns without even reporting a change of state.
TEST_F(PlayFixture, APositionSetDuringPlaybackStopsItThereAndPlayAtTheEndDoesNothing)
{
    view.Play();
    ASSERT_TRUE(view.IsPlaying());
    strip.SetPosition(400, true); // a click on the strip
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_EQ(view.GetPosition(), 400u);
    EXPECT_TRUE(showsItsPosition());

    view.GoToEnd();
    ASSERT_TRUE(view.IsAtEnd());
    playStateChanges = 0;
    view.Play();
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_EQ(playStateChanges, 0);
}

TEST_F(PlayFixture, WithPlaySoundOffOrInFastForwardNoSoundPlays)
{
    addSound("voice.wav", 0, 2500);
    doc->play_speed = 4;
    for (bool fast : { false, true }) {
        SCOPED_TRACE(fast ? "fast forward" : "play sound off");
        strip.SetPosition(0, true);
        // In the fast pass sound is switched on, which shows that fast forward silences it by
        // itself; in the other pass the setting alone does.
        view.SetPlaySound(fast);
        fast ? view.FastForward() : view.Play();
        ASSERT_TRUE(view.IsPlaying());
        ASSERT_TRUE(playedToItsEnd());
        EXPECT_EQ(view.GetPosition(), 3000u);
        // The sink keeps its calls over both passes, so an empty list in the second also covers
        // the first. Not even a restart is expected.
        EXPECT_TRUE(sink.snapshot().empty());
    }
}

} // namespace
