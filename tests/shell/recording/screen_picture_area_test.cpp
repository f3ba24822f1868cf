#include "shell/recording/screen_picture_area.h"

#include "support/rect_printing.h"

#include <gtest/gtest.h>

#include <ostream>
#include <span>

namespace {

using kv::Rect;
using kv::Size;

// Two 1920 × 1080 monitors side by side, as the desktop lays them out.
constexpr Rect kTwoMonitors { 0, 0, 3840, 1080 };

// An area drawn over the cast monitor's picture is recorded where it lies
// in that picture: each axis at its own scale, from the monitor's place on
// the desktop, within the picture.
TEST(ScreenPictureArea, AnAreaIsRecordedWhereItLiesInTheMonitorsPicture)
{
    const struct {
        const char* what;
        Rect monitor; // logical
        Size pixels;
        Rect area; // drawn, logical
        Rect recorded;
    } cases[] = {
        { "one monitor, unscaled", { 0, 0, 1280, 720 }, { 1280, 720 }, { 90, 95, 700, 400 },
            { 90, 95, 700, 400 } },
        { "scaled twice", { 0, 0, 1280, 720 }, { 2560, 1440 }, { 90, 95, 700, 400 },
            { 180, 190, 1400, 800 } },
        { "scaled 1.5 times: covered", { 0, 0, 1280, 720 }, { 1920, 1080 }, { 1, 1, 3, 3 }, { 1, 1, 5, 5 } },
        { "the left of two monitors", { 0, 0, 1920, 1080 }, { 1920, 1080 }, { 100, 100, 600, 400 },
            { 100, 100, 600, 400 } },
        { "the right of two monitors", { 1920, 0, 3840, 1080 }, { 1920, 1080 }, { 2020, 100, 2520, 400 },
            { 100, 100, 600, 400 } },
        { "the right one, scaled twice", { 1920, 0, 3840, 1080 }, { 3840, 2160 }, { 2020, 100, 2520, 400 },
            { 200, 200, 1200, 800 } },
        { "a monitor below another", { 0, 1080, 1920, 2160 }, { 1920, 1080 }, { 10, 1180, 50, 1200 },
            { 10, 100, 50, 120 } },
        { "each axis at its own scale", { 0, 0, 1000, 500 }, { 2000, 750 }, { 100, 100, 200, 200 },
            { 200, 150, 400, 300 } },
        { "across the monitor's edge: the monitor's part", { 1920, 0, 3840, 1080 }, { 1920, 1080 },
            { 1800, 1000, 2000, 1200 }, { 0, 1000, 80, 1080 } },
        { "off the monitor: nothing", { 1920, 0, 3840, 1080 }, { 1920, 1080 }, { 100, 100, 600, 400 }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv::AreaInScreenPicture(c.area, { c.monitor, c.pixels }), c.recorded);
    }
}

// The portal says where the monitor lies: the screen of the desktop there.
// Where it does not, or says it in the monitor's own pixels (which match no
// screen of a scaled desktop), the picture covers the whole desktop.
TEST(ScreenPictureArea, TheMonitorIsTheScreenThePortalNamesElseTheWholeDesktop)
{
    const Rect twoScreens[] = { { 0, 0, 1920, 1080 }, { 1920, 0, 3840, 1080 } };
    const Rect scaledScreen[] = { { 0, 0, 1280, 720 } };
    const struct {
        const char* what;
        kv::Point position;
        Size size;
        Size pixels;
        std::span<const Rect> screens;
        Rect monitor;
    } cases[] = {
        { "the right one of two", { 1920, 0 }, { 1920, 1080 }, { 3840, 2160 }, twoScreens,
            { 1920, 0, 3840, 1080 } },
        { "the left one of two", { 0, 0 }, { 1920, 1080 }, { 1920, 1080 }, twoScreens, { 0, 0, 1920, 1080 } },
        { "no size said", { 0, 0 }, { 0, 0 }, { 3840, 1080 }, twoScreens, kTwoMonitors },
        { "the size in the monitor's pixels", { 0, 0 }, { 2560, 1440 }, { 2560, 1440 }, scaledScreen,
            { 0, 0, 1280, 720 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rect desktop;
        for (const Rect& screen : c.screens)
            desktop = desktop.united(screen);
        const kv::ScreenPicturePlace place
            = kv::ScreenPicturePlaceOf(c.position, c.size, c.pixels, desktop, c.screens);
        EXPECT_EQ(place.monitor, c.monitor);
        EXPECT_EQ(place.pixels, c.pixels);
    }
    // The area then lies in the picture at the desktop's scale.
    const kv::ScreenPicturePlace scaled
        = kv::ScreenPicturePlaceOf({ 0, 0 }, { 2560, 1440 }, { 2560, 1440 }, scaledScreen[0], scaledScreen);
    EXPECT_EQ(kv::AreaInScreenPicture({ 90, 95, 700, 400 }, scaled), Rect(180, 190, 1400, 800));
}

// The area tool's picture of the whole desktop holds the monitor's picture,
// unstretched, where the monitor lies.
TEST(ScreenPictureArea, TheDesktopsPictureHoldsTheMonitorsWhereItLies)
{
    const struct {
        const char* what;
        Rect monitor;
        Size pixels;
        Rect desktop;
        Size size;
        Rect at;
    } cases[] = {
        { "one monitor", { 0, 0, 1280, 720 }, { 1280, 720 }, { 0, 0, 1280, 720 }, { 1280, 720 },
            { 0, 0, 1280, 720 } },
        { "the right of two", { 1920, 0, 3840, 1080 }, { 1920, 1080 }, kTwoMonitors, { 3840, 1080 },
            { 1920, 0, 3840, 1080 } },
        { "the right of two, scaled twice", { 1920, 0, 3840, 1080 }, { 3840, 2160 }, kTwoMonitors,
            { 7680, 2160 }, { 3840, 0, 7680, 2160 } },
        { "a desktop that starts left of 0", { 0, 0, 1280, 720 }, { 1280, 720 }, { -1280, 0, 1280, 720 },
            { 2560, 720 }, { 1280, 0, 2560, 720 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const kv::DesktopPictureLayout layout = kv::LayOutDesktopPicture({ c.monitor, c.pixels }, c.desktop);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(layout.monitor, c.at);
    }
}

} // namespace
