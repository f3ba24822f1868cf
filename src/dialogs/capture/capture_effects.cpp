/*
 * Ties each effect setting to its box text and desktop effect, and picks the sentences the page
 * shows. EffectAvailable reduces the desktop's state to one reason, which EffectUnavailableTip
 * turns into a text. Some texts hold "%1", which the caller has to replace with the desktop's
 * name. The acceleration functions stand apart: ShownAccelerationLevel gives a number and
 * AccelerationLevelText describes it.
 */
#include "dialogs/capture/capture_effects.h"

namespace kv {

const std::array<CaptureEffect, 8>& CaptureEffects()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The size is fixed at 8: a missing row would still compile and leave null pointers at the
    // end.
    static const std::array<CaptureEffect, 8> effects { {
        { &setting::all_effects, "Disable all possible effects", DesktopEffect::AllEffects },
        { &setting::menu_fade, "Disable fading menus and tooltips", DesktopEffect::MenuFade },
        { &setting::menu_shadow, "Disable menu shadows", DesktopEffect::MenuShadow },
        { &setting::combox_anim, "Disable slide-open effect for combo boxes",
            DesktopEffect::ComboBoxAnimation },
        { &setting::listbox_anum, "Disable smooth-scrolling for list boxes",
            DesktopEffect::ListBoxSmoothScrolling },
        { &setting::gradient_bar, "Disable gradients on window title bars", DesktopEffect::GradientCaptions },
        { &setting::tooltip_anim, "Disable tooltip animation", DesktopEffect::TooltipAnimation },
        { &setting::menu_anim, "Disable menu animation", DesktopEffect::MenuAnimation },
    } };
    return effects;
}

EffectAvailability EffectAvailable(const DesktopEffects& desktop, DesktopEffect effect, bool switchAnswers)
{
    // The checks run from the whole desktop down to the single effect, and the first that applies
    // is the reason given. A desktop whose switch is ignored here therefore reports SwitchIgnored
    // even for an effect it does not govern.
    if (desktop.DesktopName().empty())
        return EffectAvailability::NoDesktopSwitch;
    if (desktop.SwitchIgnoredHere())
        return EffectAvailability::SwitchIgnored;
    if (!desktop.Governs(effect))
        return EffectAvailability::NotGoverned;
    return switchAnswers ? EffectAvailability::Available : EffectAvailability::Unreadable;
}

const char* EffectUnavailableTip(EffectAvailability availability)
{
    switch (availability) {
    case EffectAvailability::Available:
        return "";
    case EffectAvailability::NoDesktopSwitch:
        return "Kelvo switches effects off only on GNOME, KDE Plasma and Xfce; this desktop is none of them.";
    case EffectAvailability::SwitchIgnored:
        return "%1 keeps its effects on in a Wayland session: no program can switch them off there.";
    case EffectAvailability::NotGoverned:
        return "%1 has no switch for this effect.";
    case EffectAvailability::Unreadable:
        return "%1 did not answer when asked for its effects setting.";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

const char* SwitchedEffectsText(std::string_view desktopName)
{
    // Tested first, as the last sentence would otherwise be returned with no name to put in its
    // "%1".
    if (desktopName.empty())
        return "This desktop has no effects that Kelvo can switch off while recording.";
    // GNOME's one switch is its animations; the others' is their compositor.
    if (desktopName == "GNOME")
        return "While recording, Kelvo can switch off GNOME's animations.";
    return "While recording, Kelvo can switch off the %1 compositor.";
}

const char* UnknownAccelerationText()
{
    return "No acceleration level is changed on this system: the display offers programs none to change.";
}

const char* AccelerationLevelText(int level)
{
    switch (level) {
    case 0:
        return "All accelerations are enabled. Use this setting if your computer has no problems. "
               "(Recommended)";
    case 1:
        return "Disable cursor and bitmap accelerations. Use this setting to correct problems with the mouse "
               "pointer, or to correct problems with corrupt images.";
    case 2:
        return "Disable all cursor and advanced drawing accelerations. Use this setting to correct drawing "
               "problems.";
    case 3:
        return "Disable all DirectDraw and Direct3D accelerations, as well as all cursor and advanced "
               "drawing "
               "accelerations. Use this setting to correct severe problems with DirectX accelerated "
               "applications.";
    case 4:
        return "Disable all but basic accelerations. Use this setting to correct more severe problems.";
    // Takes level 5 and also unknown levels such as -1, so test AccelerationLevelKnown before
    // showing this text.
    default:
        return "Disable all accelerations. Use this setting only if your computer frequently stops "
               "responding or "
               "has other severe problems.";
    }
}

int ShownAccelerationLevel(int driverLevel)
{
    // A stored 2 wins over a driver level of 0. Nothing is clamped here; AccelerationLevelKnown
    // judges the result.
    return ReadSetting(setting::acceleration_level, driverLevel);
}

} // namespace kv
