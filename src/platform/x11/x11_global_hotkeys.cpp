/*
 * Grabs key combinations on the root window and posts a message with the hotkey's id to the target
 * window when one is pressed. Register() and Unregister() change the grabs on the caller's thread;
 * a listener thread started by open() reads the key events and looks them up in the same map. Both
 * use one X connection, so each holds the lock while it sends requests or reads events. A pipe
 * wakes the listener out of its wait, also to make it quit.
 */
#include "platform/global_hotkeys.h"
#include "platform/hotkey_keysyms.h"
#include "platform/x11/x11_connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace kv {

namespace {

// The key a virtual key of the hotkey table stands for here.
KeySym keySymOf(int vk)
{
    const char* name = hotkeyKeysymName(vk);
    return name ? XStringToKeysym(name) : NoSymbol;
}

// Bit 0 is Control, bit 1 is Mod1, bit 2 is Shift: code 5 gives ControlMask | ShiftMask. A code
// outside 0 to 7 gives 0, the same as no modifier.
unsigned maskOf(int modifierCode)
{
    if (modifierCode < 0 || modifierCode > 7)
        return 0;
    unsigned mask = 0;
    if (modifierCode & 1)
        mask |= ControlMask;
    if (modifierCode & 2)
        mask |= Mod1Mask;
    if (modifierCode & 4)
        mask |= ShiftMask;
    return mask;
}

constexpr unsigned kModifierBits = ControlMask | Mod1Mask | ShiftMask;
// Caps Lock and Num Lock (Mod2 on every common keymap) are ignored.
constexpr unsigned kLockVariants[] = { 0, LockMask, Mod2Mask, LockMask | Mod2Mask };

} // namespace

struct GlobalHotkeys::Impl {
    std::shared_ptr<x11::Connection> connection;
    WindowId target = 0;
    uint32_t message = 0;

    struct Grab {
        KeyCode keycode = 0;
        unsigned mask = 0;
    };
    std::mutex lock; // guards the display and grabs
    std::map<int, Grab> grabs;
    std::atomic<bool> quit { false };
    int wake[2] = { -1, -1 };
    std::thread listener;

    Display* display() const { return connection->display(); }

    void ungrab(const Grab& grab)
    {
        const Window root = DefaultRootWindow(display());
        x11::ErrorTrap trap(display());
        for (unsigned variant : kLockVariants)
            XUngrabKey(display(), grab.keycode, grab.mask | variant, root);
        trap.sync();
    }

    void listen()
    {
        std::set<KeyCode> down; // keys pressed and not yet released
        const int fd = ConnectionNumber(display());
        while (!quit) {
            {
                std::lock_guard guard(lock);
                while (XPending(display()) > 0) {
                    XEvent event;
                    XNextEvent(display(), &event);
                    if (event.type == KeyRelease) {
                        down.erase(KeyCode(event.xkey.keycode));
                        continue;
                    }
                    if (event.type != KeyPress)
                        continue;
                    const KeyCode code = KeyCode(event.xkey.keycode);
                    if (!down.insert(code).second)
                        continue; // held until it repeats
                    const unsigned mask = event.xkey.state & kModifierBits;
                    for (const auto& [id, grab] : grabs)
                        if (grab.keycode == code && grab.mask == mask)
                            PostMessage(target, message, uintptr_t(id), 0);
                }
            }
            // The lock is free during this wait, so hotkeys can be changed meanwhile. The limit of
            // 100 ms makes the loop look at quit and at Xlib's queue even when neither descriptor
            // has input.
            pollfd fds[2] = { { fd, POLLIN, 0 }, { wake[0], POLLIN, 0 } };
            poll(fds, 2, 100);
            if (fds[1].revents & POLLIN) {
                char drain[16];
                [[maybe_unused]] auto n = read(wake[0], drain, sizeof drain);
            }
        }
    }

    // An XSync on the caller's thread may move key events from the socket into Xlib's queue, where
    // poll() cannot see them; the byte makes the listener look there at once.
    void wakeListener()
    {
        const char byte = 1;
        [[maybe_unused]] auto n = write(wake[1], &byte, 1);
    }
};

GlobalHotkeys::GlobalHotkeys(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

std::unique_ptr<GlobalHotkeys> GlobalHotkeys::open(
    const std::string& display, WindowId target, uint32_t message)
{
    auto impl = std::make_unique<Impl>();
    impl->connection = x11::Connection::open(display);
    if (!impl->connection)
        return nullptr;
    if (pipe(impl->wake) != 0)
        return nullptr;
    impl->target = target;
    impl->message = message;
    // Repeats of a held key come as presses without releases between them.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(impl->display(), True, &supported);
    // The listener keeps a plain pointer: moving the unique_ptr leaves the Impl where it is, and
    // the destructor joins the thread before the Impl goes. target and message must be set by now,
    // as the thread reads them.
    Impl* raw = impl.get();
    impl->listener = std::thread([raw] { raw->listen(); });
    return std::unique_ptr<GlobalHotkeys>(new GlobalHotkeys(std::move(impl)));
}

GlobalHotkeys::~GlobalHotkeys()
{
    {
        std::lock_guard guard(m_impl->lock);
        for (const auto& [id, grab] : m_impl->grabs)
            m_impl->ungrab(grab);
        m_impl->grabs.clear();
    }
    // The lock is released before the join, as the listener needs it to finish its round. The pipe
    // is closed only after the join, when nobody polls it any more.
    m_impl->quit = true;
    m_impl->wakeListener();
    m_impl->listener.join();
    close(m_impl->wake[0]);
    close(m_impl->wake[1]);
}

bool GlobalHotkeys::KnownKey(int virtualKey)
{
    return keySymOf(virtualKey) != NoSymbol;
}

// Returns 0, kNoSuchKey or the X error code, such as BadAccess when another client holds the
// combination. An id in use loses its old grab first and does not get it back when the new one
// fails.
int GlobalHotkeys::Register(int id, int modifierCode, int virtualKey)
{
    std::lock_guard guard(m_impl->lock);
    if (auto it = m_impl->grabs.find(id); it != m_impl->grabs.end()) {
        m_impl->ungrab(it->second);
        m_impl->grabs.erase(it);
    }
    Display* d = m_impl->display();
    const KeySym sym = keySymOf(virtualKey);
    const KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (keycode == 0)
        return kNoSuchKey;
    const Impl::Grab grab { keycode, maskOf(modifierCode) };
    const Window root = DefaultRootWindow(d);
    int error = 0;
    {
        x11::ErrorTrap trap(d);
        // X matches a grab's modifiers exactly, so each hotkey takes four grabs: for Control these
        // are Control alone, with Caps Lock, with Num Lock and with both.
        for (unsigned variant : kLockVariants)
            XGrabKey(d, keycode, grab.mask | variant, root, False, GrabModeAsync, GrabModeAsync);
        trap.sync();
        error = trap.errorCode();
    }
    if (error != 0) {
        // Some variants may have been taken: give them back.
        m_impl->ungrab(grab);
        m_impl->wakeListener();
        return error;
    }
    m_impl->grabs[id] = grab;
    m_impl->wakeListener();
    return 0;
}

void GlobalHotkeys::Unregister(int id)
{
    std::lock_guard guard(m_impl->lock);
    auto it = m_impl->grabs.find(id);
    if (it == m_impl->grabs.end())
        return;
    m_impl->ungrab(it->second);
    m_impl->grabs.erase(it);
    m_impl->wakeListener();
}

} // namespace kv
