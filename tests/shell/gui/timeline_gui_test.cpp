// The timeline's flag strip as a user drives it in the real program on a
// desktop with a window manager: clicks and drags on the ruler move the play
// position (the marker on the strip) and the editing view shows the frame of
// that time; drags and Ctrl+clicks mark a time range; a right click, or a
// click on the menu button at the ruler's right end, opens the strip's menu,
// whose first item inserts a stop flag, which the user then drags to another
// time. The project has a whole new picture every 500 ms, so any frame shown
// at the wrong time shows.
// Screenshots stay in the test's output folder.
#include "core/document/glimpser.h"
#include "core/document/movie_fixture.h"
#include "support/gui/gui_display.h"
#include "support/gui/gui_program.h"
#include "support/gui/screen_checks.h"
#include "support/gui/xdo.h"
#include "support/run_process.h"
#include "support/widget_test_app.h"
#include "views/timeline/timeline_scale.h"
#include "views/view_composer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

namespace {

using namespace kvtest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 160, kHeight = 120;
constexpr uint32_t kStart = 20000; // the movie's start, ms
constexpr uint32_t kFrameStep = 500; // a new picture every 500 ms
constexpr int kFrames = 20;

// Frame k's picture: every pixel differs from its neighbours and from the
// same pixel of every other frame.
uint32_t FramePixel(int k, int x, int y)
{
    const uint32_t r = uint32_t(x * 7 + y * 3 + k * 50) & 0xFF;
    const uint32_t g = uint32_t(x * 13 + k * 97) & 0xFF;
    const uint32_t b = uint32_t(y * 11 + (x / 16) * 40 + k * 31) & 0xFF;
    return r << 16 | g << 8 | b;
}

QImage FrameImage(int k)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, 0xFF000000 | FramePixel(k, x, y));
    return image;
}

// The frame in force at t (ms from the movie's start).
int FrameAt(uint32_t t)
{
    return std::min(int(t / kFrameStep), kFrames - 1);
}

// Saves folder/strip/strip.kvr: kFrames whole pictures, 500 ms apart.
std::filesystem::path MakeProject(const std::filesystem::path& folder)
{
    kv::glimpser doc;
    doc.capture_rect = doc.canvas_rect = { 0, 0, kWidth, kHeight };
    doc.screen_rect = { 0, 0, 1280, 800 };
    doc.start_time = kStart;
    for (int k = 0; k < kFrames; ++k) {
        kv::SurfacePtr picture = kv::surface_alloc(kWidth, kHeight, 32, 0xFF0000, 0xFF00, 0xFF);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t c = FramePixel(k, x, y);
                std::memcpy(picture->row(y) + x * 4, &c, 4);
            }
        addFrame(doc, kStart + uint32_t(k) * kFrameStep, *picture, { { 0, 0, kWidth, kHeight } });
    }
    doc.end_time = kStart + uint32_t(kFrames) * kFrameStep;
    doc.folder = (folder / "strip").string();
    doc.name = "strip";
    std::filesystem::create_directories(doc.folder);
    EXPECT_TRUE(doc.save());
    return doc.file_path();
}

