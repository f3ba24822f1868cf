// The movie property dialogs open with the project's values, fit their
// windows, and hand back what the user set.
#include "dialogs/widgets/movie_props/bk_color_dlg.h"
#include "dialogs/widgets/movie_props/colour_swatch_button.h"
#include "dialogs/widgets/movie_props/grap_dlg.h"
#include "dialogs/widgets/movie_props/loading_set_dlg.h"

#include "dialog_shots.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

namespace kv {
namespace {

using kvtest::control;

// The dialog never touches the project itself here: it is built from the values
// LoadBackgroundValues takes out, and StoreBackgroundValues puts the edited ones back.
TEST(MoviePropertyDialogs, PropertiesShowTheSpeedAndColourAndGiveBackTheSlider)
{
    kvtest::widgetTestApp();
    ProjectHeader project;
    project.play_speed = 1.23;
    project.background_colour = Colour { 0x00FF00 };
    CBKColorDlg dialog(LoadBackgroundValues(project));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Properties");
    // The slider counts tenths of the play speed, so 1.23 opens as 12 and the label reads 1.2. The
    // second decimal has no place on the slider.
    EXPECT_EQ(control<QSlider>(dialog, "playSpeed").value(), 12);
    EXPECT_EQ(control<QLabel>(dialog, "playSpeedLabel").text(), "Play speed: 1.2");
    EXPECT_EQ(control<ColourSwatchButton>(dialog, "backgroundColour").colour().value, 0x00FF00u);
    kvtest::ExpectNothingCutOff(dialog);
    kvtest::SaveShot(dialog, "properties_dialog");

    control<QSlider>(dialog, "playSpeed").setValue(17);
    EXPECT_EQ(control<QLabel>(dialog, "playSpeedLabel").text(), "Play speed: 1.7");
    StoreBackgroundValues(dialog.values(), project);
    EXPECT_DOUBLE_EQ(project.play_speed, 1.7);
}

TEST(MoviePropertyDialogs, DocumentPropertiesKeepLineBreaks)
{
    kvtest::widgetTestApp();
    CGrapDlg dialog("Ann", "first\nsecond");
    dialog.show();
    EXPECT_EQ(control<QLineEdit>(dialog, "author").text(), "Ann");
    EXPECT_EQ(dialog.description(), "first\nsecond");
    kvtest::ExpectNothingCutOff(dialog);
    kvtest::SaveShot(dialog, "document_properties_dialog");
    // appendPlainText starts a new paragraph and takes the tags as literal characters, so the
    // description gains a line break and keeps the angle brackets.
    control<QPlainTextEdit>(dialog, "description").appendPlainText("<b>third</b>");
    EXPECT_EQ(dialog.description(), "first\nsecond\n<b>third</b>");
}

TEST(MoviePropertyDialogs, LoadingScreenRefusesAPercentageOutOfRange)
{
    kvtest::widgetTestApp();
    LoadingScreenValues values;
    values.width = 4;
    values.fill = Colour { 0x0000FF };
    values.border = Colour { 0x808080 };
    values.alpha = true;
    values.percentage = 35;
    CLoadingSetDlg dialog(values);
    dialog.show();
    EXPECT_EQ(dialog.values(), values);
    EXPECT_EQ(control<QComboBox>(dialog, "borderWidth").currentText(), "4");
    kvtest::ExpectNothingCutOff(dialog);
    kvtest::SaveShot(dialog, "loading_screen_dialog");

    // A QSpinBox clamps to its own range, so this step works only while that range reaches past
    // 100. Otherwise 101 would become 100 and accept() would have nothing to refuse.
    control<QSpinBox>(dialog, "percentage").setValue(101);
    QString shown;
    // The message box blocks inside accept() in its own event loop, so the closing step has to be
    // queued beforehand. It runs in that loop, keeps the text and dismisses the box.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    dialog.accept();
    EXPECT_EQ(shown, "Enter an integer between 1 and 100.");
    EXPECT_TRUE(dialog.isVisible());
    // Zero is also the result of a dialog that was never finished, so the visibility check above
    // is what shows that it stayed open.
    EXPECT_EQ(dialog.result(), 0);
    // The upper bound itself is accepted.
    control<QSpinBox>(dialog, "percentage").setValue(100);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
} // namespace kv
