/*
 * Checks which position the engine reports at a given tick, whether a frame or sample was reached,
 * and how playback ends. Play runs a whole movie on a clock that jumps straight to the engine's
 * next event, so no real time passes. The late-wake tests call Step themselves with ticks chosen
 * to miss events. Positions move on a 100-ms grid counted from the start position, and most of the
 * expected numbers follow from that.
 */
#include "views/playback/playback_engine.h"

#include "fake_playback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kv::PlayEnd;
using kv::PlayMode;

// Not zero, so that the two kinds of time cannot be mixed up unnoticed: frame, sample and stop
// flag times include it, while start, range and reported positions count from it.
constexpr uint32_t kDocStart = 50000;

// A 5-second movie: frames every 500 ms, pointer samples every 300 ms.
kv::PlaybackSetup FiveSeconds()
{
    kv::PlaybackSetup s;
    s.documentStart = kDocStart;
    s.documentEnd = kDocStart + 5000;
    for (uint32_t t = 0; t <= 5000; t += 500)
        s.frameTimes.push_back(kDocStart + t);
    // The last sample falls at 4800, since 5100 would lie past the end; the frames do reach 5000.
    for (uint32_t t = 0; t <= 5000; t += 300)
        s.sampleTimes.push_back(kDocStart + t);
    return s;
}

struct PlayRun {
    std::vector<kv::PlayStep> steps;
    kv::PlayStep last;
    uint32_t realTime = 0; // ticks from the start to the end
    int wakes = 0;
};

// Drives the engine as the view does: a step, then a sleep until its next event.
PlayRun Play(const kv::PlaybackSetup& setup)
{
    kvtest::FakeClock clock(0xFFFFF000u); // the tick count wraps during the run
    kv::StopSignal never;
    const uint32_t t0 = clock.Now();
    kv::PlaybackEngine engine(setup, t0);
    PlayRun run;
    for (;;) {
        ++run.wakes;
        const kv::PlayStep step = engine.Step(clock.Now());
        // The ending step goes to last and not to steps, so steps holds just what was shown while
        // playing.
        if (step.end != PlayEnd::None) {
            run.last = step;
            break;
        }
        run.steps.push_back(step);
        clock.SleepUntil(engine.NextEventTick(), never);
        // Keeps an engine that never reports an end from hanging the test; last then keeps its
        // initial value.
        if (run.wakes > 100000)
            break;
    }
    // The clock starts 4096 ticks before the wrap, so a run of 5100 ticks crosses it. Unsigned
    // subtraction still gives 5100.
    run.realTime = clock.Now() - t0;
    return run;
}

