#include "shell/recording/desktop_effects_switch.h"

#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/atomic_file.h"
#include "platform/profile_register.h"

#include <array>
#include <string>
#include <system_error>

namespace kv {

namespace {

// The marker's names of the effects, one "name value" line each.
constexpr std::array<std::pair<DesktopEffect, const char*>, 9> kEffectNames { {
    { DesktopEffect::AllEffects, "AllEffects" },
    { DesktopEffect::CursorShadow, "CursorShadow" },
    { DesktopEffect::MenuFade, "MenuFade" },
    { DesktopEffect::MenuShadow, "MenuShadow" },
    { DesktopEffect::TooltipAnimation, "TooltipAnimation" },
    { DesktopEffect::MenuAnimation, "MenuAnimation" },
    { DesktopEffect::ListBoxSmoothScrolling, "ListBoxSmoothScrolling" },
    { DesktopEffect::GradientCaptions, "GradientCaptions" },
    { DesktopEffect::ComboBoxAnimation, "ComboBoxAnimation" },
} };

// A marker lists a few short lines; anything larger is not ours.
constexpr uint64_t kMarkerLimit = 4096;

using Settings = std::vector<std::pair<DesktopEffect, bool>>;

bool WriteSettings(const std::filesystem::path& marker, const Settings& settings)
{
    std::error_code ec;
    if (settings.empty())
        return std::filesystem::remove(marker, ec) || !ec;
    std::string text;
    for (auto [effect, on] : settings)
        for (auto [e, name] : kEffectNames)
            if (e == effect)
                text += std::string(name) + (on ? " 1\n" : " 0\n");
    std::filesystem::create_directories(marker.parent_path(), ec);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const FileResult written = WriteFileAtomically(marker, { { bytes, text.size() } });
    if (!written)
        msglog_add("The desktop effects marker could not be written: %s\n", written.error.c_str());
    return written.ok;
}

// The settings a marker lists; lines it does not know are skipped.
Settings ReadSettings(const std::filesystem::path& marker)
{
    Settings settings;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(marker, bytes, kMarkerLimit))
        return settings;
    const std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        const std::string name = line.substr(0, blank);
        const std::string value = line.substr(blank + 1);
        if (value != "0" && value != "1")
            continue;
        for (auto [e, n] : kEffectNames)
            if (name == n)
                settings.emplace_back(e, value == "1");
    }
    return settings;
}

} // namespace

std::filesystem::path DesktopEffectsMarker()
{
    return appServices().GetDataFolder() / "desktop_effects_off";
}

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
    // What an earlier run left off and the start could not put back stays
    // listed beside this recording's changes.
    m_leftOver = m_marker.empty() ? Settings {} : ReadSettings(m_marker);
    auto switchOff = [this](DesktopEffect effect) {
        const std::optional<bool> before = m_effects->Get(effect);
        if (!before.value_or(false))
            return false;
        // Listed in the marker before the change, so that a crash in
        // between still puts it back.
        m_changed.emplace_back(effect, true);
        if (!WriteMarker() || !m_effects->Set(effect, false))
            m_changed.pop_back();
        return true;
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
    if (m_markerWritten)
        WriteMarker();
    return cursorShadow;
}

bool DesktopEffectsSwitch::WriteMarker()
{
    if (m_marker.empty())
        return true;
    m_markerWritten = true;
    Settings listed = m_leftOver;
    listed.insert(listed.end(), m_changed.begin(), m_changed.end());
    return WriteSettings(m_marker, listed);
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
    if (m_markerWritten) {
        WriteMarker();
        m_markerWritten = false;
    }
}

bool DesktopEffectsSwitch::RestoreLeftOver(DesktopEffects& effects, const std::filesystem::path& marker)
{
    std::error_code ec;
    if (!std::filesystem::exists(marker, ec))
        return true;
    const Settings listed = ReadSettings(marker);
    Settings refused;
    for (auto [effect, on] : listed)
        if (!effects.Set(effect, on))
            refused.emplace_back(effect, on);
    msglog_add("Desktop effects left off by an earlier run: %zu put back, %zu refused\n",
        listed.size() - refused.size(), refused.size());
    return WriteSettings(marker, refused) && refused.empty();
}

} // namespace kv
