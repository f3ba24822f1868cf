/*
 * Turns the portal's offer and the capture mode into texts for the user. ScreenCastProblem returns
 * the first obstacle or an empty string; ScreenCastNote builds its note without checking for one.
 */
#include "dialogs/capture/screen_cast_notes.h"

#include "dialogs/capture/capture_choices.h"

namespace kv {

std::string ScreenCastProblem(int mode, const PortalScreenCast::Offer& offer)
{
    // Comes first, as it holds for every mode; the two checks after it concern window mode only,
    // so area and full screen pass with any available offer.
    if (!offer.available)
        return "This Wayland desktop offers no screen recording to programs (" + offer.error
            + "), so Kelvaro cannot record here.\nInstall the desktop's portal (xdg-desktop-portal with the "
              "backend of your desktop), or log in to an X11 session.";
    if (mode == kCaptureWindow && !(offer.sourceTypes & PortalScreenCast::kWindow))
        return "This Wayland desktop can record whole screens only, not single windows.\nPlease choose "
               "\"Capture an area of the screen\" or \"Capture full screen\".";
    // Single windows may be supported and still none be listed, which needs its own message.
    if (mode == kCaptureWindow && !offer.listsWindows)
        return "This Wayland desktop offered no windows to record: its window list is not running.\nPlease "
               "choose \"Capture an area of the screen\" or \"Capture full screen\".";
    return {};
}

std::string ScreenCastNote(int mode, const PortalScreenCast::Offer& offer)
{
    std::string note = mode == kCaptureWindow
        ? "On this Wayland desktop the desktop itself asks which window to record\nwhen the recording "
          "starts; the choice is kept for the next window recording."
        : "On this Wayland desktop the desktop itself may ask which screen to record\nwhen the recording "
          "starts; the choice is kept for the next recording.";
    // Only the metadata cursor mode avoids this line; any other mode chosen from the offer adds
    // it.
    if (PortalScreenCast::cursorModeFor(offer.cursorModes) != PortalScreenCast::kMetadata)
        note += "\nThe pointer is recorded in the picture: the project gets no pointer track.";
    note += "\nWayland shows no program the clicks and keystrokes of others: the\nrecording holds the screen "
            "and the pointer, without clicks or keys.";
    return note;
}

} // namespace kv