TEST(PlaybackEngine, StopsOnTheNextFlagTheRangesEndOrTheMoviesEnd)
{
    struct Case {
        const char* what;
        std::function<void(kv::PlaybackSetup&)> setUp;
        PlayEnd end;
        uint32_t finalPosition;
        uint32_t realTime;
    };
    // The end of the movie or range is shown for one more step before it is reported: 5000 + 100 =
    // 5100 ticks, or 5100 / 2 = 2550 at speed 2. A stop flag ends playback at once, so 1000 to
    // 2500 takes 1500. The flag at 1250 lies between steps: it is noticed at 1300, but the final
    // position is the flag's own 1250.
    const Case cases[] = {
        { "the end of the movie", [](auto&) {}, PlayEnd::MovieEnd, 5000, 5100 },
        { "the next stop flag, not the one at the start",
            [](auto& s) {
                s.start = 1000;
                s.stopFlags = { kDocStart + 1000, kDocStart + 2500, kDocStart + 4000 };
            },
            PlayEnd::StopFlag, 2500, 1500 },
        { "a stop flag between two steps is reached at the step after it",
            [](auto& s) { s.stopFlags = { kDocStart + 1250 }; }, PlayEnd::StopFlag, 1250, 1300 },
        { "flags before the start are behind",
            [](auto& s) {
                s.start = 3000;
                s.stopFlags = { kDocStart + 500, kDocStart + 2900 };
            },
            PlayEnd::MovieEnd, 5000, 2100 },
        { "a range marked left to right",
            [](auto& s) {
                s.start = 1000;
                s.range = { { 1000, 3000 } };
            },
            PlayEnd::RangeEnd, 3000, 2100 },
        { "a range marked right to left",
            [](auto& s) {
                s.start = 1000;
                // The larger value is the end whichever way the range was marked: 1000 to 3000 is
                // 2000 ticks, plus 100 for the last step.
                s.range = { { 3000, 1000 } };
            },
            PlayEnd::RangeEnd, 3000, 2100 },
        { "speed 2 halves the real time", [](auto& s) { s.speed = 2.0; }, PlayEnd::MovieEnd, 5000, 2550 },
        { "speed 0.5 doubles it", [](auto& s) { s.speed = 0.5; }, PlayEnd::MovieEnd, 5000, 10200 },
        { "a speed that is no number plays at 1", [](auto& s) { s.speed = std::nan(""); }, PlayEnd::MovieEnd,
            5000, 5100 },
        { "a negative speed plays at 1", [](auto& s) { s.speed = -3; }, PlayEnd::MovieEnd, 5000, 5100 },
        { "fast forward doubles the speed", [](auto& s) { s.mode = PlayMode::FastForward; },
            PlayEnd::MovieEnd, 5000, 2550 },
        { "rewind runs back to the start at twice the speed",
            [](auto& s) {
                s.start = 3000;
                s.mode = PlayMode::Rewind;
                // Rewind passes this flag without stopping. 3000 ms at twice the speed take 1500
                // ticks, with no extra step at the beginning.
                s.stopFlags = { kDocStart + 2000 };
            },
            PlayEnd::Beginning, 0, 1500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::PlaybackSetup setup = FiveSeconds();
        c.setUp(setup);
        const PlayRun run = Play(setup);
        EXPECT_EQ(run.last.end, c.end);
        EXPECT_EQ(run.last.finalPosition, c.finalPosition);
        EXPECT_EQ(run.realTime, c.realTime);
        // One wake per 100-ms step of movie time: the driver never polls.
        EXPECT_LE(run.wakes, int(run.realTime * 2 / 100) + 2);
    }
}

// A driver that wakes late (a busy machine) may go past the end without
// showing its last step: the playback still ends on that step, not on the
// one shown before it.
TEST(PlaybackEngine, AWakeLatePastTheEndStillEndsOnTheLastStep)
{
    struct Case {
        const char* what;
        std::function<void(kv::PlaybackSetup&)> setUp;
        std::vector<uint32_t> wakes; // ticks after the start
        PlayEnd end;
        uint32_t finalPosition;
    };
    const Case cases[] = {
        { "the movie's end skipped", [](auto&) {}, { 0, 4950, 5150 }, PlayEnd::MovieEnd, 5000 },
        { "the movie's end shown", [](auto&) {}, { 0, 5000, 5100 }, PlayEnd::MovieEnd, 5000 },
        { "the whole movie in one late wake", [](auto&) {}, { 0, 9000 }, PlayEnd::MovieEnd, 5000 },
        { "the range's end skipped, off the step grid",
            [](auto& s) {
                s.start = 1000;
                // Steps from 1000 fall on 2800, 2900 and 3000, so the last one inside a range
                // ending at 2950 is 2900. The wake at 1850 is still at 2800 and the one at 2300 is
                // past the end, so 2900 is never shown but must still be the final position.
                s.range = { { 2950, 1000 } };
            },
            { 0, 1850, 2300 }, PlayEnd::RangeEnd, 2900 },
        { "a range that ends before the start",
            [](auto& s) {
                s.start = 3000;
                // No step lies inside this range, so the position stays at the start, 3000, and
                // does not jump back to 2000.
                s.range = { { 1000, 2000 } };
            },
            { 0, 100 }, PlayEnd::RangeEnd, 3000 },
        { "fast forward past the end", [](auto& s) { s.mode = PlayMode::FastForward; }, { 0, 2440, 2600 },
            PlayEnd::MovieEnd, 5000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kv::PlaybackSetup setup = FiveSeconds();
        c.setUp(setup);
        kv::PlaybackEngine engine(setup, 1000);
        kv::PlayStep step;
        // The early wakes only bring the engine into the state wanted; the checks look at the last
        // step alone.
        for (uint32_t tick : c.wakes)
            step = engine.Step(1000 + tick);
        EXPECT_EQ(step.end, c.end);
        EXPECT_EQ(step.finalPosition, c.finalPosition);
    }
}

TEST(PlaybackEngine, PositionsAdvanceIn100MsStepsAndReachFramesAndSamplesOnTime)
{
    kv::PlaybackSetup setup = FiveSeconds();
    setup.start = 400; // frame 0 and the sample at 300 are in force already
    setup.range = { { 400, 1500 } };
    const PlayRun run = Play(setup);
    std::vector<std::tuple<uint32_t, bool, bool>> got;
    for (const kv::PlayStep& s : run.steps)
        got.emplace_back(s.position, s.frameReached, s.sampleReached);
    // Frames fall on multiples of 500 and samples on multiples of 300, so 1500 reaches both. The
    // range's end appears here as a normal step, because the end is reported one step later.
    const std::vector<std::tuple<uint32_t, bool, bool>> want = {
        { 400, false, false },
        { 500, true, false },
        { 600, false, true },
        { 700, false, false },
        { 800, false, false },
        { 900, false, true },
        { 1000, true, false },
        { 1100, false, false },
        { 1200, false, true },
        { 1300, false, false },
        { 1400, false, false },
        { 1500, true, true },
    };
    EXPECT_EQ(got, want);
}

TEST(PlaybackEngine, ALateWakeTakesEveryFrameItMissedInOneStep)
{
    kv::PlaybackSetup setup = FiveSeconds();
    kv::PlaybackEngine engine(setup, 0);
    // The frame and the sample at 0 are in force from the start, so the first step asks for no
    // redraw.
    EXPECT_FALSE(engine.Step(0).redraw());
    // Tick 1730 is rounded down to the step at 1700. The frames at 500, 1000 and 1500 and the
    // samples from 300 to 1500 are all reported by this one step.
    const kv::PlayStep late = engine.Step(1730);
    EXPECT_EQ(late.position, 1700u);
    EXPECT_TRUE(late.frameReached);
    EXPECT_TRUE(late.sampleReached);
    // The next event stays on the grid of the start tick, 1800 and not 1830, so a late wake does
    // not delay the steps after it. Until then the position is still 1700 and nothing is redrawn.
    EXPECT_EQ(engine.NextEventTick(), 1800u);
    EXPECT_FALSE(engine.Step(1799).redraw());
}

} // namespace