int Luma(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// The strip's light face, its dark-face lines and ticks, and what its
// inverting marks (position line, range band) make of the face.
bool Light(QRgb c)
{
    return Luma(c) > 215;
}
bool Ink(QRgb c)
{
    return Luma(c) < 200;
}
bool Inverted(QRgb c)
{
    return Luma(c) < 60;
}

// Where the strip lies on the screen, found by its ruler: the name column's
// edge is a full-height line, the ticks every 12 pixels reach 4 pixels down
// from the top and up from the bottom, and the menu button's edge is a
// full-height line 16 pixels before the right end. The name column keeps its
// default width and the ruler its origin 0 throughout the test.
struct StripOnScreen {
    QRect rect; // the strip's client area on the screen
    kv::TimelineScale scale;

    int x(uint32_t t) const { return rect.left() + scale.XOf(t); }
    // A point on the ruler below the second labels at the time's x.
    QPoint at(uint32_t t) const { return { x(t), rect.top() + 19 }; }
};

std::optional<StripOnScreen> FindStrip(const QImage& shot)
{
    const int h = kv::kTimelineStripHeight;
    auto fullLine = [&](int x, int y) {
        for (int r = 0; r < h; ++r)
            if (!Ink(shot.pixel(x, y + r)))
                return false;
        return true;
    };
    for (int y = 0; y + h <= shot.height(); ++y)
        for (int x = kv::kTimelineMinNameWidth; x + 60 < shot.width(); ++x) {
            if (!fullLine(x, y))
                continue;
            bool ticks = true;
            for (int k = 2; k <= 4 && ticks; ++k) {
                const int tx = x + 12 * k;
                ticks = Ink(shot.pixel(tx, y)) && Ink(shot.pixel(tx, y + 3)) && Light(shot.pixel(tx, y + 4))
                    && Light(shot.pixel(tx, y + 20)) && Ink(shot.pixel(tx, y + 21))
                    && Light(shot.pixel(tx + 6, y)) && Ink(shot.pixel(tx + 6, y + h - 1));
            }
            if (!ticks)
                continue;
            // The menu button: a light triangle with a dark outline 8 pixels
            // right of the button's edge.
            int menuEdge = -1;
            for (int mx = x + 60; mx + 12 < shot.width() && menuEdge < 0; ++mx)
                if (fullLine(mx, y) && !Inverted(shot.pixel(mx, y + 19)) && Ink(shot.pixel(mx + 8, y + 10))
                    && Light(shot.pixel(mx + 2, y + 12)))
                    menuEdge = mx;
            if (menuEdge < 0)
                return std::nullopt;
            const int left = x - kv::kTimelineMinNameWidth;
            return StripOnScreen { QRect(left, y, menuEdge + kv::kTimelineMenuButtonWidth - left, h), {} };
        }
    return std::nullopt;
}

// What the user expects after a gesture: the play position, and the selected
// range when one is shown.
struct Expected {
    uint32_t position = 0;
    std::optional<std::pair<uint32_t, uint32_t>> range;
};

// Columns of the ruler's row 19 that do not look as the expected position
// line and range band make them look; empty when all agree. A pixel next to
// an edge of either is left out.
std::string StripMismatch(const QImage& shot, const StripOnScreen& strip, const Expected& e)
{
    const int y = strip.rect.top() + 19;
    const int lineX = strip.x(e.position);
    const int right = strip.rect.right() + 1 - kv::kTimelineMenuButtonWidth;
    int bandLow = 0, bandHigh = 0; // [low, high)
    if (e.range) {
        bandLow = std::clamp(strip.x(e.range->first), strip.rect.left() + strip.scale.nameWidth, right);
        bandHigh = std::clamp(strip.x(e.range->second), strip.rect.left() + strip.scale.nameWidth, right);
    }
    std::string out;
    for (int x = strip.rect.left() + strip.scale.nameWidth + 2; x < right - 1; ++x) {
        auto near = [x](int edge) { return std::abs(x - edge) <= 1; };
        if (near(lineX - 2) || near(lineX + 3) || (e.range && (near(bandLow) || near(bandHigh))))
            continue;
        const bool inLine = x >= lineX - 2 && x <= lineX + 2;
        const bool inBand = x >= bandLow && x < bandHigh;
        const QRgb c = shot.pixel(x, y);
        const bool ok = (inLine != inBand) ? Inverted(c) : Light(c);
        if (!ok && out.size() < 400)
            out += " x=" + std::to_string(x - strip.rect.left()) + (inLine != inBand ? "(dark)" : "(light)");
    }
    return out;
}

class TimelineGui : public testing::Test {
protected:
    void SetUp() override
    {
        widgetTestApp();
        m_folder = guiOutputFolder();
        m_project = MakeProject(m_folder);
        ASSERT_TRUE(m_document.load(m_project));
        for (int k = 0; k < kFrames; ++k)
            m_pictures.push_back(FrameImage(k));
        std::string why;
        m_display = GuiDisplay::start(m_folder, "1280x800x24", &why);
        ASSERT_TRUE(m_display) << why;
        m_kelvo = GuiProgram::start(display(), { KV_GUI_PROGRAM, m_project.string() }, m_folder);
        ASSERT_TRUE(m_kelvo);
        ASSERT_TRUE(xdo::waitForWindow(display(), "^Kelvaro", 60s)) << m_kelvo->process().output();

        // The splash goes with a click; then the first frame shows and the
        // strip is found under it.
        QImage shot;
        std::optional<QPoint> first;
        const auto deadline = Clock::now() + 60s;
        while ((!first || !m_strip) && Clock::now() < deadline) {
            const std::vector<xdo::WindowId> shown = xdo::visibleWindowsOf(display(), m_kelvo->pid());
            if (shown.size() >= 2)
                xdo::click(display(), xdo::geometry(display(), shown.back()).center());
            shot = xdo::screenshot(display(), m_folder / "opened.png").convertToFormat(QImage::Format_RGB32);
            if (!shot.isNull()) {
                first = findPicture(shot, m_pictures[0]);
                m_strip = FindStrip(shot);
            }
            if (!first || !m_strip)
                std::this_thread::sleep_for(500ms);
        }
        ASSERT_TRUE(first) << "the first frame is not shown; see opened.png\n" << m_kelvo->process().output();
        ASSERT_TRUE(m_strip) << "no timeline strip on the screen; see opened.png";
        // Every time the test uses lies well inside the ruler, so that
        // nothing pages it.
        ASSERT_GT(m_strip->rect.width() - 60, m_strip->scale.XOf(6200))
            << "the strip is too narrow: " << m_strip->rect.width();
        m_windows = xdo::visibleWindowsOf(display(), m_kelvo->pid());
    }

    // Ends Kelvo as a user would: the main window closed, and the question
    // whether to save the changed project answered No.
    void TearDown() override
    {
        if (!m_kelvo)
            return;
        const auto deadline = Clock::now() + 60s;
        while (m_kelvo->process().running() && Clock::now() < deadline) {
            std::vector<xdo::WindowId> main, others;
            for (xdo::WindowId w : xdo::visibleWindowsOf(display(), m_kelvo->pid()))
                (xdo::geometry(display(), w).width() >= 800 ? main : others).push_back(w);
            for (xdo::WindowId w : others.empty() ? main : others) {
                xdo::activate(display(), w);
                xdo::key(display(), others.empty() ? "alt+F4" : "n");
            }
            if (!m_kelvo->process().waitForExit(500ms))
                xdo::screenshot(display(), m_folder / "closing.png");
        }
        EXPECT_FALSE(m_kelvo->process().running())
            << "still running after its window was closed; see closing.png";
    }

    std::string display() const { return m_display->name(); }

    bool xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), { "env", "DISPLAY=" + display(), "xdotool" });
        return runProcess(args, 30s).ok();
    }

    // Waits until the screen shows what the user expects: the position line
    // and the range band on the strip, and in the view the program's own
    // composition of the position's time (the frame in force then, with the
    // work area, the movie's shadow and its control bar around it).
    void ExpectShown(const Expected& e, const std::string& shotName)
    {
        const QImage& picture = m_pictures[size_t(FrameAt(e.position))];
        const QImage composed = kv::ComposeViewImage(m_document, e.position, 100, { 800, 600 }, {}, false)
                                    .convertToFormat(QImage::Format_RGB32);
        const std::optional<QPoint> inComposed = findPicture(composed, picture);
        ASSERT_TRUE(inComposed) << "the composition at " << e.position << " ms does not hold frame "
                                << FrameAt(e.position);
        const QImage view = composed.copy(
            QRect(0, 0, inComposed->x() + kWidth + 24, inComposed->y() + kHeight + 48) & composed.rect());
        QImage shot;
        std::string mismatch;
        bool shown = false;
        const auto deadline = Clock::now() + 30s;
        do {
            shot = xdo::screenshot(display(), m_folder / shotName).convertToFormat(QImage::Format_RGB32);
            if (shot.isNull())
                continue;
            mismatch = StripMismatch(shot, *m_strip, e);
            const std::optional<QPoint> at = findPicture(shot, picture);
            shown = at && samePixelsAt(shot, view, *at - *inComposed);
            if (mismatch.empty() && shown)
                return;
            std::this_thread::sleep_for(200ms);
        } while (Clock::now() < deadline);
        EXPECT_EQ(mismatch, "") << "the strip does not show the position " << e.position << " ms"
                                << (e.range ? " and the range" : "") << "; see " << shotName;
        EXPECT_TRUE(shown) << "the view does not show its picture of " << e.position << " ms; see "
                           << shotName;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_project;
    kv::glimpser m_document;
    std::vector<QImage> m_pictures;
    std::unique_ptr<GuiDisplay> m_display;
    std::unique_ptr<GuiProgram> m_kelvo;
    std::optional<StripOnScreen> m_strip;
    std::vector<xdo::WindowId> m_windows;
};

