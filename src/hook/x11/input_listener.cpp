/*
 * Watches the X server's raw input on a connection of its own and turns it into handler calls.
 * start() opens and checks the connection on the caller's thread, then run() loops on a second
 * one: it fires a due key repeat, drains the queued events through handle() and handleRaw(), and
 * sleeps until input, a repeat or a stop. Cursor serial and visibility are remembered from cursor
 * change events, while the pointer position is asked for at each mouse report. Destroying the
 * listener stops and joins the thread before the connection is closed.
 */
#include "hook/x11/input_listener.h"

#include "hook/hook_tick.h"
#include "hook/key_repeater.h"
#include "hook/mouse_codes.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace kv {

namespace {

// The longest the thread sleeps before it looks at its stop flag again.
constexpr int kMaxWaitMs = 250;
// Bounds of the window-tree walks of the frame test.
constexpr int kMaxTreeDepth = 16;
// Checked after a window has been tested, so a walk gives up after its 257th window.
constexpr size_t kMaxTreeWindows = 256;

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// An eventfd that wakes the thread; closed with its owner.
class WakeEvent {
public:
    // Nonblocking, so clear() returns at once when nothing was signalled. A failed eventfd leaves
    // -1 here, which open() turns into a failed start.
    WakeEvent()
        : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~WakeEvent()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    int fd() const { return m_fd; }
    void signal() const
    {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(m_fd, &one, sizeof one);
    }
    void clear() const
    {
        // One read takes the whole counter and resets it to 0, however many signals were added.
        uint64_t value;
        [[maybe_unused]] ssize_t n = read(m_fd, &value, sizeof value);
    }

private:
    int m_fd;
};

// Errors on the listener's own connection are expected and must not end the
// program: protocol errors come from windows that vanished between two
// requests, and a lost connection ends only the listener. Xlib's handlers are
// process wide, so errors on every other connection go on to the handlers that
// were there before.
std::atomic<Display*> g_errorDisplay { nullptr };
XErrorHandler g_previousErrorHandler = nullptr;
XIOErrorHandler g_previousIOErrorHandler = nullptr;

int ignoreListenerErrors(Display* display, XErrorEvent* error)
{
    if (display == g_errorDisplay.load())
        return 0;
    return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}

int ignoreListenerIOErrors(Display* display)
{
    if (display == g_errorDisplay.load())
        return 0; // the exit handler set on the connection takes over
    return g_previousIOErrorHandler ? g_previousIOErrorHandler(display) : 0;
}

void claimErrors(Display* display)
{
    g_errorDisplay = display;
    XErrorHandler previous = XSetErrorHandler(ignoreListenerErrors);
    // Were ours already in place, storing it as the previous handler would make it call itself
    // without end on another connection's error.
    if (previous != ignoreListenerErrors)
        g_previousErrorHandler = previous;
    XIOErrorHandler previousIO = XSetIOErrorHandler(ignoreListenerIOErrors);
    if (previousIO != ignoreListenerIOErrors)
        g_previousIOErrorHandler = previousIO;
}

// Call after the connection is closed.
void releaseErrors()
{
    // Xlib tells which handler is current only by replacing it, so the earlier one goes in first
    // and the result is looked at afterwards.
    XErrorHandler current = XSetErrorHandler(g_previousErrorHandler);
    // Someone installed a handler after ours: leave theirs in place.
    if (current != ignoreListenerErrors)
        XSetErrorHandler(current);
    XIOErrorHandler currentIO = XSetIOErrorHandler(g_previousIOErrorHandler);
    if (currentIO != ignoreListenerIOErrors)
        XSetIOErrorHandler(currentIO);
    g_errorDisplay = nullptr;
}

struct ConnectionLost {
    std::atomic<bool> lost { false };
};

void onConnectionLost(Display*, void* data)
{
    // Returning instead of exiting lets the failed Xlib call come back to the listener, whose
    // loops then see the flag and end.
    static_cast<ConnectionLost*>(data)->lost = true;
}

} // namespace

// Filled by open() on the starting thread. Once run() is going, the owner touches only stopping,
// wake and thread until the join; everything else belongs to the listener thread.
struct InputListener::Impl {
    Handlers handlers;
    DisplayPtr display;
    Window root = 0;
    int xiOpcode = 0;
    int fixesEventBase = 0;
    Atom wmState = 0;
    WakeEvent wake;
    std::atomic<bool> stopping { false };
    ConnectionLost connection;
    std::thread thread;

