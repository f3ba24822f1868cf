// HotkeyService: the recording hotkeys as the desktop offers them. On an X11
// session they are key grabs on the root window (GlobalHotkeys); on a Wayland
// session they are the desktop portal's global shortcuts, where the desktop
// offers them. Either way a pressed hotkey posts `message` with wparam = the
// hotkey's id and lparam 0 to the target window (message_bus.h), so the
// receiver cannot tell the services apart.
//
// Threads: GUI thread only. The portal's answers arrive through the GUI
// thread's event loop: Bind runs a local event loop until the desktop has
// answered (the desktop may ask the user first), as a modal dialog does.
#pragma once

#include "platform/desktop_session.h"
#include "platform/message_bus.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

// A hotkey to bind: its id, the modifier code (bit 0 Ctrl, bit 1 Alt, bit 2
// Shift) and virtual key of the hotkey table, and how the desktop may show
// it to the user (a short stable name and a sentence).
struct HotkeyRequest {
    int id = 0;
    int modifierCode = 0;
    int virtualKey = 0;
    std::string name;
    std::string description;
};

class HotkeyService {
public:
    virtual ~HotkeyService() = default;

    // Binds every request under its id, replacing what the ids held. One
    // result per request, in order: 0 when the hotkey is bound, otherwise
    // the service's error code (never 0).
    virtual std::vector<int> Bind(const std::vector<HotkeyRequest>& keys) = 0;
    // The desktop's own name of what triggers `id`, when the desktop chose
    // it (a portal may let the user pick another key); empty otherwise.
    virtual std::string TriggerText(int /*id*/) const { return {}; }
};

// The service of this session: key grabs on X11, the portal's global
// shortcuts on Wayland. None when the session has no hotkeys to offer (no
// display, or a desktop whose portal has no global shortcuts); `why` then
// says which.
std::unique_ptr<HotkeyService> openHotkeyService(
    DesktopSessionType session, WindowId target, uint32_t message, std::string* why = nullptr);

} // namespace kv
