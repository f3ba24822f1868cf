// Both X11 grabbers against a real X server: a test client draws known
// colours into a window of its own, and the grabbers must read back exactly
// those pixels, at full size and reduced.
#include "platform/grabber.h"
#include "support/xvfb_server.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <poll.h>

// Last: Xlib's macros (None, Bool, Status) clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using kv::GrabberOpenResult;
using kv::PixelBuffer;
using kv::Rect;
using kv::RowOrder;

struct Rgb {
    uint8_t r, g, b;
};

// A test client: an unmanaged window on top of everything, filled with known
// colours through the core protocol.
class Painter {
public:
    Painter(const std::string& display, const Rect& where)
        : m_display(XOpenDisplay(display.c_str()))
    {
        if (!m_display)
            return;
        const int screen = DefaultScreen(m_display);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(m_display, screen);
        m_window = XCreateWindow(m_display, RootWindow(m_display, screen), where.left, where.top,
            unsigned(where.width()), unsigned(where.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixel, &attributes);
        XSelectInput(m_display, m_window, ExposureMask);
        XMapRaised(m_display, m_window);
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        m_visual = DefaultVisual(m_display, screen);
        waitForExpose();
    }

    ~Painter()
    {
        if (!m_display)
            return;
        XFreeGC(m_display, m_gc);
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

    bool ready() const { return m_exposed; }

    // The pixel value of a colour on this screen: each component's top bits
    // in its mask field.
    uint32_t pixelOf(Rgb c) const
    {
        auto field = [](uint8_t v, unsigned long mask) {
            const int bits = std::popcount(mask), shift = std::countr_zero(mask);
            return (uint32_t(v) >> (8 - bits)) << shift;
        };
        return field(c.r, m_visual->red_mask) | field(c.g, m_visual->green_mask)
            | field(c.b, m_visual->blue_mask);
    }

    void fill(const Rect& r, Rgb c)
    {
        XSetForeground(m_display, m_gc, pixelOf(c));
        XFillRectangle(m_display, m_window, m_gc, r.left, r.top, unsigned(r.width()), unsigned(r.height()));
    }

    void sync() { XSync(m_display, False); }

private:
    void waitForExpose()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_exposed && std::chrono::steady_clock::now() < deadline) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                m_exposed |= event.type == Expose;
            }
            pollfd p { ConnectionNumber(m_display), POLLIN, 0 };
            if (!m_exposed)
                poll(&p, 1, 50);
        }
    }

    Display* m_display;
    Window m_window = 0;
    GC m_gc = nullptr;
    Visual* m_visual = nullptr;
    bool m_exposed = false;
};

using Opener = std::function<GrabberOpenResult(const std::string&)>;
struct NamedOpener {
    const char* name;
    Opener open;
};
const NamedOpener kGrabbers[]
    = { { "XGetImage", kv::openX11ImageGrabber }, { "MIT-SHM", kv::openX11ShmGrabber } };

// The scene both grabbers must read back: four bands (the first boundary
// inside a 4 × 4 box) and a single odd pixel,
// in a window at `where`. expected(x, y) gives the colour of window pixel x, y.
struct Scene {
    static Rgb expected(int x, int y)
    {
        if (x == 200 && y == 5)
            return { 255, 255, 255 };
        if (x < 62)
            return { 255, 0, 0 };
        if (x < 128)
            return { 0, 255, 0 };
        if (x < 192)
            return { 0, 0, 255 };
        return { 96, 64, 32 };
    }

    static void draw(Painter& p, int width, int height)
    {
        p.fill({ 0, 0, 62, height }, { 255, 0, 0 });
        p.fill({ 62, 0, 128, height }, { 0, 255, 0 });
        p.fill({ 128, 0, 192, height }, { 0, 0, 255 });
        p.fill({ 192, 0, width, height }, { 96, 64, 32 });
        p.fill({ 200, 5, 201, 6 }, { 255, 255, 255 });
        p.sync();
    }
};

