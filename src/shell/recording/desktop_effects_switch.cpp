#include "shell/recording/desktop_effects_switch.h"

#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/atomic_file.h"
#include "platform/profile_register.h"

#include <algorithm>
#include <array>
#include <mutex>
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

// One line of a marker: an effect of a desktop and the setting that puts it
// back. An empty desktop: a marker written before lines named their desktop.
struct Line {
    std::string desktop;
    DesktopEffect effect;
    bool on;
    bool operator==(const Line&) const = default;
};

struct Marker {
    std::vector<Line> lines;
    bool told = false; // the user was told that the desktop refused
};

// Guards every change of a marker file: read, merged and written whole.
std::mutex& MarkerLock()
{
    static std::mutex lock;
    return lock;
}

const char* NameOf(DesktopEffect effect)
{
    for (auto [e, name] : kEffectNames)
        if (e == effect)
            return name;
    return "";
}

// What a marker lists; lines it does not know are skipped.
Marker ReadMarker(const std::filesystem::path& marker)
{
    Marker read;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(marker, bytes, kMarkerLimit))
        return read;
    const std::string text(bytes.begin(), bytes.end());
    std::string desktop;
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
        if (name == "Desktop") {
            desktop = value;
            continue;
        }
        if (value != "0" && value != "1")
            continue;
        if (name == "Told")
            read.told = value == "1";
        for (auto [e, n] : kEffectNames)
            if (name == n)
                read.lines.push_back({ desktop, e, value == "1" });
    }
    return read;
}

// Writes the marker, or removes it when it lists nothing.
bool WriteMarkerFile(const std::filesystem::path& marker, Marker listed)
{
    std::error_code ec;
    if (listed.lines.empty())
        return std::filesystem::remove(marker, ec) || !ec;
    // The lines of no desktop (an older marker's) go before the first
    // "Desktop" line.
    std::stable_partition(
        listed.lines.begin(), listed.lines.end(), [](const Line& l) { return l.desktop.empty(); });
    std::string text;
    std::string desktop;
    for (const Line& line : listed.lines) {
        if (line.desktop != desktop)
            text += "Desktop " + line.desktop + "\n";
        desktop = line.desktop;
        text += std::string(NameOf(line.effect)) + (line.on ? " 1\n" : " 0\n");
    }
    if (listed.told)
        text += "Told 1\n";
    std::filesystem::create_directories(marker.parent_path(), ec);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const FileResult written = WriteFileAtomically(marker, { { bytes, text.size() } });
    if (!written)
        msglog_add("The desktop effects marker could not be written: %s\n", written.error.c_str());
    return written.ok;
}

// Removes one line equal to each of gone.
void RemoveLines(std::vector<Line>& lines, const std::vector<Line>& gone)
{
    for (const Line& g : gone)
        if (auto found = std::find(lines.begin(), lines.end(), g); found != lines.end())
            lines.erase(found);
}

std::vector<Line> LinesOf(
    const std::string& desktop, const std::vector<std::pair<DesktopEffect, bool>>& settings)
{
    std::vector<Line> lines;
    for (auto [effect, on] : settings)
        lines.push_back({ desktop, effect, on });
    return lines;
}

// Replaces the lines `gone` of the marker with `added`; with refused, the
// user is to be told unless the marker says they were. Whether to tell.
bool UpdateMarker(const std::filesystem::path& marker, const std::vector<Line>& gone,
    const std::vector<Line>& added, bool refused, bool* written = nullptr)
{
    std::lock_guard guard(MarkerLock());
    Marker listed = ReadMarker(marker);
    RemoveLines(listed.lines, gone);
    listed.lines.insert(listed.lines.end(), added.begin(), added.end());
    const bool tell = refused && !listed.told && !listed.lines.empty();
    listed.told = listed.told || tell;
    const bool ok = WriteMarkerFile(marker, listed);
    if (written)
        *written = ok;
    return tell && ok;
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

std::string RefusedRestoreMessage(const std::string& desktop)
{
    std::string text = Translated(
        "%1 did not put its effects back as they were before the recording. Kelvo tries again at its next "
        "start.");
    if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, desktop);
    return text;
}

