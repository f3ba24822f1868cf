// The hook library as the program uses it: loaded by dlopen through
// kv::HookLibrary, driven by input injected with XTest into a private Xvfb.
#include "hook/kvsys.h"
#include "platform/hook_library.h"
#include "platform/message_bus.h"
#include "platform/tick_clock.h"
#include "private_display.h"
#include "support/scoped_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// X headers last: their macros (None, Bool, Status) clash with the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dlfcn.h>

namespace kv {
namespace {

using namespace std::chrono_literals;

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "kv_hook_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv); // lives for the whole test program
}

void pause(std::chrono::milliseconds d)
{
    std::this_thread::sleep_for(d);
}

// A window of the message layer that keeps what it receives.
class MessageLog {
public:
    MessageLog()
    {
        ensureApplication();
        m_id = RegisterWindow([this](const Message& m) { m_messages.push_back(m); });
    }
    ~MessageLog() { UnregisterWindow(m_id); }
    WindowId id() const { return m_id; }

    // Delivers queued messages until `done` holds or the (generous) time is up.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20000ms)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            QCoreApplication::processEvents();
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            pause(1ms);
        }
    }
    void settle(std::chrono::milliseconds d)
    {
        waitFor([] { return false; }, d);
    }

    std::vector<Message> take(uint32_t message)
    {
        std::vector<Message> out, rest;
        for (const Message& m : m_messages)
            (m.message == message ? out : rest).push_back(m);
        m_messages = rest;
        return out;
    }
    size_t count(uint32_t message) const
    {
        size_t n = 0;
        for (const Message& m : m_messages)
            n += m.message == message;
        return n;
    }
    bool has(uint32_t message, intptr_t lparam) const
    {
        for (const Message& m : m_messages)
            if (m.message == message && m.lparam == lparam)
                return true;
        return false;
    }

private:
    WindowId m_id = 0;
    std::vector<Message> m_messages;
};

class HookOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.ok()) << m_server.error();
        m_x = XOpenDisplay(nullptr);
        ASSERT_NE(m_x, nullptr);
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(m_x, &event, &error, &major, &minor));
    }
    void TearDown() override
    {
        m_hook.unload();
        if (m_x)
            XCloseDisplay(m_x);
    }

    // Sets the server's key repeat; the library reads it when it is installed.
    void setRepeat(unsigned delay, unsigned interval)
    {
        XkbSetAutoRepeatRate(m_x, XkbUseCoreKbd, delay, interval);
        XSync(m_x, False);
    }
    void install() { ASSERT_EQ(m_hook.load(m_log.id()), HookLibrary::kHookLoaded) << m_hook.errorText(); }

    uint32_t counter() { return m_hook.inputInfo().value_or(InputInfo {}).eventCounter; }

    // Runs `inject` and waits until the library has recorded a new mouse event.
    InputInfo mouseEvent(const std::function<void()>& inject)
    {
        uint32_t before = counter();
        inject();
        XFlush(m_x);
        EXPECT_TRUE(m_log.waitFor([&] { return counter() != before; })) << "no mouse event recorded";
        return *m_hook.inputInfo();
    }
    InputInfo moveTo(int x, int y)
    {
        return mouseEvent([&] { XTestFakeMotionEvent(m_x, -1, x, y, CurrentTime); });
    }
    // A move well after everything before, which the library surely posts; when
    // its message has arrived, every message posted before it has too.
    void mouseBarrier()
    {
        pause(20ms);
        Window root, child;
        int x, y, wx, wy;
        unsigned mask;
        XQueryPointer(m_x, DefaultRootWindow(m_x), &root, &child, &x, &y, &wx, &wy, &mask);
        InputInfo info = moveTo(x == 0 ? 1 : x - 1, y);
        ASSERT_TRUE(m_log.waitFor([&] { return m_log.has(WM_KV_HOOKMOUSE, intptr_t(info.eventTick)); }));
    }
    void button(unsigned b, bool press)
    {
        XTestFakeButtonEvent(m_x, b, press, CurrentTime);
        XFlush(m_x);
    }
    void key(KeySym keysym, bool press)
    {
        KeyCode code = XKeysymToKeycode(m_x, keysym);
        ASSERT_NE(code, 0) << "no key for keysym " << std::hex << keysym;
        XTestFakeKeyEvent(m_x, code, press, CurrentTime);
        XFlush(m_x);
    }
    void tap(KeySym keysym)
    {
        key(keysym, true);
        key(keysym, false);
    }

    kvtest::PrivateDisplay m_server;
    Display* m_x = nullptr;
    MessageLog m_log;
    HookLibrary m_hook;
};

