/*
 * Turns pointer moves, clicks and key presses into fake-input requests on a Wayland connection of
 * its own. connect() finds the protocol in the registry, binds it and announces the client; the
 * version bound there later decides how moveTo() works and whether key() works at all. Requests
 * are only queued until sync() makes a round trip, so the input methods end in one and report its
 * result.
 */
#include "support/wayland/kwin_fake_input.h"

#include "support/wayland/wayland_desktop.h"

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace kvtest {

namespace {

constexpr unsigned kLeftButton = 0x110; // the kernel's BTN_LEFT
constexpr unsigned kReleased = 0, kPressed = 1;

struct Found {
    wl_registry* registry;
    org_kde_kwin_fake_input* input = nullptr;
    unsigned version = 0;
};

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    // The first match wins; a second bind would replace the proxy that the destructor has to
    // destroy.
    auto* found = static_cast<Found*>(data);
    if (found->input || std::strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0)
        return;
    // Binding above either side's version is an error: if KWin offers 5 and the generated code
    // knows 4, 4 is bound.
    found->version = std::min<unsigned>(version, unsigned(org_kde_kwin_fake_input_interface.version));
    found->input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, found->version));
}

void removed(void*, wl_registry*, uint32_t) { }

const wl_registry_listener kListener { announced, removed };

} // namespace

std::unique_ptr<KwinFakeInput> KwinFakeInput::connect(const WaylandDesktop& desktop, std::string* why)
{
    const auto& env = desktop.clientEnvironment();
    const std::string socket = env.at("XDG_RUNTIME_DIR") + "/" + env.at("WAYLAND_DISPLAY");
    // Owned from here on, so each early return below lets the destructor release whatever exists
    // by then.
    std::unique_ptr<KwinFakeInput> input(new KwinFakeInput);
    input->m_display = wl_display_connect(socket.c_str());
    if (!input->m_display) {
        if (why)
            *why = "no Wayland display at " + socket;
        return nullptr;
    }
    input->m_registry = wl_display_get_registry(input->m_display);
    Found found { input->m_registry };
    wl_registry_add_listener(input->m_registry, &kListener, &found);
    // KWin announces its globals before it answers this round trip, so an input still null
    // afterwards means none was offered.
    wl_display_roundtrip(input->m_display);
    input->m_input = found.input;
    input->m_version = found.version;
    if (!input->m_input) {
        if (why)
            *why = "KWin offers no fake input (started without its test hooks?)";
        return nullptr;
    }
    org_kde_kwin_fake_input_authenticate(input->m_input, "kelvaro tests", "drives the test desktop");
    if (!input->sync()) {
        if (why)
            *why = "KWin closed the display";
        return nullptr;
    }
    return input;
}

KwinFakeInput::~KwinFakeInput()
{
    // The proxies belong to the display's connection and must go before it is closed.
    if (m_input)
        org_kde_kwin_fake_input_destroy(m_input);
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

bool KwinFakeInput::sync()
{
    return wl_display_roundtrip(m_display) >= 0;
}

bool KwinFakeInput::moveTo(double x, double y)
{
    if (m_version >= 3) {
        org_kde_kwin_fake_input_pointer_motion_absolute(
            m_input, wl_fixed_from_double(x), wl_fixed_from_double(y));
    } else {
        // Steps only: first into the top-left corner, which holds the
        // pointer whatever its start, then on from there.
        if (!m_placed) {
            org_kde_kwin_fake_input_pointer_motion(
                m_input, wl_fixed_from_int(-100000), wl_fixed_from_int(-100000));
            m_x = m_y = 0;
            m_placed = true;
        }
        // After a first move to (100, 50), a move to (130, 40) sends the step (30, -10).
        org_kde_kwin_fake_input_pointer_motion(
            m_input, wl_fixed_from_double(x - m_x), wl_fixed_from_double(y - m_y));
    }
    m_x = x;
    m_y = y;
    return sync();
}

bool KwinFakeInput::click()
{
    org_kde_kwin_fake_input_button(m_input, kLeftButton, kPressed);
    // The press gets its own round trip, so KWin has handled it before the release is sent.
    if (!sync())
        return false;
    org_kde_kwin_fake_input_button(m_input, kLeftButton, kReleased);
    return sync();
}

bool KwinFakeInput::key(unsigned code, bool down)
{
    if (m_version < 4)
        return false; // keys came with version 4
    org_kde_kwin_fake_input_keyboard_key(m_input, code, down ? kPressed : kReleased);
    return sync();
}

bool KwinFakeInput::press(unsigned code, std::initializer_list<unsigned> modifiers)
{
    bool done = true;
    // Once one key fails, the rest are not pressed: with kLeftCtrl and kP the order is 29 down, 25
    // down, 25 up, 29 up.
    for (unsigned modifier : modifiers)
        done = done && key(modifier, true);
    done = done && key(code, true) && key(code, false);
    // Every modifier goes up again, whatever failed.
    for (unsigned modifier : modifiers)
        done = key(modifier, false) && done;
    return done;
}

} // namespace kvtest
