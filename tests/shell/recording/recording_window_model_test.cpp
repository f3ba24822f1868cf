// The recording window's logic without widgets: the phase it shows for the
// recording's state, the time recorded with pauses left out, its buttons,
// and where it goes beside the recorded area.
#include "shell/recording/recording_control.h"
#include "shell/recording/recording_window_model.h"
#include "shell/recording/recording_window_place.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The rows are independent calls, not steps of one recording. The state alone does not settle the
// phase: kRecording gives Starting, Recording or Hidden, depending on the three flags.
TEST(RecordingWindowModel, PhaseFollowsTheRecordingControlsState)
{
    using P = RecordingPhase;
    const struct {
        int state;
        bool armed, running, starting;
        P phase;
    } cases[] = {
        { kRecordIdle, false, false, false, P::Hidden },
        { kRecordArmed, true, false, false, P::Armed },
        { kRecordIdle, false, false, false, P::Hidden }, // given up before the start
        { kRecording, true, true, true, P::Starting }, // the desktop asks what to share
        { kRecording, true, true, false, P::Recording },
        { kRecordPaused, true, true, false, P::Paused },
        { kRecording, false, false, false, P::Hidden }, // stopped, being saved
        { kRecordOpened, false, false, false, P::Hidden },
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordingPhaseOf(c.state, c.armed, c.running, c.starting), c.phase)
            << c.state << c.armed << c.running << c.starting;
}

TEST(RecordingWindowModel, TimeLeavesThePausesOutAndButtonsFollowThePhase)
{
    // One model goes through the whole timeline, so each expectation depends on the Observe calls
    // before it, and moving one changes the later sums.
    RecordingWindowModel model;
    EXPECT_FALSE(model.canStop());
    // Ticks near the wrap-around of the 32-bit clock.
    const uint32_t t0 = 0xFFFFF000u;
    // Observe returns true when the phase changes and false when the same phase comes again, as
    // 500 ms later here.
    EXPECT_TRUE(model.Observe(RecordingPhase::Armed, t0));
    EXPECT_FALSE(model.Observe(RecordingPhase::Armed, t0 + 500));
    // Asking for a time ahead of the next Observe, which comes at t0 + 600, must leave the model
    // unchanged: elapsedMs works from the time it is given.
    EXPECT_EQ(model.elapsedMs(t0 + 9000), 0u);
    EXPECT_TRUE(model.canStart());
    EXPECT_FALSE(model.canPause());
    EXPECT_TRUE(model.canStop()) << "an armed recording can be given up";
    EXPECT_STREQ(model.stateText(), "Ready to record");

    // The clock waits for the first picture; Stop gives the recording up.
    model.Observe(RecordingPhase::Starting, t0 + 600);
    EXPECT_EQ(model.elapsedMs(t0 + 900), 0u);
    EXPECT_FALSE(model.canStart());
    EXPECT_FALSE(model.canPause());
    EXPECT_TRUE(model.canStop());
    model.Observe(RecordingPhase::Recording, t0 + 1000);
    EXPECT_EQ(model.elapsedMs(t0 + 4000), 3000u);
    EXPECT_FALSE(model.canStart());
    EXPECT_STREQ(model.pauseText(), "Pause");
    // t0 lies 4096 ms before the wrap, so this tick is 904 while the run began at t0 + 1000, a far
    // larger number. Only unsigned 32-bit subtraction gives the 4000 ms between them.
    model.Observe(RecordingPhase::Paused, t0 + 5000); // 4 s recorded
    EXPECT_EQ(model.elapsedMs(t0 + 60000), 4000u) << "the clock runs on while paused";
    EXPECT_STREQ(model.pauseText(), "Resume");
    EXPECT_TRUE(model.canPause());
    model.Observe(RecordingPhase::Recording, t0 + 65000); // 60 s paused
    // The 4000 ms kept at the pause plus 1000 ms since resuming at t0 + 65000.
    EXPECT_EQ(model.elapsedMs(t0 + 66000), 5000u);
    model.Observe(RecordingPhase::Paused, t0 + 67000);
    model.Observe(RecordingPhase::Recording, t0 + 70000);
    // Three runs add up: 4000 + 2000 + 1000 ms. A second pause must add to the kept time, not
    // replace it.
    EXPECT_EQ(model.elapsedMs(t0 + 71000), 7000u);

    // Saving hides it; the next recording counts from its own start.
    model.Observe(RecordingPhase::Hidden, t0 + 72000);
    EXPECT_FALSE(model.canStop());
    model.Observe(RecordingPhase::Armed, t0 + 80000);
    model.Observe(RecordingPhase::Recording, t0 + 81000);
    EXPECT_EQ(model.elapsedMs(t0 + 82000), 1000u);
}

