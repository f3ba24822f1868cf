// The choices of the capture pages as plain values: the capture mode and
// grabber buttons and the profile numbers they stand for, the sound format's
// buttons, and the checks Finish makes before a recording is armed.
#pragma once

#include "platform/geom.h"

#include <string>

namespace kv {

// Capture modes of a recording to arm.
enum CaptureModeValue : int {
    kCaptureNone = 0,
    kCaptureWindow = 2,
    kCaptureArea = 3,
    kCaptureFullScreen = 4
};

// The mode button a stored `capture_mode` checks (0 window, 1 area, 2 full
// screen); kCaptureNone (nothing checked) for any other value.
int CaptureModeOfStored(int storedMode);
// The `capture_mode` of a mode; -1 for kCaptureNone (nothing is stored).
int StoredOfCaptureMode(int mode);

// What Return does on the capture-mode page: it goes on as Next does when
// the page is complete; while the page waits only for the desktop's offer it
// goes on once the offer is in (if the mode chosen is still chosen and
// offered then); otherwise the page stays.
enum class ModePageReturn { GoOn, GoOnOnceOffered, Stay };
ModePageReturn ModePageReturnOf(bool complete, bool offerPending);

// The grabber buttons of the finish page.
enum GrabberButton : int {
    kGrabberNone = 0,
    kGrabberDirect = 1195, // "DirectX (Default)"
    kGrabberGdi = 1196,
    kGrabberHalf = 1197, // hidden
    kGrabberQuarter = 1198, // hidden
};
// 0, 1 and 2 check their own buttons; any other value the half-size one.
GrabberButton GrabberButtonOfType(int captureType);
// 1195 → 0, 1196 → 1, 1197 → 3; 1198 and none → 2.
int CaptureTypeOfButton(GrabberButton button);

// How the grabber choice shows. On X11: the two grabbers and the speed test
// that times them. On a Wayland desktop both read the one screen cast of its
// portal: the first button names that, the second is not offered, and there
// is nothing to time (the speed test times the X11 grabbers).
struct GrabberChoiceLook {
    const char* firstText; // the first button's text, untranslated
    bool secondShown;
    bool speedTest;
};
GrabberChoiceLook GrabberChoiceLookFor(bool wayland);

// The capture rate slider's range; the rate itself may lie outside it (a
// stored 25 stays 25 until the slider moves).
inline constexpr int kRateSliderMin = 1;
inline constexpr int kRateSliderMax = 10;

// What Finish refuses, as the text shown: "Please select a window" (window
// mode without an existing window), "Please select rectangle" (area mode
// with no width or height); empty when the selection will do.
std::string CaptureSelectionProblem(int mode, bool windowExists, const Rect& area);

// The instruction shown above the selection tool for a capture mode
// (untranslated; it breaks its own lines).
const char* CaptureInstruction(int mode);

// The microphone format of the sound dialog: sample size 8 or 16 bits, rate
// 8000, 11025, 22050 or 44100, source 1 microphone, 0 the computer's own
// output, 2 the current source left as it is.
struct SoundChoice {
    int bits = 16;
    int rate = 22050;
    int source = 1;
    bool operator==(const SoundChoice&) const = default;
};
// The buttons a stored format checks and what OK makes of them: 8 bits stay
// 8, anything else becomes 16; 8000, 11025 and 22050 stay, anything else
// becomes 44100; source 1 and 0 stay, anything else becomes 2.
SoundChoice NormalizedSoundChoice(const SoundChoice& stored);

// The three source boxes work as one of three that may also be all clear:
// checking one clears the others. Returns the source they then stand for.
struct SoundSourceBoxes {
    bool microphone = false;
    bool computer = false;
    bool defaultSource = false;
};
SoundSourceBoxes SourceBoxesOf(int source);
// After a click that left `clicked` checked or not.
void ClickSourceBox(SoundSourceBoxes& boxes, bool SoundSourceBoxes::*clicked);
int SourceOfBoxes(const SoundSourceBoxes& boxes);

} // namespace kv