    // Interval 0 keeps repeating off unless open() learns the server's rate.
    KeyRepeater repeater { 0, 0 };
    bool globalAutoRepeat = false;
    unsigned char autoRepeats[32] {};
    uint32_t cursorSerial = 0;
    bool cursorHidden = false;

    bool open();
    void closeDisplay();
    void run();
    void handle(XEvent& event);
    void handleRaw(const XIRawEvent& raw);
    void fireRepeat();
    void readCursor();
    bool keyRepeats(unsigned keycode) const;
    uint32_t keysymOf(unsigned keycode) const;
    KVMouseHookData samplePointer() const;
    bool hasWmState(Window w) const;
    Window findClient(Window top) const;
    bool pointerOverFrame() const;
};

bool InputListener::Impl::open()
{
    if (wake.fd() < 0)
        return false;
    display.reset(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Display* d = display.get();
    claimErrors(d);
    // Xlib's default exit handler would end the whole program when this connection breaks, so it
    // is replaced before the requests below.
    XSetIOErrorExitHandler(d, onConnectionLost, &connection);
    root = DefaultRootWindow(d);

    int event = 0, error = 0;
    if (!XQueryExtension(d, "XInputExtension", &xiOpcode, &event, &error))
        return false;
    int major = 2, minor = 2;
    // The call takes the version wanted and returns the one the server supports: an answer of 2.1
    // is refused, 2.2 passes.
    if (XIQueryVersion(d, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2))
        return false;
    if (!XFixesQueryExtension(d, &fixesEventBase, &error))
        return false;
    int fixesMajor = 0, fixesMinor = 0;
    if (!XFixesQueryVersion(d, &fixesMajor, &fixesMinor) || fixesMajor < 1)
        return false;

    // False creates the atom if no window manager has done so yet, so hasWmState() has a valid
    // atom to ask for.
    wmState = XInternAtom(d, "WM_STATE", False);
    unsigned int delay = 0, interval = 0;
    if (XkbGetAutoRepeatRate(d, XkbUseCoreKbd, &delay, &interval))
        repeater = KeyRepeater(delay, interval);
    // The repeat settings are read once; changes made while the listener runs are not followed.
    XKeyboardState keyboard {};
    XGetKeyboardControl(d, &keyboard);
    globalAutoRepeat = keyboard.global_auto_repeat == AutoRepeatModeOn;
    std::memcpy(autoRepeats, keyboard.auto_repeats, sizeof autoRepeats);
    // Fetches the keyboard map now rather than at the first key press.
    keysymOf(XKeysymToKeycode(d, XK_a));

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] {};
    XISetMask(bits, XI_RawMotion);
    XISetMask(bits, XI_RawButtonRelease);
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask { XIAllMasterDevices, int(sizeof bits), bits };
    if (XISelectEvents(d, root, &mask, 1) != Success)
        return false;
    XFixesSelectCursorInput(d, root, XFixesDisplayCursorNotifyMask);
    // Cursor events report only changes, so the cursor showing now has to be read once.
    readCursor();
    // Waits until the server has worked through the requests above, so a connection that broke on
    // the way is noticed before success is reported.
    XSync(d, False);
    return !connection.lost;
}

// After an I/O error Xlib leaves the connection locked (it expects the
// program to exit), so closing it would wait forever: a lost connection's
// memory is left behind instead.
void InputListener::Impl::closeDisplay()
{
    if (connection.lost)
        (void)display.release();
    else
        display.reset();
}

void InputListener::Impl::run()
{
    Display* d = display.get();
    const int xfd = ConnectionNumber(d);
    while (!stopping.load() && !connection.lost) {
        fireRepeat();
        // Xlib may already have read events into its own queue, for instance while waiting for a
        // reply, and poll() sees only the socket. The queue must be empty before sleeping, or
        // those events would wait for the next wakeup.
        while (!stopping.load() && !connection.lost && XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            handle(event);
        }
        if (stopping.load() || connection.lost)
            break;
        int wait = kMaxWaitMs;
        // A repeat due in 33 ms gives a wait of 33, one due in 500 ms gives 250, and one already
        // due gives 0, so the next pass fires it.
        if (auto left = repeater.timeUntilDue(hookTickCount()))
            wait = int(std::min<uint32_t>(*left, kMaxWaitMs));
        pollfd fds[2] = { { xfd, POLLIN, 0 }, { wake.fd(), POLLIN, 0 } };
        if (poll(fds, 2, wait) > 0) {
            if (fds[1].revents & POLLIN)
                wake.clear();
            // A hangup counts as lost even before an Xlib call fails, which also keeps
            // closeDisplay() from closing the dead connection.
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
                connection.lost = true;
        }
    }
}

