// The "Capture Setting" page's values: the eight desktop effects a recording
// may switch off (profile section `config`, 1 = switch it off) and the
// display's hardware-acceleration level (0 full … 5 none) with its texts.
#pragma once

#include "platform/desktop_effects.h"
#include "platform/profile_register.h"

#include <array>
#include <string_view>

namespace kv {

struct CaptureEffect {
    const IntSetting* setting;
    const char* text;
    DesktopEffect effect;
};

// In the page's order: "Disable all possible effects" first.
const std::array<CaptureEffect, 8>& CaptureEffects();

// Whether a box can do anything on this desktop, and if not, why.
enum class EffectAvailability {
    Available,
    NoDesktopSwitch, // the desktop has no switch this program knows
    SwitchIgnored, // the desktop's switch does nothing in this session
    NotGoverned, // the desktop's switch does not govern this effect
    Unreadable, // the desktop's switch did not answer
};
// switchAnswers: whether the desktop's switch could be read.
EffectAvailability EffectAvailable(const DesktopEffects& desktop, DesktopEffect effect, bool switchAnswers);
// The tip of a box that is not available; "%1" stands for the desktop's name.
const char* EffectUnavailableTip(EffectAvailability availability);

// The sentence naming what a recording switches off on the desktop of that
// name (empty: a desktop without a switch this program knows); "%1" stands
// for the name.
const char* SwitchedEffectsText(std::string_view desktopName);

// What the page says where the acceleration level is not known: nothing is
// changed.
const char* UnknownAccelerationText();

// The description of an acceleration level; levels outside 0 to 4 get the
// text of level 5.
const char* AccelerationLevelText(int level);

// The acceleration level the page shows: the stored value, with the driver's
// current level as the default. -1 (or any value outside 0 to 5) means the
// level is not known: the slider is disabled.
int ShownAccelerationLevel(int driverLevel);
inline bool AccelerationLevelKnown(int level)
{
    return level >= 0 && level <= 5;
}

} // namespace kv
