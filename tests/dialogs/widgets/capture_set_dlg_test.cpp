// The "Capture Setting" page: effect boxes written at the click and put back
// by Cancel, "all effects" governing the others, and the acceleration level
// written by OK only while it is known.
#include "dialogs/capture/capture_effects.h"
#include "dialogs/widgets/capture/capture_set_dlg.h"
#include "support/fake_app_services.h"
#include "support/fake_desktop_effects.h"
#include "support/scoped_profile.h"
#include "support/widget_test_app.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace kv {
namespace {

class CaptureSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::widgetTestApp();
        for (const CaptureEffect& e : CaptureEffects())
            desktop.settings[e.effect] = true;
    }
    kvtest::FakeDesktopEffects desktop; // switches every box's effect
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped { services };
    kvtest::ScopedProfile profile;
};

TEST_F(CaptureSetDlgTest, BoxesWriteAtTheClickAndCancelPutsTheOpeningValuesBack)
{
    WriteSetting(setting::all_effects, 1);
    WriteSetting(setting::menu_fade, 0);
    CCaptureSetDlg page(2, nullptr, &desktop);
    EXPECT_TRUE(page.effectBox(0)->isChecked());
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE(page.effectBox(i)->isEnabled()) << i;
    EXPECT_FALSE(page.effectBox(1)->isChecked()); // its own stored value shows
    EXPECT_TRUE(page.effectBox(2)->isChecked()); // menu_shadow's default 1

    page.effectBox(0)->click();
    EXPECT_EQ(ReadSetting(setting::all_effects), 0);
    EXPECT_TRUE(page.effectBox(5)->isEnabled());
    page.effectBox(5)->click(); // gradients on title bars
    EXPECT_EQ(ReadSetting(setting::gradient_bar), 1);

    page.OnCancel();
    EXPECT_EQ(ReadSetting(setting::all_effects), 1);
    EXPECT_EQ(ReadSetting(setting::gradient_bar), 0);
    EXPECT_EQ(ReadSetting(setting::menu_fade), 0);
}

TEST_F(CaptureSetDlgTest, TheLevelIsWrittenOnlyWhenItIsKnown)
{
    {
        CCaptureSetDlg page(3, nullptr, &desktop); // nothing stored: the driver's level
        EXPECT_EQ(page.slider()->value(), 2);
        page.slider()->setValue(5);
        EXPECT_EQ(page.levelText()->text().toStdString(), AccelerationLevelText(0));
        page.OnOK();
        EXPECT_EQ(ReadSetting(setting::acceleration_level, -1), 0);
    }
    // Where the display has no level, a stored one is no level either: the
    // page says that nothing is changed and shows no slider.
    for (int stored : { 7, 2 }) {
        WriteSetting(setting::acceleration_level, stored);
        CCaptureSetDlg unknown(-1, nullptr, &desktop);
        EXPECT_FALSE(unknown.slider()->isEnabled());
        EXPECT_TRUE(unknown.slider()->isHidden());
        EXPECT_EQ(unknown.levelText()->text(),
            QStringLiteral("No acceleration level is changed on this system: "
                           "the display offers programs none to change."));
        for (const QLabel* label : unknown.findChildren<QLabel*>())
            EXPECT_TRUE(label->isHidden()
                || !label->text().contains(QLatin1String("acceleration"), Qt::CaseInsensitive)
                || label == unknown.levelText())
                << label->text().toStdString();
        unknown.OnOK();
        EXPECT_EQ(ReadSetting(setting::acceleration_level, -1), stored);
    }
}