void InputListener::Impl::handle(XEvent& event)
{
    Display* d = display.get();
    if (event.type == fixesEventBase + XFixesCursorNotify) {
        readCursor();
        return;
    }
    // XInput 2 events share the type GenericEvent with other extensions; the opcode tells them
    // apart.
    if (event.type != GenericEvent || event.xcookie.extension != xiOpcode)
        return;
    if (!XGetEventData(d, &event.xcookie))
        return;
    switch (event.xcookie.evtype) {
    case XI_RawMotion:
    case XI_RawButtonRelease:
    case XI_RawKeyPress:
    case XI_RawKeyRelease:
        handleRaw(*static_cast<const XIRawEvent*>(event.xcookie.data));
        break;
    default:
        break;
    }
    // The raw event's data ends here, so handleRaw() must not keep pointers into it.
    XFreeEventData(d, &event.xcookie);
}

void InputListener::Impl::handleRaw(const XIRawEvent& raw)
{
    switch (raw.evtype) {
    case XI_RawMotion: {
        // Scrolling also comes as raw motion, on valuators other than x and y.
        const XIValuatorState& v = raw.valuators;
        // Bits 0 and 1 are x and y. An event with only bit 3 set is no move, while one with bits 0
        // and 3 is.
        bool moved = v.mask_len > 0 && (XIMaskIsSet(v.mask, 0) || XIMaskIsSet(v.mask, 1));
        if (moved)
            handlers.mouse(KV_MSG_MOUSEMOVE, samplePointer());
        break;
    }
    case XI_RawButtonRelease: {
        unsigned button = unsigned(raw.detail);
        // The frame test costs several round trips to the server, so it runs only for the buttons
        // whose message depends on it.
        bool overFrame = (button == 1 || button == 3) && pointerOverFrame();
        if (auto message = buttonReleaseMessage(button, overFrame))
            handlers.mouse(*message, samplePointer());
        break;
    }
    case XI_RawKeyPress: {
        unsigned keycode = unsigned(raw.detail);
        uint32_t keysym = keysymOf(keycode);
        // Uses the local clock rather than the event's server time, because fireRepeat() and the
        // wait in run() compare against the same clock.
        repeater.press(keycode, keyRepeats(keycode), hookTickCount());
        handlers.key(keysym, 0);
        break;
    }
    case XI_RawKeyRelease: {
        unsigned keycode = unsigned(raw.detail);
        repeater.release(keycode);
        handlers.key(keysymOf(keycode), KV_KEY_FLAG_UP);
        break;
    }
    default:
        break;
    }
}

void InputListener::Impl::fireRepeat()
{
    auto keycode = repeater.takeDue(hookTickCount());
    if (!keycode)
        return;
    // Releases can go missing (during another client's grab): repeat only a
    // key the server still holds down.
    char keys[32] {};
    XQueryKeymap(display.get(), keys);
    // One bit per keycode: 38 is byte 4, bit 6. takeDue() has already scheduled the next repeat,
    // so a key found released must be cancelled here.
    if (*keycode >= 256 || !(keys[*keycode / 8] & (1 << (*keycode % 8)))) {
        repeater.cancel();
        return;
    }
    handlers.key(keysymOf(*keycode), KV_KEY_FLAG_REPEAT);
}

void InputListener::Impl::readCursor()
{
    XFixesCursorImage* image = XFixesGetCursorImage(display.get());
    // Without an image the last known serial and visibility stay in force.
    if (!image)
        return;
    bool hidden = true;
    size_t count = size_t(image->width) * image->height;
    // The top byte of each 32-bit ARGB pixel is its alpha. One pixel with nonzero alpha, such as
    // 0x01000000, makes the cursor visible and ends the loop; an image with no pixels counts as
    // hidden.
    for (size_t i = 0; i < count && hidden; ++i)
        hidden = ((image->pixels[i] >> 24) & 0xff) == 0;
    cursorSerial = uint32_t(image->cursor_serial);
    cursorHidden = hidden;
    XFree(image);
    handlers.cursor(cursorSerial);
}

