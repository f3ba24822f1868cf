/*
 * Picks the hotkey backend from the session type and returns it behind the common interface, or
 * null with a reason. The X11 backend is a thin adapter that owns its GlobalHotkeys and registers
 * the requests one by one.
 */
#include "platform/hotkey_service.h"

#include "platform/global_hotkeys.h"
#include "platform/portal_global_shortcuts.h"

#include <QDBusConnection>

namespace kv {

namespace {

// X11: one key grab per hotkey.
class X11HotkeyService : public HotkeyService {
public:
    explicit X11HotkeyService(std::unique_ptr<GlobalHotkeys> grabs)
        : m_grabs(std::move(grabs))
    {
    }

    std::vector<int> Bind(const std::vector<HotkeyRequest>& keys) override
    {
        std::vector<int> results;
        // A refused key does not stop the loop, so results[i] belongs to keys[i].
        for (const HotkeyRequest& key : keys)
            results.push_back(m_grabs->Register(key.id, key.modifierCode, key.virtualKey));
        return results;
    }

private:
    std::unique_ptr<GlobalHotkeys> m_grabs;
};

} // namespace

std::unique_ptr<HotkeyService> openHotkeyService(
    DesktopSessionType session, WindowId target, uint32_t message, std::string* why)
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return nullptr;
    };
    switch (session) {
    case DesktopSessionType::X11: {
        std::unique_ptr<GlobalHotkeys> grabs = GlobalHotkeys::open({}, target, message);
        if (!grabs)
            return fail("no connection to the X display");
        return std::make_unique<X11HotkeyService>(std::move(grabs));
    }
    case DesktopSessionType::Wayland:
        // The portal gets `why` itself and reports its own reason, so `fail` is not used here.
        return PortalGlobalShortcuts::open(QDBusConnection::sessionBus(), target, message, why);
    case DesktopSessionType::None:
        break;
    }
    return fail("no desktop session");
}

} // namespace kv
