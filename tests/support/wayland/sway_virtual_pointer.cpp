/*
 * Drives a pointer in sway as an ordinary Wayland client, with hand-written interface tables in
 * place of generated protocol code. connect() opens the display, collects the seat and the manager
 * from the registry and has the manager create the device. Movement and button calls then send a
 * request plus a frame on that device, and sync() waits until the compositor has worked through
 * them. The tables, the opcodes and the argument lists of the marshal calls must agree, since the
 * compiler checks none of this.
 */
#include "support/wayland/sway_virtual_pointer.h"

#include "support/wayland/wayland_desktop.h"

#include <wayland-client.h>

#include <chrono>
#include <cstring>

namespace kvtest {

namespace {

// The virtual pointer protocol's interfaces, as its description
// (wlr-virtual-pointer-unstable-v1) gives them: only the requests used here
// are sent, but every request up to them is listed so that the opcodes hold.
extern const wl_interface kPointerInterface;

// libwayland looks up one type per argument, so this needs as many nulls as the longest signature
// using it: five, for motion_absolute's "uuuuu".
const wl_interface* kNoTypes[] = { nullptr, nullptr, nullptr, nullptr, nullptr };
const wl_interface* kCreateTypes[] = { &wl_seat_interface, &kPointerInterface };

const wl_message kManagerRequests[] = {
    { "create_virtual_pointer", "?on", kCreateTypes },
    { "destroy", "", kNoTypes },
};
const wl_interface kManagerInterface { "zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0,
    nullptr };

// Each value is the opcode sent, so it must equal the row's index in kPointerRequests: kFrame is
// 4, the fifth row.
enum PointerRequest : uint32_t {
    kMotion,
    kMotionAbsolute,
    kButton,
    kAxis,
    kFrame,
    kAxisSource,
    kAxisStop,
    kAxisDiscrete,
    kDestroy
};
const wl_message kPointerRequests[] = {
    { "motion", "uff", kNoTypes },
    { "motion_absolute", "uuuuu", kNoTypes },
    { "button", "uuu", kNoTypes },
    { "axis", "uuf", kNoTypes },
    { "frame", "", kNoTypes },
    { "axis_source", "u", kNoTypes },
    { "axis_stop", "uu", kNoTypes },
    { "axis_discrete", "uufi", kNoTypes },
    { "destroy", "", kNoTypes },
};
const wl_interface kPointerInterface { "zwlr_virtual_pointer_v1", 1, 9, kPointerRequests, 0, nullptr };

constexpr uint32_t kManagerCreate = 0, kManagerDestroy = 1;

constexpr uint32_t kSwayLeftButton = 0x110; // the kernel's BTN_LEFT

struct SwayGlobals {
    wl_seat* seat = nullptr;
    wl_proxy* manager = nullptr;
};

void swayGlobalAnnounced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* found = static_cast<SwayGlobals*>(data);
    // Bound at version 1, so the seat has no release request; the destructor therefore drops only
    // its local proxy.
    if (!found->seat && std::strcmp(interface, wl_seat_interface.name) == 0)
        found->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!found->manager && std::strcmp(interface, kManagerInterface.name) == 0)
        found->manager = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
}

// Does nothing, but must exist: libwayland aborts when an event arrives for a null listener entry.
void swayGlobalRemoved(void*, wl_registry*, uint32_t) { }

const wl_registry_listener kSwayRegistryListener { swayGlobalAnnounced, swayGlobalRemoved };

} // namespace

std::unique_ptr<SwayVirtualPointer> SwayVirtualPointer::connect(
    const WaylandDesktop& desktop, std::string* why)
{
    const auto& env = desktop.clientEnvironment();
    const std::string socket = env.at("XDG_RUNTIME_DIR") + "/" + env.at("WAYLAND_DISPLAY");
    std::unique_ptr<SwayVirtualPointer> pointer(new SwayVirtualPointer);
    // moveTo() divides the screen by this extent, so it is set before the device can be used.
    pointer->setExtent(WaylandDesktop::kWidth, WaylandDesktop::kHeight);
    pointer->m_display = wl_display_connect(socket.c_str());
    if (!pointer->m_display) {
        if (why)
            *why = "no Wayland display at " + socket;
        return nullptr;
    }
    pointer->m_registry = wl_display_get_registry(pointer->m_display);
    SwayGlobals found;
    wl_registry_add_listener(pointer->m_registry, &kSwayRegistryListener, &found);
    // The announcements arrive during this round trip; before it, both fields of `found` are still
    // null.
    wl_display_roundtrip(pointer->m_display);
    pointer->m_seat = found.seat;
    pointer->m_manager = found.manager;
    if (!pointer->m_manager || !pointer->m_seat) {
        if (why)
            *why = "sway offers no virtual pointer";
        return nullptr;
    }
    // The arguments follow "?on": the seat, then a null holding the place of the new object's id,
    // which libwayland fills in.
    pointer->m_pointer = wl_proxy_marshal_flags(
        pointer->m_manager, kManagerCreate, &kPointerInterface, 1, 0, pointer->m_seat, nullptr);
    if (!pointer->sync()) {
        if (why)
            *why = "sway closed the display";
        return nullptr;
    }
    return pointer;
}

// Also runs when connect() gives up halfway, hence the null checks. The proxies belong to the
// display, so it is disconnected last.
SwayVirtualPointer::~SwayVirtualPointer()
{
    if (m_pointer)
        wl_proxy_marshal_flags(m_pointer, kDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    if (m_manager)
        wl_proxy_marshal_flags(m_manager, kManagerDestroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
    if (m_seat)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_seat));
    if (m_registry)
        wl_registry_destroy(m_registry);
    if (m_display)
        wl_display_disconnect(m_display);
}

// Milliseconds of the steady clock, as a device stamps its events: a client
// tells a double click from two clicks by them.
unsigned SwayVirtualPointer::now()
{
    return unsigned(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

bool SwayVirtualPointer::sync()
{
    // The round trip returns the number of events dispatched, so 0 is success and only -1 means
    // failure.
    return wl_display_roundtrip(m_display) >= 0;
}

bool SwayVirtualPointer::moveTo(int x, int y)
{
    // The position is sent as a fraction of the extent: x = 640 of 1280 is the middle, but of 2560
    // only a quarter across.
    wl_proxy_marshal_flags(m_pointer, kMotionAbsolute, nullptr, 1, 0, now(), uint32_t(x), uint32_t(y),
        uint32_t(m_width), uint32_t(m_height));
    wl_proxy_marshal_flags(m_pointer, kFrame, nullptr, 1, 0);
    return sync();
}

bool SwayVirtualPointer::button(bool down)
{
    // Carries no position: the press lands wherever the last moveTo() left the pointer.
    wl_proxy_marshal_flags(m_pointer, kButton, nullptr, 1, 0, now(), kSwayLeftButton,
        uint32_t(down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED));
    wl_proxy_marshal_flags(m_pointer, kFrame, nullptr, 1, 0);
    return sync();
}

} // namespace kvtest