bool DesktopEffectsSwitch::SwitchOff(const EffectsWanted& wanted)
{
    Restore();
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
    // Only what was switched stays listed.
    if (m_listed != m_changed)
        WriteMarker();
    return cursorShadow;
}

bool DesktopEffectsSwitch::WriteMarker()
{
    if (m_marker.empty())
        return true;
    const std::string desktop = m_effects->DesktopName();
    bool written = false;
    UpdateMarker(m_marker, LinesOf(desktop, m_listed), LinesOf(desktop, m_changed), false, &written);
    if (written)
        m_listed = m_changed;
    return written;
}

std::string DesktopEffectsSwitch::Restore()
{
    if (m_levelBefore >= 0)
        m_effects->SetAccelerationLevel(m_levelBefore);
    m_levelBefore = -1;
    // All effects first (it governs the others), then the rest in the order
    // they went off.
    std::vector<std::pair<DesktopEffect, bool>> refused;
    for (auto [effect, before] : m_changed)
        if (effect == DesktopEffect::AllEffects && !m_effects->Set(effect, before))
            refused.emplace_back(effect, before);
    for (auto [effect, before] : m_changed)
        if (effect != DesktopEffect::AllEffects && !m_effects->Set(effect, before))
            refused.emplace_back(effect, before);
    m_changed.clear();
    const std::string desktop = m_effects->DesktopName();
    if (!refused.empty())
        msglog_add("%s refused to put back %zu desktop effects after the recording\n", desktop.c_str(),
            refused.size());
    if (m_marker.empty() || (m_listed.empty() && refused.empty()))
        return {};
    // What was refused stays listed, no longer as this switch's own: the
    // next start tries again.
    const bool tell
        = UpdateMarker(m_marker, LinesOf(desktop, m_listed), LinesOf(desktop, refused), !refused.empty());
    m_listed.clear();
    return tell ? RefusedRestoreMessage(desktop) : std::string();
}

DesktopEffectsSwitch::LeftOver DesktopEffectsSwitch::RestoreLeftOver(DesktopEffects& effects,
    const std::filesystem::path& marker, std::chrono::steady_clock::time_point deadline)
{
    LeftOver result;
    Marker listed;
    {
        std::lock_guard guard(MarkerLock());
        std::error_code ec;
        if (std::filesystem::symlink_status(marker, ec).type() == std::filesystem::file_type::not_found) {
            result.markerGone = true;
            return result;
        }
        listed = ReadMarker(marker);
    }
    const std::string desktop = effects.DesktopName();
    std::vector<Line> done; // put back, or nothing to put back here
    // A desktop this program has no switch for leaves every line alone.
    for (const Line& line : desktop.empty() ? std::vector<Line> {} : listed.lines) {
        if (!line.desktop.empty() && line.desktop != desktop)
            continue; // another desktop's: put back there
        if (!effects.Governs(line.effect)) {
            done.push_back(line);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            ++result.refused; // not tried in time: the next start tries
        } else if (effects.Set(line.effect, line.on)) {
            done.push_back(line);
            ++result.putBack;
        } else {
            ++result.refused;
        }
    }
    result.tell = UpdateMarker(marker, done, {}, result.refused > 0);
    {
        std::lock_guard guard(MarkerLock());
        std::error_code ec;
        result.markerGone
            = std::filesystem::symlink_status(marker, ec).type() == std::filesystem::file_type::not_found;
    }
    msglog_add("Desktop effects left off by an earlier run: %zu put back, %zu still listed\n", result.putBack,
        listed.lines.size() - done.size());
    return result;
}

} // namespace kv
