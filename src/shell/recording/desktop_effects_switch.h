// DesktopEffectsSwitch: switches the desktop's effects off for a recording
// and puts back exactly what it changed. What is switched off comes from
// the profile (a value of exactly 1 switches its effect off; the cursor
// shadow always goes), and the display's acceleration level is set to the
// configured one when that differs. Restore puts back the very settings
// that were changed at the start, whatever the profile says by then, and
// runs once; the destructor restores too, so an ended, failed or abandoned
// recording leaves the desktop as it found it. GUI-free; one thread.
#pragma once

#include "platform/desktop_effects.h"

#include <utility>
#include <vector>

namespace kv {

// The profile's wishes: 1 switches an effect off, anything else leaves it;
// accelerationLevel is the level to record with (0 to 5; any other value
// leaves the level alone).
struct EffectsWanted {
    int allEffects = 0;
    int menuFade = 1;
    int menuShadow = 1;
    int tooltipAnimation = 1;
    int menuAnimation = 1;
    int listBoxSmoothScrolling = 1;
    int gradientCaptions = 0;
    int comboBoxAnimation = 1;
    int accelerationLevel = -1;
};

// Reads the wishes from the profile; the acceleration level defaults to
// currentLevel.
EffectsWanted EffectsWantedFromProfile(int currentLevel);

class DesktopEffectsSwitch {
public:
    explicit DesktopEffectsSwitch(DesktopEffects& effects)
        : m_effects(&effects)
    {
    }
    ~DesktopEffectsSwitch() { Restore(); }
    DesktopEffectsSwitch(const DesktopEffectsSwitch&) = delete;
    DesktopEffectsSwitch& operator=(const DesktopEffectsSwitch&) = delete;

    // Tests put in a desktop of their own; only between recordings.
    void setEffects(DesktopEffects& effects) { m_effects = &effects; }
    DesktopEffects& effects() const { return *m_effects; }

    // Switches off what is wanted; true when the cursor shadow was on.
    bool SwitchOff(const EffectsWanted& wanted);
    void Restore();

private:
    DesktopEffects* m_effects;
    std::vector<std::pair<DesktopEffect, bool>> m_changed; // with the value before
    int m_levelBefore = -1; // -1: the level was not changed
};

} // namespace kv
