/*
 * Checks how stored capture settings turn into choices and back, what the grabber choice looks
 * like on Wayland, which selections are refused and how sound settings are corrected. The tests
 * call free functions on plain values, share no state and can run in any order. Numbers with no
 * matching choice are mixed with valid ones, since each conversion must still give a defined
 * result.
 */
#include "dialogs/capture/capture_choices.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CaptureChoices, StoredCaptureModeMapsToModesAndBack)
{
    const std::pair<int, int> table[] = { { 0, kCaptureWindow }, { 1, kCaptureArea },
        { 2, kCaptureFullScreen }, { 3, kCaptureNone }, { 7, kCaptureNone }, { -1, kCaptureNone } };
    for (auto [stored, mode] : table) {
        EXPECT_EQ(CaptureModeOfStored(stored), mode) << stored;
        // 3, 7 and -1 all become kCaptureNone, so that mode cannot lead back to the number it came
        // from. It is checked on its own after the loop and gives -1.
        if (mode != kCaptureNone) {
            EXPECT_EQ(StoredOfCaptureMode(mode), stored);
        }
    }
    EXPECT_EQ(StoredOfCaptureMode(kCaptureNone), -1);
}

TEST(CaptureChoices, GrabberButtonsReadAndWriteCaptureType)
{
    // stored value, button it checks, value Finish writes back
    const struct {
        int stored;
        GrabberButton button;
        int written;
    } table[] = {
        { 0, kGrabberDirect, 0 },
        { 1, kGrabberGdi, 1 },
        { 2, kGrabberQuarter, 2 },
        { 3, kGrabberHalf, 3 },
        { 9, kGrabberHalf, 3 },
        { -1, kGrabberHalf, 3 },
    };
    for (const auto& row : table) {
        EXPECT_EQ(GrabberButtonOfType(row.stored), row.button) << row.stored;
        // Reading and writing back also normalises: a stored 9 checks kGrabberHalf and is then
        // written as 3.
        EXPECT_EQ(CaptureTypeOfButton(GrabberButtonOfType(row.stored)), row.written) << row.stored;
    }
    // With no button checked the value is 2, that of kGrabberQuarter, not the 3 that an unknown
    // stored number ends up as.
    EXPECT_EQ(CaptureTypeOfButton(kGrabberNone), 2);
}

// On Wayland both grabbers read the one screen cast: the choice names that,
// and the speed test, which times X11 grabbers, is not offered (it would
// pick "Plain X11" for nothing).
TEST(CaptureChoices, WaylandShowsTheScreenCastAndNoSpeedTest)
{
    const GrabberChoiceLook x11 = GrabberChoiceLookFor(false);
    EXPECT_STREQ(x11.firstText, "DirectX (Default)");
    EXPECT_TRUE(x11.secondShown);
    EXPECT_TRUE(x11.speedTest);
    const GrabberChoiceLook wayland = GrabberChoiceLookFor(true);
    EXPECT_STREQ(wayland.firstText, "The desktop's screen cast");
    EXPECT_FALSE(wayland.secondShown);
    EXPECT_FALSE(wayland.speedTest);
}

TEST(CaptureChoices, FinishRefusesAMissingWindowOrAnEmptyArea)
{
    EXPECT_EQ(CaptureSelectionProblem(kCaptureWindow, false, {}), "Please select a window");
    EXPECT_EQ(CaptureSelectionProblem(kCaptureWindow, true, {}), "");
    // This area has no width (100 to 100). The next one has its bottom at 90, above its top at
    // 100, and counts as empty too.
    EXPECT_EQ(
        CaptureSelectionProblem(kCaptureArea, false, { 100, 100, 100, 400 }), "Please select rectangle");
    EXPECT_EQ(CaptureSelectionProblem(kCaptureArea, false, { 100, 100, 500, 90 }), "Please select rectangle");
    EXPECT_EQ(CaptureSelectionProblem(kCaptureArea, false, { 100, 100, 500, 400 }), "");
    EXPECT_EQ(CaptureSelectionProblem(kCaptureFullScreen, false, {}), "");
}

TEST(CaptureChoices, SoundFormatButtonsAndSourceBoxes)
{
    EXPECT_EQ(NormalizedSoundChoice({ 8, 8000, 1 }), (SoundChoice { 8, 8000, 1 }));
    // Each field is corrected by itself: 12 bits become 16 and 16000 becomes 44100 while source 0
    // stays. In the next line only the source changes, from 5 to 2.
    EXPECT_EQ(NormalizedSoundChoice({ 12, 16000, 0 }), (SoundChoice { 16, 44100, 0 }));
    EXPECT_EQ(NormalizedSoundChoice({ 16, 22050, 5 }), (SoundChoice { 16, 22050, 2 }));

    SoundSourceBoxes boxes = SourceBoxesOf(1);
    EXPECT_TRUE(boxes.microphone);
    // The box must already hold its new state when ClickSourceBox runs, which then clears the
    // microphone box because the clicked one is checked.
    boxes.computer = true; // the click checked it
    ClickSourceBox(boxes, &SoundSourceBoxes::computer);
    EXPECT_FALSE(boxes.microphone);
    EXPECT_EQ(SourceOfBoxes(boxes), 0);
    boxes.computer = false; // unchecked by its click: all clear
    ClickSourceBox(boxes, &SoundSourceBoxes::computer);
    EXPECT_EQ(SourceOfBoxes(boxes), 2);
    EXPECT_TRUE(SourceBoxesOf(7).defaultSource);
}

} // namespace
} // namespace kv