TEST_F(HookOnX, MouseEventsCloserThanTenMsAreRecordedButNotPosted)
{
    install();
    moveTo(10, 10);
    bool sawBoth = false;
    for (int attempt = 0; attempt < 8 && !sawBoth; ++attempt) {
        mouseBarrier();
        m_log.take(WM_KV_HOOKMOUSE);
        pause(20ms);
        InputInfo first = moveTo(100 + attempt, 100);
        pause(5ms);
        InputInfo second = moveTo(110 + attempt, 105);
        pause(12ms);
        InputInfo third = moveTo(120 + attempt, 110);
        mouseBarrier();

        // The rule holds for the gaps the library saw, whatever the scheduler did.
        std::vector<intptr_t> expected { intptr_t(first.eventTick) };
        if (second.eventTick - first.eventTick >= 10)
            expected.push_back(intptr_t(second.eventTick));
        if (third.eventTick - second.eventTick >= 10)
            expected.push_back(intptr_t(third.eventTick));
        std::vector<Message> posted = m_log.take(WM_KV_HOOKMOUSE);
        ASSERT_GE(posted.size(), expected.size());
        posted.pop_back(); // the barrier's
        std::vector<intptr_t> ticks;
        for (const Message& m : posted) {
            ticks.push_back(m.lparam);
            EXPECT_EQ(m.wparam, KV_MOUSE_MOVE);
        }
        EXPECT_EQ(ticks, expected);

        EXPECT_EQ(second.eventCounter, first.eventCounter + 1);
        EXPECT_EQ(second.x, 110 + attempt);
        EXPECT_EQ(second.y, 105);
        EXPECT_EQ(second.eventCode, KV_MOUSE_MOVE);
        EXPECT_EQ(second.previousTick, second.eventTick);
        sawBoth = second.eventTick - first.eventTick < 10 && third.eventTick - second.eventTick >= 10;
    }
    EXPECT_TRUE(sawBoth) << "never saw a 5 ms gap below and a 12 ms gap above the limit";
}

