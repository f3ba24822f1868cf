/*
 * Builds a small movie whose pictures are computed from a formula, opens it in Kelvo on a display
 * of the test's own, and judges from screenshots whether the timeline strip and the view show a
 * given time. The movie on disk and the reference pictures come from one pixel formula, so a frame
 * can be searched for on the screen by exact content. SetUp must succeed first: it fills the
 * document, the reference pictures and the strip's place, which the later checks rely on.
 * ExpectShown then compares the ruler's pixels with the expected line and band, and the view with
 * a composition made in the test process.
 */
#include "strip_project_gui.h"

#include "core/document/movie_fixture.h"
#include "support/gui/screen_checks.h"
#include "support/run_process.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"
#include "views/view_composer.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace kvtest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace stripproject {

namespace {

// Each channel wraps at 256 and shifts with k, so two neighbouring frames differ at every pixel
// and one cannot be taken for the other. For k = 1, x = 16, y = 1: red is 112 + 3 + 50 = 165,
// green is 305 & 0xFF = 49, blue is 11 + 40 + 31 = 82.
uint32_t FramePixel(int k, int x, int y)
{
    const uint32_t r = uint32_t(x * 7 + y * 3 + k * 50) & 0xFF;
    const uint32_t g = uint32_t(x * 13 + k * 97) & 0xFF;
    const uint32_t b = uint32_t(y * 11 + (x / 16) * 40 + k * 31) & 0xFF;
    return r << 16 | g << 8 | b;
}

} // namespace

// The same pixels as frame k of the saved movie, with the alpha byte set; a change to the formula
// therefore reaches both sides of the comparison.
QImage FrameImage(int k)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, 0xFF000000 | FramePixel(k, x, y));
    return image;
}

// Stop flags are given relative to the movie's start and stored as absolute times. A failed save
// is only recorded as a test failure here, and the path is returned regardless; SetUp's load is
// what stops the test.
std::filesystem::path MakeProject(
    const std::filesystem::path& folder, int frames, const std::vector<uint32_t>& stopFlags, double playSpeed)
{
    kv::glimpser doc;
    doc.capture_rect = doc.canvas_rect = { 0, 0, kWidth, kHeight };
    doc.screen_rect = { 0, 0, 1280, 800 };
    doc.start_time = kStart;
    for (int k = 0; k < frames; ++k) {
        kv::SurfacePtr picture = kv::surface_alloc(kWidth, kHeight, 32, 0xFF0000, 0xFF00, 0xFF);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t c = FramePixel(k, x, y);
                std::memcpy(picture->row(y) + x * 4, &c, 4);
            }
        // The single rectangle covers the whole picture, so no frame depends on what an earlier
        // one left.
        addFrame(doc, kStart + uint32_t(k) * kFrameStep, *picture, { { 0, 0, kWidth, kHeight } });
    }
    // One step past the last frame's start, so that the last frame lasts as long as the others.
    doc.end_time = kStart + uint32_t(frames) * kFrameStep;
    for (uint32_t t : stopFlags)
        doc.stop_flags.push_back(kStart + t);
    doc.play_speed = playSpeed;
    doc.folder = (folder / "strip").string();
    doc.name = "strip";
    std::filesystem::create_directories(doc.folder);
    EXPECT_TRUE(doc.save());
    return doc.file_path();
}

