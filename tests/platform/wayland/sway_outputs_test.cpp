// The monitor that sway's portal shares, found among sway's outputs: by the
// size of its picture, of several alike by the name the portal's
// configuration gives it, else by their own pictures.
#include "platform/wayland/sway_outputs.h"

#include <gtest/gtest.h>

namespace {

// Two monitors side by side as sway lists them: the left one scaled twice,
// the right one turned a quarter, and a third one switched off.
constexpr const char* kOutputs = R"([
  {"name": "DP-1", "active": true, "focused": false, "transform": "normal", "scale": 2.0,
   "rect": {"x": 0, "y": 0, "width": 1280, "height": 720},
   "current_mode": {"width": 2560, "height": 1440, "refresh": 60000}},
  {"name": "DP-2", "active": true, "focused": true, "transform": "90", "scale": 1.0,
   "rect": {"x": 1280, "y": 0, "width": 1080, "height": 1920},
   "current_mode": {"width": 1920, "height": 1080, "refresh": 60000}},
  {"name": "HDMI-A-1", "active": false, "focused": false, "transform": "normal",
   "rect": {"x": 0, "y": 0, "width": 0, "height": 0}, "current_mode": {}}
])";

TEST(SwayOutputs, TheActiveOutputsWithTheirPlaceAndTheirPicturesSize)
{
    const std::vector<kv::SwayOutput> outputs = kv::SwayOutputsOf(kOutputs);
    const std::vector<kv::SwayOutput> expected {
        { "DP-1", kv::Rect { 0, 0, 1280, 720 }, { 2560, 1440 }, false },
        { "DP-2", kv::Rect { 1280, 0, 2360, 1920 }, { 1080, 1920 }, true },
    };
    EXPECT_EQ(outputs, expected);
    for (const char* broken : { "", "{}", "[1, 2]", "not json", R"([{"name": "X"}])" })
        EXPECT_TRUE(kv::SwayOutputsOf(broken).empty()) << broken;
}

TEST(SwayOutputs, ThePortalsConfigurationNamesAnOutputOnlyWhereItDoesNotAsk)
{
    const struct {
        const char* config;
        const char* named;
    } cases[] = {
        { "[screencast]\nchooser_type=none\noutput_name=DP-2\n", "DP-2" },
        { "# mine\n[screencast]\n  output_name = DP-2 \r\n chooser_type = none\nmax_fps=30\n", "DP-2" },
        { "[screencast]\nchooser_type=simple\noutput_name=DP-2\n", "" },
        { "[screencast]\noutput_name=DP-2\n", "" },
        { "[other]\nchooser_type=none\noutput_name=DP-2\n", "" },
        { "[screencast]\nchooser_type=none\n", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::PortalWlrConfiguredOutput(c.config), c.named) << c.config;
}

TEST(SwayOutputs, TheSharedOutputIsTheOneOfThePicturesSizeOrOfThoseTheOneNamed)
{
    const kv::SwayOutput left { "HEADLESS-1", kv::Rect { 0, 0, 1280, 720 }, { 1280, 720 }, true };
    const kv::SwayOutput right { "HEADLESS-2", kv::Rect { 1280, 0, 2560, 720 }, { 1280, 720 }, false };
    const kv::SwayOutput large { "HEADLESS-3", kv::Rect { 2560, 0, 4480, 1080 }, { 1920, 1080 }, false };
    const struct {
        const char* what;
        std::vector<kv::SwayOutput> outputs;
        kv::Size pixels;
        std::string configured;
        std::optional<std::string> found;
    } cases[] = {
        { "the only one of its size", { left, large }, { 1920, 1080 }, "", "HEADLESS-3" },
        { "the only one of its size, whatever is named", { left, large }, { 1920, 1080 }, "HEADLESS-1",
            "HEADLESS-3" },
        { "of two alike, the one named", { left, right, large }, { 1280, 720 }, "HEADLESS-2", "HEADLESS-2" },
        { "of two alike, none named", { left, right }, { 1280, 720 }, "", std::nullopt },
        { "of two alike, another named", { left, right, large }, { 1280, 720 }, "HEADLESS-3", std::nullopt },
        { "none of its size", { left, right }, { 800, 600 }, "HEADLESS-1", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<kv::SwayOutput> found = kv::SwayCastOutput(c.outputs, c.pixels, c.configured);
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(found->name, *c.found);
        }
    }
}

// A picture of w × h with a pattern of its own for each seed.
QImage patterned(int seed, int w = 64, int h = 48)
{
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(
                x, y, qRgb((x * 7 + seed * 31) & 0xFF, (y * 5 + seed * 17) & 0xFF, (x ^ y) & 0xFF));
    return picture;
}

// The picture with a block of n × n pixels at (x, y) painted over.
QImage changed(QImage picture, int x, int y, int n)
{
    for (int j = y; j < y + n; ++j)
        for (int i = x; i < x + n; ++i)
            picture.setPixel(i, j, qRgb(255 - qRed(picture.pixel(i, j)), 1, 2));
    return picture;
}

TEST(SwayOutputs, TheSharedPictureIsFoundAmongTheOutputsOwnOnlyWhereOneStandsOut)
{
    // Two monitors alike but for a small window, each in a place of its own.
    const QImage background = patterned(1);
    const QImage left = changed(background, 40, 5, 4), right = changed(background, 5, 30, 4);
    // The same colours with another padding byte: only colour counts.
    const QImage rightPadded = right.convertToFormat(QImage::Format_RGBX8888);
    const struct {
        const char* what;
        QImage shared;
        std::vector<QImage> pictures;
        std::optional<size_t> found;
    } cases[] = {
        { "the first", left, { left, right }, 0 },
        { "the second", right, { left, right }, 1 },
        { "the second, in another layout of the same colours", right, { left, rightPadded }, 1 },
        { "the third of three", patterned(3), { left, right, patterned(3) }, 2 },
        { "the shared screen changed a little since", changed(right, 20, 20, 2), { left, right }, 1 },
        { "the shared picture older, with a large window over it since gone", changed(right, 0, 0, 20),
            { left, right }, 1 },
        { "alike: the same picture on both", left, { left, left }, std::nullopt },
        { "alike: each as far from it", background, { left, right }, std::nullopt },
        { "one of them missing", right, { left, right, QImage() }, std::nullopt },
        { "one of them of another size", right, { patterned(1, 48, 64), right }, std::nullopt },
        { "none to choose from", right, {}, std::nullopt },
        { "no shared picture", QImage(), { left, right }, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kv::ClosestPicture(c.shared, c.pictures), c.found);
    }
}

} // namespace
