// sway's outputs' own pictures, and the monitor that its portal shares
// found by them, on a private headless sway (support/wayland/wayland_desktop.h)
// with two monitors of the same size side by side: the portal asks its
// chooser, which picks the second, while its configuration names the first.
#include "platform/wayland/sway_outputs_pictures.h"

#include "platform/wayland/screen_cast_source.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/wayland/pattern_client.h"
#include "support/wayland/pattern_steps.h"
#include "support/wayland/wayland_desktop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using Desktop = kvtest::WaylandDesktop;

// Only guards against a hang: a busy machine may keep the desktop long.
constexpr std::chrono::milliseconds kDesktopLimit = std::chrono::minutes(2);

int stepDifferences(const QImage& picture, int step)
{
    return kvtest::patternPictureDifferences(picture, step, Desktop::kWidth, Desktop::kHeight);
}

TEST(SwayOutputsOnWayland, EachMonitorsPictureIsTakenAndTheChosenOneFoundByIt)
{
    static int argc = 1;
    static char name[] = "kv_platform_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    std::string why;
    kvtest::TempDir dir;
    const auto desktop = kvtest::WaylandDesktop::start(
        dir.path(), KV_SHM_CAST_PRELOAD, &why, "1280x720", false, 1, "HEADLESS-1", "HEADLESS-2");
    ASSERT_TRUE(desktop) << "the Wayland test desktop did not start: " << why;
    desktop->swaymsg({ "create_output" });
    desktop->swaymsg(
        { "output", "HEADLESS-2", "mode", "1280x720", "position", std::to_string(Desktop::kWidth), "0" });
    // A program filling each monitor: the first shows one step, the
    // second another.
    std::filesystem::create_directories(dir / "left");
    std::filesystem::create_directories(dir / "right");
    desktop->swaymsg({ "focus", "output", "HEADLESS-1" });
    auto left
        = kvtest::PatternClient::start(*desktop, KV_PATTERN_WINDOW_PROGRAM, dir / "left", &why, false, true);
    ASSERT_TRUE(left) << why << desktop->logs();
    ASSERT_TRUE(left->show(3));
    desktop->swaymsg({ "focus", "output", "HEADLESS-2" });
    auto right
        = kvtest::PatternClient::start(*desktop, KV_PATTERN_WINDOW_PROGRAM, dir / "right", &why, false, true);
    ASSERT_TRUE(right) << why << desktop->logs();

    // Each monitor's own picture, upright and in its colours; a monitor
    // that is not there is named as missing. (The desktop may show a
    // program's picture a moment after the program drew it.)
    const std::string display
        = (std::filesystem::path(desktop->clientEnvironment().at("XDG_RUNTIME_DIR")) / "wayland-1").string();
    std::map<std::string, QImage> pictures;
    const auto shown = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
        why.clear();
        pictures = kv::SwayOutputPictures(
            { "HEADLESS-2", "HEADLESS-1", "HEADLESS-9" }, display, kDesktopLimit, &why);
    } while (
        (stepDifferences(pictures["HEADLESS-1"], 3) != 0 || stepDifferences(pictures["HEADLESS-2"], 0) != 0)
        && std::chrono::steady_clock::now() < shown);
    EXPECT_EQ(stepDifferences(pictures["HEADLESS-1"], 3), 0) << why;
    EXPECT_EQ(stepDifferences(pictures["HEADLESS-2"], 0), 0) << why;
    EXPECT_EQ(pictures.size(), 2u) << why;
    EXPECT_NE(why.find("HEADLESS-9: no such output"), std::string::npos) << why;

    // The picture the portal shares is the second monitor's, which lies on
    // the right: its place is that monitor's, though the portal says the
    // desktop's corner and its configuration names the first.
    const kvtest::ScopedEnv swaySocket("SWAYSOCK", desktop->clientEnvironment().at("SWAYSOCK"));
    const kvtest::ScopedEnv waylandDisplay("WAYLAND_DISPLAY", display);
    const kvtest::ScopedEnv config("XDG_CONFIG_HOME", desktop->clientEnvironment().at("XDG_CONFIG_HOME"));
    kv::ScreenCastSource source(desktop->busAddress());
    source.firstFrameTimeout = kDesktopLimit;
    const QImage picture = source.snapshot({});
    ASSERT_FALSE(picture.isNull()) << source.lastError() << desktop->logs();
    EXPECT_EQ(stepDifferences(picture, 0), 0);
    std::optional<kv::PortalScreenCast::Stream> stream = source.snapshotStream();
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->position, (kv::Point { Desktop::kWidth, 0 }));
    EXPECT_EQ(stream->size, (kv::Size { Desktop::kWidth, Desktop::kHeight }));

    // Both monitors alike: the picture is placed nowhere, and the user
    // learns why, with neither monitor named (they did not choose by
    // name). The session stays for another try.
    ASSERT_TRUE(left->show(0));
    EXPECT_TRUE(source.snapshot({}).isNull());
    const std::string undecided = source.lastError();
    EXPECT_NE(undecided.find("same picture"), std::string::npos) << undecided;
    EXPECT_EQ(undecided.find("HEADLESS"), std::string::npos) << undecided;
    EXPECT_EQ(source.snapshotStream()->position, (kv::Point { Desktop::kWidth, 0 }))
        << "the last place found stays";

    // Once they differ again, the next try places it, in the same session.
    ASSERT_TRUE(left->show(3));
    const QImage again = source.snapshot({});
    ASSERT_FALSE(again.isNull()) << source.lastError();
    EXPECT_EQ(stepDifferences(again, 0), 0);
    EXPECT_EQ(source.snapshotStream()->position, (kv::Point { Desktop::kWidth, 0 }));
    EXPECT_EQ(source.sessionsStarted(), 1);

    // Where the monitors' own pictures cannot be taken, the user learns
    // that, again with neither monitor named.
    const kvtest::ScopedEnv nowhere("WAYLAND_DISPLAY", (dir / "no-display").string());
    EXPECT_TRUE(source.snapshot({}).isNull());
    const std::string unread = source.lastError();
    EXPECT_NE(unread.find("could not be compared"), std::string::npos) << unread;
    EXPECT_EQ(unread.find("HEADLESS"), std::string::npos) << unread;
}

} // namespace