TEST_F(HookOnX, ButtonReleaseCodesTellFrameFromClient)
{
    // A frame as a window manager makes it: a top-level window holding the
    // client window (the one with WM_STATE) below a title strip.
    Window root = DefaultRootWindow(m_x);
    Window frame = XCreateSimpleWindow(m_x, root, 100, 100, 300, 200, 0, 0, 0);
    Window client = XCreateSimpleWindow(m_x, frame, 0, 40, 300, 160, 0, 0, 0);
    Atom wmState = XInternAtom(m_x, "WM_STATE", False);
    long state[2] = { 1, 0 };
    XChangeProperty(
        m_x, client, wmState, wmState, 32, PropModeReplace, reinterpret_cast<unsigned char*>(state), 2);
    Window plain = XCreateSimpleWindow(m_x, root, 500, 100, 100, 100, 0, 0, 0);
    XMapWindow(m_x, client);
    XMapWindow(m_x, frame);
    XMapWindow(m_x, plain);
    XSync(m_x, False);
    install();

    struct Case {
        const char* where;
        int x, y;
        unsigned button;
        std::optional<uint32_t> code;
    };
    const Case cases[] = {
        { "frame title, left", 150, 120, 1, KV_MOUSE_NC_BUTTON_UP },
        { "frame title, right", 160, 125, 3, KV_MOUSE_NC_BUTTON_UP },
        { "client, left", 250, 250, 1, KV_MOUSE_BUTTON_UP },
        { "client, right", 255, 255, 3, KV_MOUSE_BUTTON_UP },
        { "unmanaged window", 550, 150, 1, KV_MOUSE_BUTTON_UP },
        { "root", 700, 500, 3, KV_MOUSE_BUTTON_UP },
        { "client, middle", 250, 250, 2, std::nullopt },
        { "client, wheel", 250, 250, 4, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        moveTo(c.x, c.y);
        pause(15ms);
        button(c.button, true);
        pause(15ms);
        if (c.code) {
            InputInfo info = mouseEvent([&] { button(c.button, false); });
            EXPECT_EQ(info.eventCode, *c.code);
            EXPECT_EQ(info.x, c.x);
            EXPECT_EQ(info.y, c.y);
        } else {
            button(c.button, false);
        }
        mouseBarrier();
        std::vector<uint32_t> codes;
        for (const Message& m : m_log.take(WM_KV_HOOKMOUSE))
            if (m.wparam != KV_MOUSE_MOVE)
                codes.push_back(uint32_t(m.wparam));
        EXPECT_EQ(codes, c.code ? std::vector<uint32_t> { *c.code } : std::vector<uint32_t> {});
    }
    XDestroyWindow(m_x, frame);
    XDestroyWindow(m_x, plain);
}

TEST_F(HookOnX, HiddenCursorStoresCodeFourButPostsTheMove)
{
    // A window whose cursor is fully transparent, away from the pointer's
    // starting place in the middle of the screen.
    Window root = DefaultRootWindow(m_x);
    Window blank = XCreateSimpleWindow(m_x, root, 500, 400, 200, 150, 0, 0, 0);
    char bits[1] = { 0 };
    Pixmap empty = XCreateBitmapFromData(m_x, blank, bits, 1, 1);
    XColor black {};
    Cursor invisible = XCreatePixmapCursor(m_x, empty, empty, &black, &black, 0, 0);
    XDefineCursor(m_x, blank, invisible);
    XMapWindow(m_x, blank);
    XSync(m_x, False);
    install();

    InputInfo visible = moveTo(50, 50);
    EXPECT_EQ(visible.eventCode, KV_MOUSE_MOVE);
    pause(20ms);
    moveTo(550, 450); // the cursor changes as the pointer enters
    pause(20ms);
    InputInfo hidden = moveTo(560, 460);
    EXPECT_EQ(hidden.eventCode, KV_MOUSE_CURSOR_HIDDEN);
    EXPECT_NE(hidden.cursorHandle, visible.cursorHandle);
    ASSERT_TRUE(m_log.waitFor([&] { return m_log.has(WM_KV_HOOKMOUSE, intptr_t(hidden.eventTick)); }));
    for (const Message& m : m_log.take(WM_KV_HOOKMOUSE))
        EXPECT_EQ(m.wparam, KV_MOUSE_MOVE);

    XDestroyWindow(m_x, blank);
    XFreeCursor(m_x, invisible);
    XFreePixmap(m_x, empty);
}

TEST_F(HookOnX, ModifiersAndFunctionKeysPostNothingOtherKeysPost)
{
    setRepeat(500, 50);
    install();
    moveTo(30, 30);
    const KeySym silent[] = { XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_F1, XK_F2,
        XK_F3, XK_F4, XK_F5, XK_F6, XK_F7, XK_F8, XK_F9, XK_F10, XK_F11, XK_F12 };
    uint32_t before = GetTickCount();
    for (KeySym k : silent)
        tap(k);
    tap(XK_a);
    // Key messages come in order from one thread: once b's is in, a's is too.
    tap(XK_b);
    ASSERT_TRUE(m_log.waitFor([&] { return m_log.count(WM_KV_HOOKKEY) >= 2; }));
    m_log.settle(30ms);
    std::vector<Message> keys = m_log.take(WM_KV_HOOKKEY);
    ASSERT_EQ(keys.size(), 2u);
    uint32_t cursor = m_hook.inputInfo()->cursorHandle;
    for (const Message& m : keys) {
        EXPECT_EQ(m.wparam, cursor);
        EXPECT_LT(uint32_t(m.lparam) - before, 5000u); // the same clock as the program's
    }
}

TEST_F(HookOnX, HeldKeyPostsOncePerRepeatAndStopsAtRelease)
{
    setRepeat(150, 30);
    install();
    key(XK_a, true);
    // Held until the press and five repeats are in, however slow the machine.
    ASSERT_TRUE(m_log.waitFor([&] { return m_log.count(WM_KV_HOOKKEY) >= 6; }));
    key(XK_a, false);
    tap(XK_b);
    m_log.settle(300ms);
    std::vector<Message> keys = m_log.take(WM_KV_HOOKKEY);
    ASSERT_GE(keys.size(), 7u);
    keys.pop_back(); // b's
    // The first repeat after the delay, then one per interval (a repeat that
    // falls behind is dropped, so on average never faster than that). How
    // late the messages come on a busy machine is not this test's business:
    // the average is taken from the press, since a first repeat that came
    // late brings the ones after it closer to it.
    EXPECT_GE(uint32_t(keys[1].lparam - keys[0].lparam), 140u);
    size_t repeats = keys.size() - 1;
    double spacing = (double(uint32_t(keys.back().lparam - keys[0].lparam)) - 140.0) / double(repeats - 1);
    EXPECT_GE(spacing, 20.0);

    // Nothing more once a is up.
    m_log.settle(200ms);
    EXPECT_EQ(m_log.count(WM_KV_HOOKKEY), 0u);
}

TEST_F(HookOnX, InstallRemoveAndRemoveAgainAreHarmless)
{
    void* library = dlopen(HookLibrary::defaultPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto setPost = reinterpret_cast<void (*)(KVPostMessageProc)>(dlsym(library, "KVSetPostMessage"));
    auto install = reinterpret_cast<uint32_t (*)(uint32_t)>(dlsym(library, "KVInstallHook"));
    auto remove = reinterpret_cast<void (*)()>(dlsym(library, "KVRemoveHook"));
    auto read = reinterpret_cast<void (*)(InputInfo*)>(dlsym(library, "KVReadInputInfo"));
    ASSERT_TRUE(setPost && install && remove && read);
    for (const char* name : { "KVGetCursor", "KVGetWnd", "KVGetCriticalSection" }) {
        auto zero = reinterpret_cast<uint32_t (*)()>(dlsym(library, name));
        ASSERT_NE(zero, nullptr) << name;
        EXPECT_EQ(zero(), 0u) << name;
    }
    setPost(&PostMessage);

    remove(); // before any install
    EXPECT_EQ(install(m_log.id()), 1u);
    EXPECT_EQ(install(m_log.id()), 1u); // again: still one listener
    InputInfo info {};
    XTestFakeMotionEvent(m_x, -1, 40, 40, CurrentTime);
    XFlush(m_x);
    ASSERT_TRUE(m_log.waitFor([&] { return m_log.count(WM_KV_HOOKMOUSE) == 1; }));
    remove();
    remove();
    read(&info);
    EXPECT_EQ(info.eventCounter, 1u); // the record keeps its values
    EXPECT_EQ(info.x, 40);

    // Removed: nothing is seen or posted.
    XTestFakeMotionEvent(m_x, -1, 80, 80, CurrentTime);
    tap(XK_a);
    m_log.settle(100ms);
    EXPECT_EQ(m_log.count(WM_KV_HOOKMOUSE), 1u);
    EXPECT_EQ(m_log.count(WM_KV_HOOKKEY), 0u);
    read(&info);
    EXPECT_EQ(info.eventCounter, 1u);

    // Installed again it carries on.
    EXPECT_EQ(install(m_log.id()), 1u);
    pause(20ms);
    XTestFakeMotionEvent(m_x, -1, 90, 90, CurrentTime);
    XFlush(m_x);
    ASSERT_TRUE(m_log.waitFor([&] { return m_log.count(WM_KV_HOOKMOUSE) == 2; }));
    read(&info);
    EXPECT_EQ(info.eventCounter, 2u);
    // Unloaded while installed: the library stops its own thread and is gone.
    dlclose(library);
    EXPECT_EQ(dlopen(HookLibrary::defaultPath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(HookOnX, LoaderLoadsFromTheProgramFolderAndUnloadsTwice)
{
    std::filesystem::path path = HookLibrary::defaultPath();
    EXPECT_EQ(path.parent_path(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
    EXPECT_FALSE(m_hook.inputInfo());
    m_hook.unload();
    install();
    EXPECT_TRUE(m_hook.isLoaded());
    EXPECT_TRUE(m_hook.inputInfo());
    install(); // loading again replaces the first
    m_hook.unload();
    m_hook.unload();
    EXPECT_FALSE(m_hook.isLoaded());
    EXPECT_FALSE(m_hook.inputInfo());
}

TEST_F(HookOnX, ServerGoingAwayStopsTheListenerWithoutEndingTheProgram)
{
    install();
    moveTo(20, 20);
    XCloseDisplay(m_x);
    m_x = nullptr;
    m_server.kill();
    m_log.settle(300ms);
    EXPECT_TRUE(m_hook.inputInfo());
    m_hook.unload();
    EXPECT_FALSE(m_hook.isLoaded());
}

TEST(HookLibrary, ReportsWhatFailed)
{
    MessageLog log;
    HookLibrary missing("/nonexistent/libkvsys.so");
    EXPECT_EQ(missing.load(log.id()), HookLibrary::kHookNotLoaded);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_FALSE(missing.errorText().empty());

    HookLibrary other("libz.so.1"); // loads, but is not the hook library
    EXPECT_EQ(other.load(log.id()), HookLibrary::kHookExportMissing);
    EXPECT_TRUE(other.isLoaded()); // stays loaded until unload
    EXPECT_FALSE(other.inputInfo());
    other.unload();
    EXPECT_FALSE(other.isLoaded());

    // No X display to watch.
    kvtest::ScopedEnv display("DISPLAY", "/nonexistent/x11-socket:0");
    HookLibrary noDisplay;
    EXPECT_EQ(noDisplay.load(log.id()), HookLibrary::kHookInstallFailed);
    EXPECT_TRUE(noDisplay.isLoaded());
    noDisplay.unload();

    // A Wayland session: nothing to hear, said so, and nothing loaded.
    HookLibrary wayland(HookLibrary::defaultPath(), kv::DesktopSessionType::Wayland);
    EXPECT_EQ(wayland.load(log.id()), HookLibrary::kHookNoGlobalInput);
    EXPECT_FALSE(wayland.isLoaded());
    EXPECT_NE(wayland.errorText().find("Wayland"), std::string::npos);
}

} // namespace
} // namespace kv