bool InputListener::Impl::keyRepeats(unsigned keycode) const
{
    return globalAutoRepeat && keycode < 256 && (autoRepeats[keycode / 8] & (1 << (keycode % 8)));
}

uint32_t InputListener::Impl::keysymOf(unsigned keycode) const
{
    // Group 0, level 0 ignores Shift and the active layout, as keyNotifies() expects the first
    // level. A key without a symbol there gives 0, which that filter lets through.
    return uint32_t(XkbKeycodeToKeysym(display.get(), KeyCode(keycode), 0, 0));
}

KVMouseHookData InputListener::Impl::samplePointer() const
{
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    // Raw events carry no screen position, so this is where the pointer is now, possibly a little
    // past the event.
    XQueryPointer(display.get(), root, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons);
    return KVMouseHookData { rootX, rootY, cursorSerial, cursorHidden ? 1u : 0u };
}

bool InputListener::Impl::hasWmState(Window w) const
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Length 0 fetches no contents; the returned type alone shows whether the property exists. A
    // window that has vanished gives a failure status and counts as having none.
    int status = XGetWindowProperty(
        display.get(), w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && type != None;
}

// The client window inside a top-level window: the first window with WM_STATE
// in a breadth-first walk of its subtree, or None.
Window InputListener::Impl::findClient(Window top) const
{
    std::vector<Window> level { top };
    size_t seen = 0;
    for (int depth = 0; depth < kMaxTreeDepth && !level.empty(); ++depth) {
        std::vector<Window> next;
        for (Window w : level) {
            if (hasWmState(w))
                return w;
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            // A window that vanished since it was listed just adds no children, and the walk goes
            // on with its siblings.
            if (XQueryTree(display.get(), w, &rootReturn, &parent, &children, &count) && children) {
                next.insert(next.end(), children, children + count);
                XFree(children);
            }
            if (++seen > kMaxTreeWindows)
                return None;
        }
        level = std::move(next);
    }
    return None;
}

// True when the pointer is over a window manager's frame (a top-level window
// that holds a client window) but not over the client window itself. Without a
// window manager top-level windows are their own clients and there are no
// frames.
bool InputListener::Impl::pointerOverFrame() const
{
    Display* d = display.get();
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(d, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons) || child == None)
        return false;
    if (hasWmState(child))
        return false;
    Window client = findClient(child);
    // A top-level window holding no client, such as a popup menu, is not a frame.
    if (client == None)
        return false;
    Window w = child;
    // Follows the child under the pointer downwards. For a frame holding a title bar and a client,
    // the title bar ends the walk without meeting the client, giving true; over the client the
    // second step gives false. The depth bound matches findClient(), so a client found there is
    // within reach here.
    for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
        if (w == client)
            return false;
        Window next = None;
        if (!XQueryPointer(d, w, &rootReturn, &next, &rootX, &rootY, &x, &y, &buttons) || next == None)
            break;
        w = next;
    }
    return true;
}

std::unique_ptr<InputListener> InputListener::start(Handlers handlers)
{
    auto impl = std::make_unique<Impl>();
    // Must precede open(), which already calls the cursor handler through readCursor().
    impl->handlers = std::move(handlers);
    if (!impl->open()) {
        // Without a display no error handlers were claimed, so there are none to give back.
        if (impl->display) {
            impl->closeDisplay();
            releaseErrors();
        }
        return nullptr;
    }
    Impl* raw = impl.get();
    // The thread keeps a plain pointer: the Impl stays at its address when its owner moves into
    // the listener, and the destructor joins before freeing it.
    raw->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<InputListener>(new InputListener(std::move(impl)));
}

InputListener::InputListener(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

InputListener::~InputListener()
{
    // The flag is set before the wakeup, so the woken thread is sure to see it; without the signal
    // it could sleep up to 250 ms more. A handler must not destroy the listener, since the thread
    // would then join itself.
    m_impl->stopping = true;
    m_impl->wake.signal();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    m_impl->closeDisplay();
    // Comes after closing, as the close may still raise errors on this connection that our
    // handlers have to absorb.
    releaseErrors();
}

} // namespace kv