// The page names what the desktop's switch turns off, and its boxes speak of
// this system's effects, while their source texts stay the translation keys.
TEST_F(CaptureSetDlgTest, ThePageNamesTheEffectsThisDesktopSwitches)
{
    const struct {
        const char* desktop;
        const char* line;
    } cases[] = {
        { "GNOME", "While recording, Kelvo can switch off GNOME's animations." },
        { "KDE Plasma", "While recording, Kelvo can switch off the KDE Plasma compositor." },
        { "Xfce", "While recording, Kelvo can switch off the Xfce compositor." },
        { "", "This desktop has no effects that Kelvo can switch off while recording." },
    };
    for (const auto& c : cases) {
        desktop.name = c.desktop;
        CCaptureSetDlg page(-1, nullptr, &desktop);
        EXPECT_EQ(page.switchedEffects()->text(), QLatin1String(c.line)) << c.desktop;
        EXPECT_FALSE(page.switchedEffects()->isHidden());
    }
    CCaptureSetDlg page(-1, nullptr, &desktop);
    EXPECT_EQ(page.effectBox(3)->text(), QStringLiteral("Disable drop-down list animations"));
    EXPECT_EQ(page.effectBox(4)->text(), QStringLiteral("Disable smooth scrolling"));
    services.setTranslation("Disable smooth-scrolling for list boxes", "Kein sanftes Rollen");
    CCaptureSetDlg translated(-1, nullptr, &desktop);
    EXPECT_EQ(translated.effectBox(4)->text(), QStringLiteral("Kein sanftes Rollen"));
}

TEST_F(CaptureSetDlgTest, BoxesTheDesktopCannotSwitchAreDisabledWithATipThatSaysWhy)
{
    using E = DesktopEffect;
    kvtest::FakeDesktopEffects none;
    none.name.clear();
    kvtest::FakeDesktopEffects animations; // one switch, no shadows or title bars
    animations.name = "Gnomish";
    for (E e : { E::AllEffects, E::MenuFade, E::TooltipAnimation, E::MenuAnimation, E::ListBoxSmoothScrolling,
             E::ComboBoxAnimation })
        animations.settings[e] = true;
    kvtest::FakeDesktopEffects silent = animations;
    silent.answers = false;
    kvtest::FakeDesktopEffects ignored; // a switch that does nothing here
    ignored.name = "Gnomish";
    ignored.switchIgnored = true;
    const struct {
        const char* name;
        kvtest::FakeDesktopEffects* desktop;
        std::array<bool, 8> enabled; // in the page's order
        const char* tipHas; // in the tip of a disabled box its switch governs
    } cases[] = {
        { "no switch", &none, {}, "GNOME, KDE Plasma and Xfce" },
        { "animations only", &animations, { true, true, false, true, true, false, true, true }, "" },
        { "switch does not answer", &silent, {}, "Gnomish did not answer" },
        { "switch ignored in this session", &ignored, {},
            "Gnomish keeps its effects on in a Wayland session" },
    };
    WriteSetting(setting::gradient_bar, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCaptureSetDlg page(-1, nullptr, c.desktop);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(page.effectBox(i)->isEnabled(), c.enabled[size_t(i)]) << i;
            const bool governed = c.desktop->Governs(CaptureEffects()[size_t(i)].effect);
            const QString tip = page.effectBox(i)->toolTip();
            if (c.enabled[size_t(i)])
                EXPECT_TRUE(tip.isEmpty()) << i;
            else
                EXPECT_TRUE(tip.contains(QLatin1String(
                    governed || c.desktop->DesktopName().empty() || c.desktop->SwitchIgnoredHere()
                        ? c.tipHas
                        : "Gnomish has no switch for this effect.")))
                    << i << " " << tip.toStdString();
        }
        EXPECT_TRUE(page.effectBox(5)->isChecked()) << "the stored wish still shows";
        if (c.enabled[0]) {
            page.effectBox(0)->click();
            page.effectBox(0)->click();
            EXPECT_FALSE(page.effectBox(2)->isEnabled())
                << "all effects never enables a box it cannot switch";
            EXPECT_TRUE(page.effectBox(1)->isEnabled());
        }
    }
}

} // namespace
} // namespace kv
