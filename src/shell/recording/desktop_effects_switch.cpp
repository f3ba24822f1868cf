#include "shell/recording/desktop_effects_switch.h"

#include "platform/profile_register.h"

namespace kv {

EffectsWanted EffectsWantedFromProfile(int currentLevel)
{
    EffectsWanted w;
    w.allEffects = ReadSetting(setting::all_effects);
    w.menuFade = ReadSetting(setting::menu_fade);
    w.menuShadow = ReadSetting(setting::menu_shadow);
    w.tooltipAnimation = ReadSetting(setting::tooltip_anim);
    w.menuAnimation = ReadSetting(setting::menu_anim);
    w.listBoxSmoothScrolling = ReadSetting(setting::listbox_anum);
    w.gradientCaptions = ReadSetting(setting::gradient_bar);
    w.comboBoxAnimation = ReadSetting(setting::combox_anim);
    w.accelerationLevel = ReadSetting(setting::acceleration_level, currentLevel);
    return w;
}

bool DesktopEffectsSwitch::SwitchOff(const EffectsWanted& wanted)
{
    Restore();
    auto switchOff = [this](DesktopEffect effect) {
        const std::optional<bool> before = m_effects->Get(effect);
        if (before && m_effects->Set(effect, false))
            m_changed.emplace_back(effect, *before);
        return before.value_or(false);
    };
    const bool cursorShadow = switchOff(DesktopEffect::CursorShadow);

    const int current = m_effects->AccelerationLevel();
    const int level = wanted.accelerationLevel;
    if (current >= 0 && level >= 0 && level <= 5 && level != current)
        m_levelBefore = m_effects->SetAccelerationLevel(level);

    const std::pair<int, DesktopEffect> rest[] = {
        { wanted.menuFade, DesktopEffect::MenuFade },
        { wanted.menuShadow, DesktopEffect::MenuShadow },
        { wanted.tooltipAnimation, DesktopEffect::TooltipAnimation },
        { wanted.menuAnimation, DesktopEffect::MenuAnimation },
        { wanted.listBoxSmoothScrolling, DesktopEffect::ListBoxSmoothScrolling },
        { wanted.gradientCaptions, DesktopEffect::GradientCaptions },
        { wanted.comboBoxAnimation, DesktopEffect::ComboBoxAnimation },
        { wanted.allEffects, DesktopEffect::AllEffects },
    };
    for (auto [value, effect] : rest)
        if (value == 1)
            switchOff(effect);
    return cursorShadow;
}

void DesktopEffectsSwitch::Restore()
{
    if (m_levelBefore >= 0)
        m_effects->SetAccelerationLevel(m_levelBefore);
    m_levelBefore = -1;
    // All effects first (it governs the others), then the rest in the order
    // they went off.
    for (auto [effect, before] : m_changed)
        if (effect == DesktopEffect::AllEffects)
            m_effects->Set(effect, before);
    for (auto [effect, before] : m_changed)
        if (effect != DesktopEffect::AllEffects)
            m_effects->Set(effect, before);
    m_changed.clear();
}

} // namespace kv
