/*
 * Translates the capture wizard's choices between stored numbers and what its pages show, and
 * checks them. The mode, grabber and sound source conversions come in pairs, one for each
 * direction, and unknown stored values fall back to a defined choice. Nothing is kept between
 * calls; ClickSourceBox alone changes its argument.
 */
#include "dialogs/capture/capture_choices.h"

namespace kv {

int CaptureModeOfStored(int storedMode)
{
    switch (storedMode) {
    case 0:
        return kCaptureWindow;
    case 1:
        return kCaptureArea;
    case 2:
        return kCaptureFullScreen;
    default:
        return kCaptureNone;
    }
}

// A complete choice goes on at once, even when an offer is still pending.
ModePageReturn ModePageReturnOf(bool complete, bool offerPending)
{
    if (complete)
        return ModePageReturn::GoOn;
    return offerPending ? ModePageReturn::GoOnOnceOffered : ModePageReturn::Stay;
}

// A mode without a stored number gives -1, which CaptureModeOfStored turns back into kCaptureNone.
int StoredOfCaptureMode(int mode)
{
    switch (mode) {
    case kCaptureWindow:
        return 0;
    case kCaptureArea:
        return 1;
    case kCaptureFullScreen:
        return 2;
    default:
        return -1;
    }
}

// Types 0 to 3 survive the round trip through CaptureTypeOfButton. Any other type selects the half
// button and so comes back as 3.
GrabberButton GrabberButtonOfType(int captureType)
{
    switch (captureType) {
    case 0:
        return kGrabberDirect;
    case 1:
        return kGrabberGdi;
    case 2:
        return kGrabberQuarter;
    default:
        return kGrabberHalf;
    }
}

int CaptureTypeOfButton(GrabberButton button)
{
    switch (button) {
    case kGrabberDirect:
        return 0;
    case kGrabberGdi:
        return 1;
    case kGrabberHalf:
        return 3;
    default:
        return 2;
    }
}

GrabberChoiceLook GrabberChoiceLookFor(bool wayland)
{
    if (wayland)
        return { "The desktop's screen cast", false, false };
    return { "DirectX (Default)", true, true };
}

// An empty result means the selection can be used. The window is looked at only in window mode and
// the rectangle only in area mode. Edges in reverse order count as no rectangle: left 50 and right
// 10 give a width of -40.
std::string CaptureSelectionProblem(int mode, bool windowExists, const Rect& area)
{
    if (mode == kCaptureWindow && !windowExists)
        return "Please select a window";
    if (mode == kCaptureArea && (area.right - area.left <= 0 || area.bottom - area.top <= 0))
        return "Please select rectangle";
    return {};
}

const char* CaptureInstruction(int mode)
{
    switch (mode) {
    case kCaptureWindow:
        return "Drag the selection tool at the right onto the window you wish to \nrecord. When you click "
               "Finish, Kelvaro's window will minimize\nand you will be able to begin recording.";
    case kCaptureArea:
        return "Click the selection tool at the right, then drag a rectangle over the \narea you wish to "
               "record. When you click Finish, Kelvaro's\nwindow will minimize and you will be able to begin "
               "recording.";
    case kCaptureFullScreen:
        return "When you click Finish, Kelvaro's window will minimize and you\nwill be able to begin "
               "recording.";
    default:
        return "Choose error,please click 'Back' button.";
    }
}

// Each field is checked on its own, so one bad value does not discard the others: 8 bits, rate
// 48000 and source 5 become 8 bits, 44100 and source 2.
SoundChoice NormalizedSoundChoice(const SoundChoice& stored)
{
    SoundChoice choice;
    choice.bits = stored.bits == 8 ? 8 : 16;
    choice.rate = stored.rate == 8000 || stored.rate == 11025 || stored.rate == 22050 ? stored.rate : 44100;
    choice.source = stored.source == 1 || stored.source == 0 ? stored.source : 2;
    return choice;
}

SoundSourceBoxes SourceBoxesOf(int source)
{
    SoundSourceBoxes boxes;
    if (source == 1)
        boxes.microphone = true;
    else if (source == 0)
        boxes.computer = true;
    else
        boxes.defaultSource = true;
    return boxes;
}

// Makes the boxes act like radio buttons. A box that is now clear changes nothing, which can leave
// no box checked; SourceOfBoxes reads that as the default source.
void ClickSourceBox(SoundSourceBoxes& boxes, bool SoundSourceBoxes::*clicked)
{
    if (!(boxes.*clicked))
        return;
    const bool keep = true;
    // Clearing has to come before setting, or the clicked box would be wiped along with the
    // others.
    boxes = {};
    boxes.*clicked = keep;
}

int SourceOfBoxes(const SoundSourceBoxes& boxes)
{
    // Should several boxes be checked, the microphone wins over the computer, and both over the
    // default.
    if (boxes.microphone)
        return 1;
    if (boxes.computer)
        return 0;
    return 2;
}

} // namespace kv