// The weights add up to 1000, so white gives 255 and black 0.
int Luma(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

// Between this limit and Ink's lies a gap: a luma of 200 to 215 is neither light nor ink, so a
// blurred or half-covered pixel fails both tests.
bool Light(QRgb c)
{
    return Luma(c) > 215;
}
bool Ink(QRgb c)
{
    return Luma(c) < 200;
}
// Stricter than Ink: whatever passes here is ink too, but a merely grey line is not inverted.
bool Inverted(QRgb c)
{
    return Luma(c) < 60;
}

// The strip is found by its ruler: the name column's edge is a full-height
// line, the ticks every 12 pixels reach 4 pixels down from the top and up
// from the bottom, and the menu button's edge is a full-height line 16
// pixels before the right end.
std::optional<StripOnScreen> FindStrip(const QImage& shot)
{
    const int h = kv::kTimelineStripHeight;
    auto fullLine = [&](int x, int y) {
        for (int r = 0; r < h; ++r)
            if (!Ink(shot.pixel(x, y + r)))
                return false;
        return true;
    };
    // Starting x at the name column's width keeps the computed left end on the image; the 60
    // pixels kept free on the right cover the tick probes, which reach x + 54.
    for (int y = 0; y + h <= shot.height(); ++y)
        for (int x = kv::kTimelineMinNameWidth; x + 60 < shot.width(); ++x) {
            if (!fullLine(x, y))
                continue;
            bool ticks = true;
            // Probes the ticks 24, 36 and 48 pixels right of the edge. The light pixels just past
            // each tick's end and halfway to the next one reject a solid dark area, which would
            // pass the ink tests alone.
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
            // The test at row 19 skips a full-height line that is nearly black there, as
            // StripMismatch expects of the position line.
            for (int mx = x + 60; mx + 12 < shot.width() && menuEdge < 0; ++mx)
                if (fullLine(mx, y) && !Inverted(shot.pixel(mx, y + 19)) && Ink(shot.pixel(mx + 8, y + 10))
                    && Light(shot.pixel(mx + 2, y + 12)))
                    menuEdge = mx;
            // The first place whose ticks match decides: without a menu button there, the search
            // ends instead of going on.
            if (menuEdge < 0)
                return std::nullopt;
            // Holds only while the name column has its minimum width.
            const int left = x - kv::kTimelineMinNameWidth;
            return StripOnScreen { QRect(left, y, menuEdge + kv::kTimelineMenuButtonWidth - left, h), {} };
        }
    return std::nullopt;
}

// A pixel next to an edge of the line or the band is left out.
std::string StripMismatch(const QImage& shot, const StripOnScreen& strip, const Expected& e)
{
    // Row 19 lies between the upper and lower ticks, so only the line and the band can darken it.
    const int y = strip.rect.top() + 19;
    const int lineX = strip.x(e.position);
    // QRect's right() is the last pixel inside, hence the + 1 to get an exclusive end.
    const int right = strip.rect.right() + 1 - kv::kTimelineMenuButtonWidth;
    int bandLow = 0, bandHigh = 0; // [low, high)
    if (e.range) {
        // A range reaching beyond the ruler is cut to its visible part; one wholly outside becomes
        // empty.
        bandLow = std::clamp(strip.x(e.range->first), strip.rect.left() + strip.scale.nameWidth, right);
        bandHigh = std::clamp(strip.x(e.range->second), strip.rect.left() + strip.scale.nameWidth, right);
    }
    std::string out;
    for (int x = strip.rect.left() + strip.scale.nameWidth + 2; x < right - 1; ++x) {
        auto near = [x](int edge) { return std::abs(x - edge) <= 1; };
        // With the line at 100 it covers 98 to 102; 97 to 99 and 102 to 104 are skipped, which
        // leaves 100 and 101 to prove it dark.
        if (near(lineX - 2) || near(lineX + 3) || (e.range && (near(bandLow) || near(bandHigh))))
            continue;
        const bool inLine = x >= lineX - 2 && x <= lineX + 2;
        const bool inBand = x >= bandLow && x < bandHigh;
        const QRgb c = shot.pixel(x, y);
        // Line and band each invert the ruler, so where they overlap the pixel is light again.
        const bool ok = (inLine != inBand) ? Inverted(c) : Light(c);
        if (!ok && out.size() < 400)
            out += " x=" + std::to_string(x - strip.rect.left()) + (inLine != inBand ? "(dark)" : "(light)");
    }
    return out;
}

} // namespace stripproject

using namespace stripproject;

