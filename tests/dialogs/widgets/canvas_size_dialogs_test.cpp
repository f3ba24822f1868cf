/*
 * Opens the canvas size, movie size and paste text dialogs as real widgets, fills in their fields
 * and accepts them. A refused accept shows as a result of 0 with the dialog still usable, so the
 * tests correct the input and accept again. The outcome is read from where each dialog leaves it:
 * the document's canvas rectangle, the dialog's own size, or the stored setting.
 */
#include "core/document/glimpser.h"
#include "dialog_shots.h"
#include "dialogs/widgets/canvas_size/canvas_size_dlg.h"
#include "dialogs/widgets/canvas_size/scale_dlg.h"
#include "dialogs/widgets/paste_text/paste_text_dlg.h"
#include "platform/profile.h"
#include "support/scoped_profile.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

namespace kv {
namespace {

using kvtest::control;

TEST(CanvasSizeDialog, GrowsAboutTheAnchorAndRefusesToCutTheRecording)
{
    kvtest::widgetTestApp();
    glimpser doc;
    // The recording is 200 wide and the canvas only 150, so opening has to widen the canvas.
    doc.capture_rect = { 0, 0, 200, 100 };
    doc.canvas_rect = { 0, 0, 150, 100 };
    CCanvasSizeDlg dialog(doc);
    dialog.show();
    // Opening fits the canvas to the recording.
    EXPECT_EQ(doc.canvas_rect, (Rect { 0, 0, 200, 100 }));
    EXPECT_EQ(control<QLabel>(dialog, "currentWidth").text(), "200");
    EXPECT_EQ(control<QLabel>(dialog, "widthChange").text(), "+0");
    kvtest::ExpectNothingCutOff(dialog);

    // Position 4 is the middle one, so a change in size is shared between opposite sides.
    dialog.SetAnchor(4);
    control<QSpinBox>(dialog, "newWidth").setValue(207);
    control<QSpinBox>(dialog, "newHeight").setValue(88);
    EXPECT_EQ(control<QLabel>(dialog, "widthChange").text(), "+7");
    EXPECT_EQ(control<QLabel>(dialog, "heightChange").text(), "-12");
    kvtest::SaveShot(dialog, "canvas_size_dialog");

    QString shown;
    // The message box blocks inside accept, so the code that answers it must be queued beforehand.
    // It runs in the box's own event loop, notes the text and closes it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    // A height of 88 would cut the recording's 100, so the change is refused as a whole: the wider
    // 207 is not applied either.
    dialog.accept();
    EXPECT_EQ(shown.toStdString(), CanvasTooSmallMessage());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(doc.canvas_rect, (Rect { 0, 0, 200, 100 }));

    // Only the height is put right; the width field still holds 207. Half of the 7 extra columns,
    // cut to 3, goes to each side, so 0..200 becomes -3..203.
    control<QSpinBox>(dialog, "newHeight").setValue(100);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(doc.canvas_rect, (Rect { -3, 0, 203, 100 }));
}

TEST(MovieSizeDialog, PercentagesFollowTheFieldsAndSizesOutOfRangeKeepItOpen)
{
    kvtest::widgetTestApp();
    CScaleDlg dialog({ 640, 480 });
    dialog.show();
    EXPECT_EQ(dialog.field(CScaleDlg::Width)->text(), "640");
    EXPECT_EQ(dialog.field(CScaleDlg::HeightPercent)->text(), "100");
    kvtest::ExpectNothingCutOff(dialog);
    // With the proportions kept, one field sets the other three: 50 percent of 640 by 480 is 320
    // by 240.
    dialog.field(CScaleDlg::WidthPercent)->setText("50");
    EXPECT_EQ(dialog.field(CScaleDlg::Width)->text(), "320");
    EXPECT_EQ(dialog.field(CScaleDlg::Height)->text(), "240");
    EXPECT_EQ(dialog.field(CScaleDlg::HeightPercent)->text(), "50");
    kvtest::SaveShot(dialog, "movie_size_dialog");

    // From here on the height must stay at 240 whatever width is typed, so only the width decides
    // whether the dialog accepts.
    dialog.constrain()->setChecked(false);
    // One width too small and one too large; 4096, tried afterwards, is still allowed.
    for (const char* bad : { "1", "5000" }) {
        dialog.field(CScaleDlg::Width)->setText(bad);
        dialog.accept();
        EXPECT_EQ(dialog.result(), 0) << bad;
    }
    dialog.field(CScaleDlg::Width)->setText("4096");
    EXPECT_EQ(dialog.field(CScaleDlg::Height)->text(), "240"); // not constrained
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.width(), 4096);
    EXPECT_EQ(dialog.height(), 240);
    EXPECT_TRUE(dialog.smooth());
}

TEST(PasteTextDialog, RemembersTheChoiceAndStartsClearForAStrangeOne)
{
    kvtest::widgetTestApp();
    kvtest::ScopedProfile scoped;
    // 7 matches neither choice, so the dialog has to open with both buttons clear.
    profile().WriteProfileInt(kProfileConfig, "select_paste_text", 7);
    CPasteTextDlg dialog;
    dialog.show();
    EXPECT_FALSE(control<QRadioButton>(dialog, "textBox").isChecked());
    EXPECT_FALSE(control<QRadioButton>(dialog, "note").isChecked());
    kvtest::ExpectNothingCutOff(dialog);
    kvtest::SaveShot(dialog, "paste_text_dialog");
    control<QRadioButton>(dialog, "note").click();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice(), 1);
    EXPECT_EQ(profile().GetProfileInt(kProfileConfig, "select_paste_text", 0), 1);

    // Built after the first dialog stored its choice. It is never shown, so the setting must
    // already be read on construction.
    CPasteTextDlg again;
    EXPECT_TRUE(control<QRadioButton>(again, "note").isChecked());
    EXPECT_FALSE(control<QRadioButton>(again, "textBox").isChecked());
}

} // namespace
} // namespace kv