TEST_F(TimelineGui, ClicksDragsAndCtrlClicksMoveThePositionAndMarkRanges)
{
    struct Gesture {
        const char* what;
        std::function<bool()> run;
        Expected expected;
    };
    const StripOnScreen& s = *m_strip;
    auto ctrl = [this](bool down) { return xdotool({ down ? "keydown" : "keyup", "ctrl" }); };
    const Gesture gestures[] = {
        { "a click on the ruler", [&] { return xdo::click(display(), s.at(2300)); }, { 2300, {} } },
        // The position line's cell is its handle: dragging it moves the
        // position and marks nothing.
        { "the position dragged by its handle", [&] { return xdo::drag(display(), s.at(2300), s.at(4100)); },
            { 4100, {} } },
        { "a drag along the ruler", [&] { return xdo::drag(display(), s.at(1000), s.at(3200)); },
            { 3200, { { 1000, 3200 } } } },
        { "a click that takes the range away", [&] { return xdo::click(display(), s.at(600)); },
            { 600, {} } },
        { "a Ctrl+drag leftwards",
            [&] { return ctrl(true) && xdo::drag(display(), s.at(5200), s.at(2700)) && ctrl(false); },
            { 2700, { { 2700, 5200 } } } },
        { "two Ctrl+clicks",
            [&] {
                return ctrl(true) && xdo::click(display(), s.at(1500)) && xdo::click(display(), s.at(6100))
                    && ctrl(false);
            },
            { 6100, { { 1500, 6100 } } } },
        { "a plain click after the range", [&] { return xdo::click(display(), s.at(4900)); }, { 4900, {} } },
    };
    int n = 0;
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        ASSERT_TRUE(g.run());
        ExpectShown(g.expected, "gesture_" + std::to_string(++n) + ".png");
        if (HasFailure())
            break;
    }
}

