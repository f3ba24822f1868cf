#include "dialogs/capture/capture_effects.h"

namespace kv {

const std::array<CaptureEffect, 8>& CaptureEffects()
{
    static const std::array<CaptureEffect, 8> effects { {
        { &setting::all_effects, "Disable all possible effects" },
        { &setting::menu_fade, "Disable fading menus and tooltips" },
        { &setting::menu_shadow, "Disable menu shadows" },
        { &setting::combox_anim, "Disable slide-open effect for combo boxes" },
        { &setting::listbox_anum, "Disable smooth-scrolling for list boxes" },
        { &setting::gradient_bar, "Disable gradients on window title bars" },
        { &setting::tooltip_anim, "Disable tooltip animation" },
        { &setting::menu_anim, "Disable menu animation" },
    } };
    return effects;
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
    default:
        return "Disable all accelerations. Use this setting only if your computer frequently stops "
               "responding or "
               "has other severe problems.";
    }
}

int ShownAccelerationLevel(int driverLevel)
{
    return ReadSetting(setting::acceleration_level, driverLevel);
}

} // namespace kv