// Milliseconds are cut off, not rounded: 999 is still 0:00, and 3599999, one short of an hour, is
// 59:59. Minutes get a leading zero only after an hour: 61500 is 1:01, but 36061000 is 10:01:01.
TEST(RecordingWindowModel, ElapsedTextShowsHoursOnlyWhenThereAreAny)
{
    const std::pair<uint32_t, const char*> cases[] = { { 0, "0:00" }, { 999, "0:00" }, { 61500, "1:01" },
        { 3599999, "59:59" }, { 3600000, "1:00:00" }, { 36061000, "10:01:01" } };
    for (auto [ms, text] : cases)
        EXPECT_EQ(elapsedText(ms), text) << ms;
}

TEST(RecordingWindowPlace, GoesOutsideTheAreaWhereAScreenHasRoom)
{
    // Braced rects are left, top, right, bottom, while Rect::fromSize takes left, top, width,
    // height. The expected places keep 8 pixels from the area and the screen's edges: below an
    // area ending at 520 is 528, and a window too wide at 1100 moves left to 1280 - 300 - 8 = 972.
    const Rect screen { 0, 0, 1280, 800 };
    const Rect second { 1280, 0, 2560, 1024 };
    // The heights decide the strip's row: under an area ending at 750, the full window would reach
    // 858 on a screen of 800, the strip only 788.
    const Size full { 300, 100 }, compact { 160, 30 };
    const struct {
        const char* what;
        std::vector<Rect> screens;
        Rect area;
        Rect rect;
        bool compact, inside;
    } cases[] = {
        { "below the area", { screen }, { 300, 200, 860, 520 }, Rect::fromSize(300, 528, 300, 100), false,
            false },
        { "below, kept on the screen", { screen }, { 1100, 100, 1270, 400 },
            Rect::fromSize(972, 408, 300, 100), false, false },
        { "above when the area reaches the bottom", { screen }, { 100, 300, 700, 800 },
            Rect::fromSize(100, 192, 300, 100), false, false },
        { "right of a tall area", { screen }, { 0, 0, 900, 800 }, Rect::fromSize(908, 8, 300, 100), false,
            false },
        { "left of a tall area", { screen }, { 380, 0, 1280, 800 }, Rect::fromSize(72, 8, 300, 100), false,
            false },
        { "the strip where only it fits", { screen }, { 0, 0, 1280, 750 }, Rect::fromSize(8, 758, 160, 30),
            true, false },
        { "another screen's corner", { screen, second }, screen, Rect::fromSize(2252, 916, 300, 100), false,
            false },
        { "below an area on the second screen", { screen, second }, { 1380, 100, 1880, 500 },
            Rect::fromSize(1380, 508, 300, 100), false, false },
        { "the strip in the corner over a full screen", { screen }, screen,
            Rect::fromSize(1112, 762, 160, 30), true, true },
    };
    for (const auto& c : cases) {
        // Below wins over above and above over the right side where both have room, as the first
        // and third rows show.
        const RecordingWindowPlace place = PlaceRecordingWindow(c.screens, c.area, full, compact);
        EXPECT_EQ(place.rect, c.rect) << c.what;
        EXPECT_EQ(place.compact, c.compact) << c.what;
        EXPECT_EQ(place.insideArea, c.inside) << c.what;
        // Only the area that fills the sole screen leaves no place outside it, so that row alone
        // may overlap what is recorded.
        if (!c.inside) {
            EXPECT_FALSE(place.rect.intersects(c.area)) << c.what;
        }
    }
}

} // namespace
} // namespace kv