// The frame count, stop flags and play speed are read here, so a test has to set them before this
// runs.
void StripProjectGui::SetUp()
{
    widgetTestApp();
    m_folder = guiOutputFolder();
    m_project = MakeProject(m_folder, m_frames, m_stopFlags, m_playSpeed);
    ASSERT_TRUE(m_document.load(m_project));
    for (int k = 0; k < m_frames; ++k)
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
    // Both places are taken from the same screenshot, so the loop ends early only when frame and
    // strip are visible together.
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
    m_framePlace = *first;
    // Every time the tests use lies well inside the ruler, so that nothing
    // pages it.
    ASSERT_GT(m_strip->rect.width() - 60, m_strip->scale.XOf(6200))
        << "the strip is too narrow: " << m_strip->rect.width();
    m_windows = xdo::visibleWindowsOf(display(), m_kelvo->pid());
}

// Smaller windows are dealt with first, with the key "n"; Alt+F4 goes to the wide ones only when
// no other is left. The list is read anew each round because closing may bring up another window.
void StripProjectGui::TearDown()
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

bool StripProjectGui::xdotool(std::vector<std::string> args)
{
    args.insert(args.begin(), { "env", "DISPLAY=" + display(), "xdotool" });
    return runProcess(args, 30s).ok();
}

// Time t counts from the movie's start. At the movie's very end the division gives m_frames, one
// too many, so the last frame stays in force.
int StripProjectGui::FrameAt(uint32_t t) const
{
    return std::min(int(t / kFrameStep), m_frames - 1);
}

// Returns the cropped composition and the frame's place in it, or a null image if the frame is not
// found there.
std::pair<QImage, QPoint> StripProjectGui::ComposedView(uint32_t t)
{
    // The frame in force then, with the work area, the movie's shadow and
    // its control bar around it.
    const QImage& picture = m_pictures[size_t(FrameAt(t))];
    const QImage composed = kv::ComposeViewImage(m_document, t, 100, { 800, 600 }, {}, false)
                                .convertToFormat(QImage::Format_RGB32);
    const std::optional<QPoint> inComposed = findPicture(composed, picture);
    if (!inComposed)
        return {};
    // The intersection matters: QImage::copy fills what lies outside the source with blank pixels,
    // which the screen would not match.
    const QImage view = composed.copy(
        QRect(0, 0, inComposed->x() + kWidth + 24, inComposed->y() + kHeight + 48) & composed.rect());
    return { view, *inComposed };
}

// Polls for up to 30 s, since the program repaints in its own time, and accepts only a screenshot
// in which strip and view are both right.
void StripProjectGui::ExpectShown(const Expected& e, const std::string& shotName)
{
    const QImage& picture = m_pictures[size_t(FrameAt(e.position))];
    const auto [view, inComposed] = ComposedView(e.position);
    ASSERT_FALSE(view.isNull()) << "the composition at " << e.position << " ms does not hold frame "
                                << FrameAt(e.position);
    QImage shot;
    std::string mismatch;
    bool shown = false;
    const auto deadline = Clock::now() + 30s;
    do {
        shot = xdo::screenshot(display(), m_folder / shotName).convertToFormat(QImage::Format_RGB32);
        // In a do-while loop, continue goes to the deadline test, so missing screenshots cannot
        // keep it running forever.
        if (shot.isNull())
            continue;
        mismatch = StripMismatch(shot, *m_strip, e);
        const std::optional<QPoint> at = findPicture(shot, picture);
        // Subtracting gives the composition's top left on the screen: a frame found at (300, 200)
        // that lies at (20, 16) in the composition is compared from (280, 184).
        shown = at && samePixelsAt(shot, view, *at - inComposed);
        if (mismatch.empty() && shown)
            return;
        std::this_thread::sleep_for(200ms);
    } while (Clock::now() < deadline);
    EXPECT_EQ(mismatch, "") << "the strip does not show the position " << e.position << " ms"
                            << (e.range ? " and the range" : "") << "; see " << shotName;
    EXPECT_TRUE(shown) << "the view does not show its picture of " << e.position << " ms; see " << shotName;
}

} // namespace kvtest
