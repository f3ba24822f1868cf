// KwinFakeInput: the pointer and keyboard of a headless KWin (WaylandDesktop's
// KDE desktop started with its test hooks), driven through KWin's fake-input
// protocol as a user's hands would: the pointer moves to a point of the
// screen, the left button clicks, keys go down and up. KWin handles each
// request before it answers the round trip that follows it, so a call
// returns once the desktop has seen the input.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

struct wl_display;
struct wl_registry;
struct org_kde_kwin_fake_input;

namespace kvtest {

class WaylandDesktop;

class KwinFakeInput {
public:
    // Connects to the desktop's display and introduces itself; none when
    // KWin does not offer the protocol (started without its test hooks),
    // with the reason in why.
    static std::unique_ptr<KwinFakeInput> connect(const WaylandDesktop& desktop, std::string* why);
    ~KwinFakeInput();
    KwinFakeInput(const KwinFakeInput&) = delete;
    KwinFakeInput& operator=(const KwinFakeInput&) = delete;

    // Moves the pointer to (x, y) of the screen. False when the display
    // went away.
    bool moveTo(double x, double y);
    // A click of the left button where the pointer is.
    bool click();
    // A key, by its kernel code (linux/input-event-codes.h), pressed and
    // released, with the modifiers' keys held around it.
    bool press(unsigned key, std::initializer_list<unsigned> modifiers = {});

    // Kernel key codes the tests use.
    static constexpr unsigned kLeftCtrl = 29, kLeftShift = 42, kLeftAlt = 56;
    static constexpr unsigned kP = 25, kS = 31, kEscape = 1;

private:
    KwinFakeInput() = default;
    // Sends what was asked and waits until KWin has handled it.
    bool sync();
    bool key(unsigned code, bool down);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    org_kde_kwin_fake_input* m_input = nullptr;
    unsigned m_version = 0;
    // Where the pointer was put last, for a protocol that moves it only by
    // steps (before version 3).
    double m_x = 0, m_y = 0;
    bool m_placed = false;
};

} // namespace kvtest
