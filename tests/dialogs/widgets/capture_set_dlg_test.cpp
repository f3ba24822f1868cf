// The "Capture Setting" page: effect boxes written at the click and put back
// by Cancel, "all effects" governing the others, and the acceleration level
// written by OK only while it is known.
#include "dialogs/capture/capture_effects.h"
#include "dialogs/widgets/capture/capture_set_dlg.h"
#include "support/fake_app_services.h"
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
    void SetUp() override { kvtest::widgetTestApp(); }
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices scoped { services };
    kvtest::ScopedProfile profile;
};

TEST_F(CaptureSetDlgTest, BoxesWriteAtTheClickAndCancelPutsTheOpeningValuesBack)
{
    WriteSetting(setting::all_effects, 1);
    WriteSetting(setting::menu_fade, 0);
    CCaptureSetDlg page(2);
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
        CCaptureSetDlg page(3); // nothing stored: the driver's level
        EXPECT_EQ(page.slider()->value(), 2);
        page.slider()->setValue(5);
        EXPECT_EQ(page.levelText()->text().toStdString(), AccelerationLevelText(0));
        page.OnOK();
        EXPECT_EQ(ReadSetting(setting::acceleration_level, -1), 0);
    }
    WriteSetting(setting::acceleration_level, 7);
    CCaptureSetDlg unknown(-1);
    EXPECT_FALSE(unknown.slider()->isEnabled());
    EXPECT_EQ(unknown.levelText()->text().toStdString(), AccelerationLevelText(0));
    unknown.OnOK();
    EXPECT_EQ(ReadSetting(setting::acceleration_level, -1), 7);
}

} // namespace
} // namespace kv
