// DesktopEffects: the desktop's interface effects and the display driver's
// hardware-acceleration level, which a recording switches off or lowers
// while it runs so that the pictures it takes stay small and steady.
//
// A Linux desktop has one switch at most, and it governs several effects at
// once: GNOME's animations (the GSettings key org.gnome.desktop.interface
// enable-animations, through the gsettings program), KDE Plasma's compositor
// (KWin's /Compositor suspend and resume over D-Bus) and Xfce's compositor
// (xfconf's channel xfwm4, property /general/use_compositing, over D-Bus).
// Changing one of the effects a switch governs changes them all. The switch
// is the user's own setting, kept by the desktop: whoever turns it off puts it
// back. No desktop exposes an acceleration level. Elsewhere every effect
// reads as unknown and nothing changes.
//
// GUI thread: the calls wait for a helper program or a D-Bus answer (a hang
// is cut off after a few seconds).
#pragma once

#include "platform/desktop_session.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

enum class DesktopEffect {
    AllEffects,
    CursorShadow,
    MenuFade,
    MenuShadow,
    TooltipAnimation,
    MenuAnimation,
    ListBoxSmoothScrolling,
    GradientCaptions,
    ComboBoxAnimation,
};

class DesktopEffects {
public:
    virtual ~DesktopEffects() = default;
    // The desktop's name as users know it ("GNOME"); empty when the
    // desktop has no switch this program knows.
    virtual std::string DesktopName() const { return {}; }
    // True when the desktop's switch governs the effect (nothing is asked).
    virtual bool Governs(DesktopEffect) const { return false; }
    // True when the desktop has a switch that does nothing in this session
    // (KDE Plasma cannot suspend its compositor on Wayland): it then governs
    // no effect.
    virtual bool SwitchIgnoredHere() const { return false; }
    // The effect's setting; none when it cannot be read.
    virtual std::optional<bool> Get(DesktopEffect effect) = 0;
    // Changes it; false when it cannot be changed.
    virtual bool Set(DesktopEffect effect, bool on) = 0;
    // The driver's acceleration level (0 full … 5 none); -1 when unknown.
    virtual int AccelerationLevel() = 0;
    // Sets the level; the level before, or -1 when it cannot be set.
    virtual int SetAccelerationLevel(int level) = 0;
};

enum class DesktopKind { Other, Gnome, Kde, Xfce };

// The desktop named by XDG_CURRENT_DESKTOP's value (a colon-separated list,
// the most specific first; "ubuntu:GNOME" is GNOME).
DesktopKind desktopKindFrom(std::string_view currentDesktop);

// The effects of a kind of desktop in a kind of session. busAddress names
// the D-Bus bus to talk to; empty: the session bus.
std::unique_ptr<DesktopEffects> makeDesktopEffects(
    DesktopKind kind, const std::string& busAddress = {}, DesktopSessionType session = desktopSession());

// The effects of the desktop this process runs on, chosen at first use.
DesktopEffects& systemDesktopEffects();

} // namespace kv
