// Switching the desktop's effects off for a recording: what the profile
// asks for goes off, and exactly what was changed comes back, once.
#include "shell/recording/desktop_effects_switch.h"
#include "shell/recording/fake_desktop_effects.h"

#include <gtest/gtest.h>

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
        (std::vector<std::pair<E, bool>> { { E::CursorShadow, true }, { E::MenuFade, false },
            { E::MenuShadow, true }, { E::TooltipAnimation, true }, { E::MenuAnimation, true },
            { E::ListBoxSmoothScrolling, true }, { E::ComboBoxAnimation, true } }));
    effects.Restore();
    EXPECT_EQ(desktop.changes.size(), 7u) << "restored once";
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

} // namespace
} // namespace kv
