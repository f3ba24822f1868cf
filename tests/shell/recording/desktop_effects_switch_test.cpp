// Switching the desktop's effects off for a recording: what the profile
// asks for goes off, and exactly what was changed comes back, once.
#include "shell/recording/desktop_effects_switch.h"
#include "support/fake_desktop_effects.h"

#include "support/temp_dir.h"
#include "support/unwritten_fifo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <utility>

namespace kv {
namespace {

using E = DesktopEffect;

std::map<E, bool> allOn()
{
    std::map<E, bool> on;
    for (E e : { E::AllEffects, E::CursorShadow, E::MenuFade, E::MenuShadow, E::TooltipAnimation,
             E::MenuAnimation, E::ListBoxSmoothScrolling, E::GradientCaptions, E::ComboBoxAnimation })
        on[e] = true;
    return on;
}

TEST(DesktopEffectsSwitch, TheDefaultsSwitchOffTheirEffectsAndRestoreThemOnce)
{
    kvtest::FakeDesktopEffects desktop;
    desktop.settings = allOn();
    desktop.settings[E::MenuFade] = false; // already off before the recording
    DesktopEffectsSwitch effects(desktop);
    EXPECT_TRUE(effects.SwitchOff(EffectsWanted {})) << "the cursor shadow was on";
    for (auto [effect, on] : desktop.settings) {
        const bool leftAlone = effect == E::GradientCaptions || effect == E::AllEffects;
        EXPECT_EQ(on, leftAlone) << int(effect);
    }
    desktop.changes.clear();
    effects.Restore();
    EXPECT_EQ(desktop.changes,
        (std::vector<std::pair<E, bool>> { { E::CursorShadow, true }, { E::MenuShadow, true },
            { E::TooltipAnimation, true }, { E::MenuAnimation, true }, { E::ListBoxSmoothScrolling, true },
            { E::ComboBoxAnimation, true } }))
        << "menu fades were off: nothing to put back";
    effects.Restore();
    EXPECT_EQ(desktop.changes.size(), 6u) << "restored once";
}

TEST(DesktopEffectsSwitch, OnlyOnesSwitchOffAndAllEffectsComesBackFirst)
{
    kvtest::FakeDesktopEffects desktop;
    desktop.settings = allOn();
    desktop.settings.erase(E::MenuShadow); // cannot be read
    EffectsWanted wanted;
    wanted.allEffects = 1;
    wanted.gradientCaptions = 1;
    wanted.menuFade = 2; // only exactly 1 counts
    wanted.tooltipAnimation = 0;
    wanted.menuAnimation = 0;
    wanted.listBoxSmoothScrolling = 0;
    wanted.comboBoxAnimation = 0;
    {
        DesktopEffectsSwitch effects(desktop);
        effects.SwitchOff(wanted);
        EXPECT_EQ(desktop.changes,
            (std::vector<std::pair<E, bool>> {
                { E::CursorShadow, false }, { E::GradientCaptions, false }, { E::AllEffects, false } }));
        desktop.changes.clear();
    } // an abandoned recording restores too
    EXPECT_EQ(desktop.changes,
        (std::vector<std::pair<E, bool>> {
            { E::AllEffects, true }, { E::CursorShadow, true }, { E::GradientCaptions, true } }));

    // Nothing readable (the X11 desktop): nothing changes, no shadow known.
    kvtest::FakeDesktopEffects bare;
    DesktopEffectsSwitch none(bare);
    EXPECT_FALSE(none.SwitchOff(wanted));
    none.Restore();
    EXPECT_TRUE(bare.changes.empty());
    EXPECT_TRUE(bare.levelChanges.empty());
}

TEST(DesktopEffectsSwitch, TheAccelerationLevelChangesOnlyToAValidDifferentLevelAndComesBack)
{
    struct Case {
        int current, configured;
        std::vector<int> changes;
    };
    const Case cases[] = {
        { 3, 3, {} },
        { 3, 0, { 0, 3 } },
        { 0, 5, { 5, 0 } },
        { -1, 2, {} }, // the level cannot be read
        { 2, -1, {} }, // nor written back as unknown
        { 2, 7, {} },
    };
    for (const Case& c : cases) {
        kvtest::FakeDesktopEffects desktop;
        desktop.level = c.current;
        DesktopEffectsSwitch effects(desktop);
        EffectsWanted wanted;
        wanted.accelerationLevel = c.configured;
        effects.SwitchOff(wanted);
        effects.Restore();
        EXPECT_EQ(desktop.levelChanges, c.changes) << c.current << " " << c.configured;
        EXPECT_EQ(desktop.level, c.current);
    }
}

// A desktop whose one switch governs several effects: what the first of
// them read is what comes back, whatever order the rest go off in.
class OneSwitchDesktop : public DesktopEffects {
public:
    bool Governs(DesktopEffect effect) const override { return effect != E::CursorShadow; }
    std::optional<bool> Get(DesktopEffect effect) override
    {
        return Governs(effect) ? std::optional<bool>(on) : std::nullopt;
    }
    bool Set(DesktopEffect effect, bool value) override
    {
        if (!Governs(effect))
            return false;
        on = value;
        ++writes;
        return true;
    }
    int AccelerationLevel() override { return -1; }
    int SetAccelerationLevel(int) override { return -1; }
    bool on = true;
    int writes = 0;
};

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopEffectsSwitch, OneSwitchForSeveralEffectsComesBackAsItWas)
{
    EffectsWanted everything;
    everything.allEffects = 1;
    everything.gradientCaptions = 1;
    for (bool before : { true, false }) {
        OneSwitchDesktop desktop;
        desktop.on = before;
        DesktopEffectsSwitch effects(desktop);
        effects.SwitchOff(everything);
        EXPECT_FALSE(desktop.on);
        effects.Restore();
        EXPECT_EQ(desktop.on, before);
        EXPECT_EQ(desktop.writes, before ? 2 : 0);
    }
}

// Notes what the marker held each time an effect was switched off.
class MarkerWatchingDesktop : public kvtest::FakeDesktopEffects {
public:
    explicit MarkerWatchingDesktop(std::filesystem::path marker)
        : m_marker(std::move(marker))
    {
    }
    bool Set(DesktopEffect effect, bool on) override
    {
        if (!on)
            markerAtChange.push_back(ReadText(m_marker));
        return FakeDesktopEffects::Set(effect, on);
    }
    std::vector<std::string> markerAtChange;

private:
    std::filesystem::path m_marker;
};

const std::string kHeader = "Desktop Test desktop\n";

TEST(DesktopEffectsSwitch, AMarkerListsWhatIsOffUntilItIsBack)
{
    kvtest::TempDir dir;
    const std::filesystem::path marker = dir / "data" / "desktop_effects_off";
    MarkerWatchingDesktop desktop(marker);
    desktop.settings = { { E::MenuFade, true }, { E::MenuShadow, false }, { E::AllEffects, true } };
    EffectsWanted wanted;
    wanted.allEffects = 1;
    {
        DesktopEffectsSwitch effects(desktop);
        effects.setMarker(marker);
        effects.SwitchOff(wanted);
        EXPECT_EQ(desktop.markerAtChange,
            (std::vector<std::string> { kHeader + "MenuFade 1\n", kHeader + "MenuFade 1\nAllEffects 1\n" }))
            << "each change is listed before the desktop hears of it";
        EXPECT_EQ(ReadText(marker), kHeader + "MenuFade 1\nAllEffects 1\n");
        effects.Restore();
        EXPECT_FALSE(std::filesystem::exists(marker));
    }

    // A run that ended during a recording: the next start puts it back.
    {
        kvtest::FakeDesktopEffects elsewhere;
        DesktopEffectsSwitch effects(desktop);
        effects.setMarker(marker);
        effects.SwitchOff(wanted);
        ASSERT_TRUE(std::filesystem::exists(marker));
        // "Killed": the marker stays as it was and nothing is put back here.
        effects.setMarker({});
        effects.setEffects(elsewhere);
    }
    EXPECT_FALSE(desktop.settings[E::MenuFade]);
    desktop.changes.clear();
    desktop.refuse = true; // a desktop that is not there yet: the marker stays
    EXPECT_FALSE(DesktopEffectsSwitch::RestoreLeftOver(desktop, marker).markerGone);
    EXPECT_EQ(ReadText(marker), kHeader + "MenuFade 1\nAllEffects 1\nTold 1\n");
    desktop.refuse = false;
    EXPECT_TRUE(DesktopEffectsSwitch::RestoreLeftOver(desktop, marker).markerGone);
    EXPECT_EQ(desktop.changes,
        (std::vector<std::pair<E, bool>> { { E::MenuFade, true }, { E::AllEffects, true } }));
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(DesktopEffectsSwitch::RestoreLeftOver(desktop, marker).markerGone)
        << "no marker, nothing to do";
    EXPECT_EQ(desktop.changes.size(), 2u);

    // What the start could not put back stays listed through a recording.
    std::ofstream(marker) << "MenuFade 1\n";
    desktop.settings[E::MenuFade] = false;
    desktop.settings[E::AllEffects] = true;
    {
        DesktopEffectsSwitch effects(desktop);
        effects.setMarker(marker);
        effects.Restore(); // nothing of its own to put back: the marker stays
        EXPECT_EQ(ReadText(marker), "MenuFade 1\n");
        effects.SwitchOff(wanted);
        EXPECT_EQ(ReadText(marker), "MenuFade 1\n" + kHeader + "AllEffects 1\n");
        effects.Restore();
        EXPECT_EQ(ReadText(marker), "MenuFade 1\n");
    }

    // A damaged marker: only what it lists in full comes back.
    std::ofstream(marker) << "MenuShadow 1\nMenuFade\nNoSuchEffect 1\nAllEffects 2\n\xff\xfe 0";
    desktop.changes.clear();
    EXPECT_TRUE(DesktopEffectsSwitch::RestoreLeftOver(desktop, marker).markerGone);
    EXPECT_EQ(desktop.changes, (std::vector<std::pair<E, bool>> { { E::MenuShadow, true } }));
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// A marker that is not what it seems is not waited on or read whole.
TEST(DesktopEffectsSwitch, AMarkerThatIsAFifoOrHugeIsNotRead)
{
    kvtest::TempDir dir;
    kvtest::FakeDesktopEffects desktop;
    desktop.settings = allOn();
    {
        kvtest::UnwrittenFifo fifo(dir / "fifo" / "desktop_effects_off");
        ASSERT_TRUE(fifo.made());
        EXPECT_TRUE(fifo.returnsWithoutAWriter(
            [&] { return DesktopEffectsSwitch::RestoreLeftOver(desktop, fifo.path()); }));
    }
    const std::filesystem::path huge = dir / "huge" / "desktop_effects_off";
    std::filesystem::create_directories(huge.parent_path());
    std::ofstream(huge) << "MenuFade 1\n";
    std::error_code ec;
    std::filesystem::resize_file(huge, uint64_t(64) << 30, ec);
    if (ec)
        GTEST_SKIP() << "no sparse file of 64 GB here: " << ec.message();
    EXPECT_NO_THROW(DesktopEffectsSwitch::RestoreLeftOver(desktop, huge));
    EXPECT_TRUE(desktop.changes.empty());
}

// A desktop that refuses to turn its effects back on: they stay listed for
// the next start, through later recordings, and the user is told once.
TEST(DesktopEffectsSwitch, ARefusedRestoreStaysListedAndIsToldOnce)
{
    kvtest::TempDir dir;
    const std::filesystem::path marker = dir / "desktop_effects_off";
    kvtest::FakeDesktopEffects desktop;
    desktop.settings = { { E::MenuFade, true } };
    desktop.refuseTurningOn = true;
    const EffectsWanted wanted;
    DesktopEffectsSwitch effects(desktop);
    effects.setMarker(marker);
    effects.SwitchOff(wanted);
    EXPECT_EQ(effects.Restore(), RefusedRestoreMessage("Test desktop"));
    EXPECT_FALSE(desktop.settings[E::MenuFade]);
    EXPECT_EQ(ReadText(marker), kHeader + "MenuFade 1\nTold 1\n");

    // Nothing more is switched off: the effects are off already. The start
    // after tries again, and says nothing more.
    effects.SwitchOff(wanted);
    EXPECT_EQ(effects.Restore(), "");
    const auto refused = DesktopEffectsSwitch::RestoreLeftOver(desktop, marker);
    EXPECT_EQ(refused.refused, 1u);
    EXPECT_FALSE(refused.tell);
    EXPECT_EQ(ReadText(marker), kHeader + "MenuFade 1\nTold 1\n");

    desktop.refuseTurningOn = false;
    const auto back = DesktopEffectsSwitch::RestoreLeftOver(desktop, marker);
    EXPECT_EQ(back.putBack, 1u);
    EXPECT_TRUE(back.markerGone);
    EXPECT_TRUE(desktop.settings[E::MenuFade]);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

// Each desktop puts back only its own lines; those of effects it has no
// switch for are dropped; a start that runs out of time leaves the rest.
TEST(DesktopEffectsSwitch, OnlyTheDesktopThatWasSwitchedPutsItBack)
{
    kvtest::TempDir dir;
    const std::filesystem::path marker = dir / "desktop_effects_off";
    kvtest::FakeDesktopEffects gnome;
    gnome.name = "GNOME";
    gnome.settings = { { E::AllEffects, false } };
    kvtest::FakeDesktopEffects xfce;
    xfce.name = "Xfce";
    xfce.settings = { { E::AllEffects, false }, { E::CursorShadow, false } };
    const std::string text = "Desktop GNOME\nAllEffects 1\nCursorShadow 1\nMenuShadow 1\n";
    std::ofstream(marker) << text;

    const auto elsewhere = DesktopEffectsSwitch::RestoreLeftOver(xfce, marker);
    EXPECT_TRUE(xfce.changes.empty());
    EXPECT_FALSE(elsewhere.markerGone);
    EXPECT_EQ(ReadText(marker), text);

    const auto late = DesktopEffectsSwitch::RestoreLeftOver(gnome, marker, std::chrono::steady_clock::now());
    EXPECT_TRUE(gnome.changes.empty()) << "past the deadline nothing is tried";
    EXPECT_EQ(late.refused, 1u);
    EXPECT_EQ(ReadText(marker), "Desktop GNOME\nAllEffects 1\nTold 1\n");

    const auto home = DesktopEffectsSwitch::RestoreLeftOver(gnome, marker);
    EXPECT_EQ(gnome.changes, (std::vector<std::pair<E, bool>> { { E::AllEffects, true } }));
    EXPECT_TRUE(home.markerGone);

    // A recording's lines name the desktop it switched.
    EffectsWanted wanted;
    wanted.allEffects = 1;
    xfce.settings[E::AllEffects] = true;
    DesktopEffectsSwitch effects(xfce);
    effects.setMarker(marker);
    effects.SwitchOff(wanted);
    EXPECT_EQ(ReadText(marker), "Desktop Xfce\nAllEffects 1\n");
}

// A start's restore on a worker thread and a recording meet in the marker:
// neither loses the other's lines.
TEST(DesktopEffectsSwitch, ARecordingDuringTheStartsRestoreKeepsItsLines)
{
    kvtest::TempDir dir;
    const std::filesystem::path marker = dir / "desktop_effects_off";
    std::ofstream(marker) << kHeader << "AllEffects 1\n";
    kvtest::FakeDesktopEffects recorded;
    recorded.name = "Test desktop";
    recorded.settings = { { E::MenuFade, true } };
    EffectsWanted wanted;
    DesktopEffectsSwitch recording(recorded);
    recording.setMarker(marker);
    // The recording starts while the start puts back what the marker lists.
    class RecordingMeanwhile : public kvtest::FakeDesktopEffects {
    public:
        bool Set(DesktopEffect effect, bool on) override
        {
            if (meanwhile)
                std::exchange(meanwhile, nullptr)();
            return FakeDesktopEffects::Set(effect, on);
        }
        std::function<void()> meanwhile;
    } starting;
    starting.settings = { { E::AllEffects, false } };
    starting.meanwhile = [&] { recording.SwitchOff(wanted); };
    EXPECT_EQ(DesktopEffectsSwitch::RestoreLeftOver(starting, marker).putBack, 1u);
    EXPECT_EQ(ReadText(marker), kHeader + "MenuFade 1\n");
    recording.Restore();
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
} // namespace kv
