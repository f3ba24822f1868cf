// DesktopEffects: the desktop's interface effects and the display driver's
// hardware-acceleration level, which a recording switches off or lowers
// while it runs so that the pictures it takes stay small and steady.
//
// On an X11 desktop none of these has a common counterpart: menu fades,
// shadows and animations belong to each toolkit, theme and compositor, and
// the X server exposes no acceleration level. The system implementation
// therefore reads every effect as unknown and changes nothing; a recording
// then has nothing to put back. Any thread, no state of its own.
#pragma once

#include <optional>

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
    // The effect's setting; none when it cannot be read.
    virtual std::optional<bool> Get(DesktopEffect effect) = 0;
    // Changes it for this session only (nothing is written to the user's
    // own settings); false when it cannot be changed.
    virtual bool Set(DesktopEffect effect, bool on) = 0;
    // The driver's acceleration level (0 full … 5 none); -1 when unknown.
    virtual int AccelerationLevel() = 0;
    // Sets the level; the level before, or -1 when it cannot be set.
    virtual int SetAccelerationLevel(int level) = 0;
};

DesktopEffects& systemDesktopEffects();

} // namespace kv
