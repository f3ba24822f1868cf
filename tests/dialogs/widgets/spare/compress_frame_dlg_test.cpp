/*
 * Checks that the frame compression dialog keeps its check boxes, sliders and label in step. A
 * check box enables its slider, and the time slider, which counts milliseconds, feeds the label's
 * text in seconds.
 */
#include "dialogs/widgets/spare/compress_frame_dlg.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>

namespace kv {
namespace {

TEST(CompressFrameDlg, TheCheckBoxesEnableTheirSlidersAndTheLabelShowsSeconds)
{
    kvtest::widgetTestApp();
    kvtest::FakeAppServices app;
    kvtest::ScopedAppServices scope(app);
    CCompressFrameDlg dlg;
    auto* time = dlg.findChild<QSlider*>("time");
    auto* label = dlg.findChild<QLabel*>("timeLabel");
    EXPECT_EQ(time->minimum(), 500);
    EXPECT_EQ(time->maximum(), 2000);
    EXPECT_EQ(label->text(), "To delete the frames stay on the screen less than 1.0 s.");
    EXPECT_TRUE(dlg.findChild<QCheckBox*>("serial")->isChecked());

    dlg.findChild<QCheckBox*>("serial")->setChecked(false);
    EXPECT_FALSE(time->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    dlg.findChild<QCheckBox*>("unrelated")->setChecked(true);
    EXPECT_TRUE(dlg.findChild<QSlider*>("unrelatedTime")->isEnabled());

    dlg.findChild<QCheckBox*>("serial")->setChecked(true);
    time->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // One page step is 500, so the slider goes from 1000 to 1500. The label is waited for, with
    // events delivered meanwhile.
    EXPECT_TRUE(kvtest::deliverEventsUntil([&] { return label->text().contains("1.5 s"); }));
    // Seconds are rounded to one decimal, not cut off: 1999 ms is 1.999 s and shows as 2.0.
    EXPECT_EQ(dlg.TimeLabel(1999), "To delete the frames stay on the screen less than 2.0 s.");
}

} // namespace
} // namespace kv