// Compares the colour bits of every pixel of buffer (grabbed from `area`,
// which starts at window pixel `offset`) with the scene.
void expectScene(
    const PixelBuffer& buffer, const Painter& painter, kv::Size area, kv::Point offset, uint32_t colourBits)
{
    int wrong = 0;
    for (int y = 0; y < area.cy; ++y)
        for (int x = 0; x < area.cx; ++x) {
            const uint32_t want = painter.pixelOf(Scene::expected(x + offset.x, y + offset.y));
            if ((buffer.pixel(x, y) & colourBits) != want && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << buffer.pixel(x, y)
                              << " not " << want;
        }
    EXPECT_EQ(wrong, 0);
}

// Full-size and reduced grabs of the scene on one display.
void checkGrabbers(
    const std::string& display, int expectedBits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    const Rect where { 120, 40, 120 + 256, 40 + 96 };
    Painter painter(display, where);
    ASSERT_TRUE(painter.ready()) << "the test window was not shown";
    Scene::draw(painter, where.width(), where.height());

    for (const NamedOpener& g : kGrabbers) {
        SCOPED_TRACE(g.name);
        GrabberOpenResult opened = g.open(display);
        ASSERT_TRUE(opened.grabber) << opened.error;
        kv::ScreenGrabber& grabber = *opened.grabber;
        const kv::ScreenFormat& f = grabber.format();
        EXPECT_EQ(f.bitsPerPixel, expectedBits);
        EXPECT_EQ(f.redMask, redMask);
        EXPECT_EQ(f.greenMask, greenMask);
        EXPECT_EQ(f.blueMask, blueMask);
        const uint32_t bits = f.colourBits();

        // Into the grabber's own kind of buffer, of the area's exact size.
        auto own = grabber.createBuffer(where.size());
        EXPECT_EQ(own->rowOrder(), grabber.rowOrder());
        ASSERT_TRUE(grabber.grab(where, *own));
        expectScene(*own, painter, where.size(), { 0, 0 }, bits);

        // A part of the window into larger plain buffers of either row order.
        const Rect part { where.left + 60, where.top + 3, where.left + 210, where.top + 50 };
        for (RowOrder order : { RowOrder::TopDown, RowOrder::BottomUp }) {
            PixelBuffer plain({ 300, 60 }, f.bitsPerPixel, order);
            ASSERT_TRUE(grabber.grab(part, plain));
            expectScene(plain, painter, part.size(), { 60, 3 }, bits);
        }

        // The whole screen, which the XGetImage grabber reads in several
        // strips; the window must sit at its place in it.
        auto whole = grabber.createBuffer(f.size);
        ASSERT_TRUE(grabber.grab(Rect { 0, 0, f.size.cx, f.size.cy }, *whole));
        PixelBuffer window(where.size(), f.bitsPerPixel, RowOrder::TopDown);
        kv::copyPixels(*whole, where.left, where.top, window, 0, 0, where.width(), where.height());
        expectScene(window, painter, where.size(), { 0, 0 }, bits);

        // Reduced grabs: boxes inside a band keep its colour, the box of
        // columns 60-63 averages red and green, and the odd pixel at 200, 5
        // shows in its box's average.
        for (int scale : { 2, 4 }) {
            SCOPED_TRACE(scale);
            auto full = grabber.createBuffer(where.size());
            auto reduced = grabber.createBuffer(kv::ScreenGrabber::scaledSize(where.size(), scale));
            ASSERT_TRUE(grabber.grabScaled(where, scale, *full, *reduced));
            expectScene(*full, painter, where.size(), { 0, 0 }, bits);
            EXPECT_EQ(reduced->pixel(20 / scale, 40 / scale) & bits, painter.pixelOf({ 255, 0, 0 }));
            EXPECT_EQ(reduced->pixel(100 / scale, 8 / scale) & bits, painter.pixelOf({ 0, 255, 0 }));
            if (scale == 4 && f.bitsPerPixel == 32) {
                EXPECT_EQ(reduced->pixel(15, 0) & bits, painter.pixelOf({ 127, 127, 0 })); // columns 60-63
                // 15 of 16 pixels (96, 64, 32), one white.
                EXPECT_EQ(reduced->pixel(50, 1) & bits,
                    painter.pixelOf({ (15 * 96 + 255) / 16, (15 * 64 + 255) / 16, (15 * 32 + 255) / 16 }));
            }
        }

        // Requests the screen cannot serve fail at once, without a read.
        const kv::Size screen = f.size;
        EXPECT_EQ(grabber.grab(Rect { screen.cx - 10, 0, screen.cx + 10, 10 }, *own).name, "area");
        PixelBuffer wrongDepth(where.size(), f.bitsPerPixel == 32 ? 24 : 32, RowOrder::TopDown);
        EXPECT_EQ(grabber.grab(where, wrongDepth).name, "depth");
    }
}

// A screen of its own, so that no other program's window or hold on the
// server comes between the test window and the grab.
TEST(X11Grabbers, ReadBackKnownPixelsOnATrueColourScreen)
{
    auto server = kvtest::XvfbServer::start("1920x1080x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    checkGrabbers(server->displayName(), 32, 0xFF0000, 0xFF00, 0xFF);
}

TEST(X11Grabbers, ReadBackKnownPixelsOnASixteenBitScreen)
{
    auto server = kvtest::XvfbServer::start("480x200x16");
    ASSERT_TRUE(server) << "Xvfb did not start";
    checkGrabbers(server->displayName(), 16, 0xF800, 0x07E0, 0x001F);
}

TEST(X11Grabbers, MissingDisplayIsAnErrorNotACrash)
{
    for (const NamedOpener& g : kGrabbers) {
        GrabberOpenResult opened = g.open(":9871");
        EXPECT_FALSE(opened.grabber);
        EXPECT_FALSE(opened.error.empty());
    }
}

// A grabber tells what was drawn in an area since the last question: nothing
// when the server reported no drawing there, else a part of the area that
// holds all of the drawing in it. A server without the DAMAGE extension
// leaves the whole area possibly changed.
TEST(X11Grabbers, DamageReportsTellWhereAnAreaMayHaveChanged)
{
    const Rect area { 100, 50, 300, 150 };
    struct Step {
        const char* what;
        std::optional<Rect> drawn; // in the painter's window, which covers the screen
        Rect inArea; // the drawing's part inside the area
    };
    const Step steps[] = {
        { "first question", std::nullopt, area },
        { "still", std::nullopt, {} },
        { "inside", Rect { 150, 60, 151, 61 }, Rect { 150, 60, 151, 61 } },
        { "still again", std::nullopt, {} },
        { "outside", Rect { 0, 0, 100, 50 }, {} },
        { "across the bottom-right corner", Rect { 290, 140, 320, 160 }, Rect { 290, 140, 300, 150 } },
        { "touching the edge from outside", Rect { 300, 50, 310, 150 }, {} },
    };
    for (const bool damage : { true, false }) {
        auto server = kvtest::XvfbServer::start("400x300x24", kvtest::XvfbServer::kStartLimitMs,
            damage ? std::vector<std::string> {} : std::vector<std::string> { "-extension", "DAMAGE" });
        ASSERT_TRUE(server) << "Xvfb did not start";
        Painter painter(server->displayName(), { 0, 0, 400, 300 });
        ASSERT_TRUE(painter.ready()) << "the test window was not shown";
        for (const NamedOpener& g : kGrabbers) {
            SCOPED_TRACE(testing::Message() << g.name << (damage ? "" : " without DAMAGE"));
            GrabberOpenResult opened = g.open(server->displayName());
            ASSERT_TRUE(opened.grabber) << opened.error;
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                if (step.drawn) {
                    painter.fill(*step.drawn, { 10, 20, 30 });
                    painter.sync();
                }
                const Rect got = opened.grabber->drawnSince(area);
                if (!damage) {
                    EXPECT_EQ(got, area);
                    continue;
                }
                EXPECT_EQ(got.isEmpty(), step.inArea.isEmpty());
                EXPECT_EQ(got.united(step.inArea), got) << "the drawing is not all inside";
                EXPECT_EQ(area.united(got), area) << "more than the area";
            }
        }
    }
}

// Buffers made by the shared-memory grabber stay usable after it is gone.
TEST(X11Grabbers, ShmBuffersOutliveTheirGrabber)
{
    auto server = kvtest::XvfbServer::start("640x480x24");
    ASSERT_TRUE(server) << "Xvfb did not start";
    std::unique_ptr<PixelBuffer> buffer;
    {
        GrabberOpenResult opened = kv::openX11ShmGrabber(server->displayName());
        ASSERT_TRUE(opened.grabber) << opened.error;
        buffer = opened.grabber->createBuffer({ 64, 32 });
        ASSERT_TRUE(opened.grabber->grab(Rect { 0, 0, 64, 32 }, *buffer));
    }
    buffer->fill(0x123456);
    EXPECT_EQ(buffer->pixel(63, 31), 0x123456u);
}

} // namespace
