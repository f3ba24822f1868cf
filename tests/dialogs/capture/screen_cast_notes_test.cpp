/*
 * Checks the texts shown around a desktop-portal recording: the refusal when an offer cannot serve
 * the chosen capture mode, and the note on what a permitted recording will hold. Each test builds
 * an offer by hand, so no portal is asked. Texts are matched by fragments, which leaves the rest
 * of the wording free to change.
 */
#include "dialogs/capture/screen_cast_notes.h"

#include "dialogs/capture/capture_choices.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

PortalScreenCast::Offer offer(bool available, uint32_t sources, uint32_t cursors)
{
    PortalScreenCast::Offer o;
    o.available = available;
    o.sourceTypes = sources;
    o.cursorModes = cursors;
    o.error = available ? "" : "the desktop portal offers no screen casting";
    return o;
}

TEST(ScreenCastNotes, RefuseWhatTheDesktopCannotRecord)
{
    // Only window capture needs the window source type: with monitor alone it is refused, while
    // area and full-screen capture pass.
    const uint32_t monitor = PortalScreenCast::kMonitor, both = monitor | PortalScreenCast::kWindow;
    struct Case {
        int mode;
        PortalScreenCast::Offer offer;
        const char* problem; // a part of the message; null: none
    } cases[] = {
        { kCaptureFullScreen, offer(false, 0, 0), "offers no screen casting" },
        { kCaptureWindow, offer(false, 0, 0), "cannot record here" },
        { kCaptureWindow, offer(true, monitor, 2), "whole screens only" },
        { kCaptureWindow, offer(true, both, 2), nullptr },
        { kCaptureArea, offer(true, monitor, 2), nullptr },
        { kCaptureFullScreen, offer(true, monitor, 7), nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " sources " << c.offer.sourceTypes);
        const std::string problem = ScreenCastProblem(c.mode, c.offer);
        if (c.problem)
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        else
            EXPECT_EQ(problem, "");
    }
}

TEST(ScreenCastNotes, SayWhoPicksAndWhatTheRecordingHolds)
{
    const uint32_t both = PortalScreenCast::kMonitor | PortalScreenCast::kWindow;
    // Cursor modes are bits: 2 | 4 includes metadata (4), so the note must not deny a pointer
    // track, while 1 | 2 below lacks it and must.
    const std::string window = ScreenCastNote(kCaptureWindow, offer(true, both, 2 | 4));
    EXPECT_NE(window.find("asks which window"), std::string::npos);
    EXPECT_EQ(window.find("no pointer track"), std::string::npos) << "metadata gives a pointer track";
    EXPECT_NE(window.find("without clicks or keys"), std::string::npos);
    const std::string screen = ScreenCastNote(kCaptureFullScreen, offer(true, both, 1 | 2));
    EXPECT_NE(screen.find("which screen"), std::string::npos);
    EXPECT_NE(screen.find("no pointer track"), std::string::npos);
}

} // namespace
} // namespace kv