// Bands of rows of a menu's picture that hold text, top to bottom; the menu's
// frame is left out.
std::vector<std::pair<int, int>> TextBands(const QImage& menu)
{
    std::vector<std::pair<int, int>> bands; // first row, row after the last
    for (int y = 3; y < menu.height() - 3; ++y) {
        bool ink = false;
        for (int x = 4; x < menu.width() - 4 && !ink; ++x)
            ink = Ink(menu.pixel(x, y));
        if (ink && (bands.empty() || bands.back().second < y - 1))
            bands.push_back({ y, y + 1 });
        else if (ink)
            bands.back().second = y + 1;
    }
    return bands;
}

// Whether a band holds text of an enabled item (black, not greyed).
bool DarkText(const QImage& menu, std::pair<int, int> band)
{
    for (int y = band.first; y < band.second; ++y)
        for (int x = 4; x < menu.width() - 4; ++x)
            if (Luma(menu.pixel(x, y)) < 100)
                return true;
    return false;
}

TEST_F(TimelineGui, TheStripMenuInsertsAStopFlagThatTheUserDragsToAnotherTime)
{
    const StripOnScreen& s = *m_strip;
    ASSERT_TRUE(xdo::click(display(), s.at(3800), 3));
    const std::optional<xdo::WindowId> menu = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), m_windows);
    ASSERT_TRUE(menu) << "no menu after a right click on the strip";
    const QRect menuRect = xdo::geometry(display(), *menu);
    const QImage shot = xdo::steadyScreenshot(display(), menuRect, m_folder / "strip_menu.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_LT(std::abs(menuRect.left() - s.x(3800)), 8) << "the menu opens at the pointer";
    const QImage picture = shot.copy(menuRect).convertToFormat(QImage::Format_RGB32);

    // Nine items; with no action at the position, "Modify action..." and
    // "Rename frame label..." are greyed.
    const std::vector<std::pair<int, int>> bands = TextBands(picture);
    ASSERT_EQ(bands.size(), 9u) << "see strip_menu.png";
    const bool enabled[] = { true, true, false, true, false, true, true, true, true };
    for (size_t i = 0; i < bands.size(); ++i)
        EXPECT_EQ(DarkText(picture, bands[i]), enabled[i]) << "item " << i << "; see strip_menu.png";

    // "Insert stop flag" puts a red flag at the position the right click set.
    const int itemY = menuRect.top() + (bands[0].first + bands[0].second) / 2;
    ASSERT_TRUE(xdo::click(display(), { menuRect.left() + 40, itemY }));
    EXPECT_TRUE(xdo::waitUntilGone(display(), *menu));
    ASSERT_TRUE(xdo::click(display(), s.at(4900)));
    ExpectShown({ 4900, {} }, "flag_inserted.png");
    // A stop flag is a red triangle hanging from the ruler's top.
    auto flagAt = [&s](const QImage& shot, uint32_t t) {
        int red = 0;
        for (int y = s.rect.top() + 5; y <= s.rect.top() + 10; ++y)
            for (int x = s.x(t) - 4; x <= s.x(t) + 4; ++x) {
                const QRgb c = shot.pixel(x, y);
                red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
            }
        return red > 4;
    };
    EXPECT_TRUE(flagAt(xdo::screenshot(display(), m_folder / "flag_inserted.png"), 3800))
        << "no stop flag at 3800 ms; see flag_inserted.png";

    // The flag is dragged to another time; the position stays.
    ASSERT_TRUE(xdo::drag(display(), { s.x(3800), s.rect.top() + 8 }, s.at(2000)));
    ExpectShown({ 4900, {} }, "flag_moved.png");
    QImage moved;
    const auto deadline = Clock::now() + 30s;
    while (!(moved = xdo::screenshot(display(), m_folder / "flag_moved.png")).isNull() && !flagAt(moved, 2000)
        && Clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(flagAt(moved, 2000)) << "the flag is not at 2000 ms; see flag_moved.png";
    EXPECT_FALSE(flagAt(moved, 3800)) << "the flag stayed at 3800 ms; see flag_moved.png";

    // The button at the ruler's right end opens the same menu and leaves
    // the position alone.
    ASSERT_TRUE(xdo::click(display(), { s.rect.right() - 7, s.rect.top() + 12 }));
    const std::optional<xdo::WindowId> again = xdo::waitForNewWindowOf(display(), m_kelvo->pid(), m_windows);
    ASSERT_TRUE(again) << "no menu from the strip's menu button";
    const QRect againRect = xdo::geometry(display(), *again);
    const QImage againShot = xdo::steadyScreenshot(display(), againRect, m_folder / "menu_button.png");
    ASSERT_FALSE(againShot.isNull());
    EXPECT_EQ(TextBands(againShot.copy(againRect).convertToFormat(QImage::Format_RGB32)).size(), 9u)
        << "see menu_button.png";
    ASSERT_TRUE(xdo::key(display(), "Escape"));
    EXPECT_TRUE(xdo::waitUntilGone(display(), *again));
    ExpectShown({ 4900, {} }, "menu_closed.png");
}

} // namespace
