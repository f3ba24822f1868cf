/*
 * Checks the choice between the two screen grabbers in two halves: ChooseGrabber decides from
 * given times, and MeasureGrabbers produces such times from the grabbers it is able to open. The
 * second test passes measured speeds on to the choice, so both halves are also seen working
 * together.
 */
#include "dialogs/capture/grabber_speed.h"
#include "platform/memory_grabber.h"
#include "support/fake_app_services.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(GrabberSpeedTest, TheFasterGrabberWinsAndASlowDirectGrabWarns)
{
    const struct {
        // In order: whether the direct grabber opened, its total and longest times, whether GDI
        // opened, and its total.
        GrabberSpeeds speeds;
        GrabberButton button;
        bool warning;
    } table[] = {
        { { false, 0, 0, true, 10 }, kGrabberGdi, false }, // DirectX does not open
        { { true, 1000, 150, false, 0 }, kGrabberDirect, false }, // GDI does not open
        { { true, 1000, 151, true, 2000 }, kGrabberDirect, true }, // 151 > 1000 × 3 / 20
        { { true, 1000, 100, true, 999 }, kGrabberGdi, false },
        { { true, 1000, 100, true, 1000 }, kGrabberDirect, false }, // a tie keeps DirectX
        { { true, 1000, 200, true, 10 }, kGrabberGdi, true },
    };
    for (const auto& row : table) {
        const GrabberChoice choice = ChooseGrabber(row.speeds);
        EXPECT_EQ(choice.button, row.button) << row.speeds.directTotal << " " << row.speeds.gdiTotal;
        EXPECT_EQ(choice.freezeWarning, row.warning) << row.speeds.directLongest;
    }
}

TEST(GrabberSpeedTest, MeasuresTheGrabbersThatOpenAndSavesNothing)
{
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped { services };
    CaptureServices capture;
    int opened = 0;
    capture.openDxGrabber = [&] {
        ++opened;
        return GrabberOpenResult {
            std::make_unique<MemoryGrabber>(ScreenFormat { .size = { 320, 200 }, .palette = {} }), {}
        };
    };
    capture.openGdiGrabber = [&] {
        ++opened;
        return GrabberOpenResult { nullptr, "refused" };
    };
    capture.openCursorSource = nullptr;
    const GrabberSpeeds speeds = MeasureGrabbers(capture);
    EXPECT_TRUE(speeds.directOpened);
    EXPECT_FALSE(speeds.gdiOpened);
    // The times come from a real run, so only their relation can be checked, not their values.
    EXPECT_LE(speeds.directLongest, speeds.directTotal);
    // The GDI opener is called even though it refuses, and its refusal must not bring up a message
    // box.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(ChooseGrabber(speeds).button, kGrabberDirect);
    EXPECT_TRUE(services.boxTexts().empty());
}

} // namespace
} // namespace kv
