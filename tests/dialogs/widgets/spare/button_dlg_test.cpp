// The single-page button editor: its layout at both styles, and the
// controls reaching the live button (kept on Cancel).
#include "dialogs/widgets/spare/button_dlg.h"

#include "../dialog_shots.h"
#include "dialogs/widgets/shapes/colour_button.h"
#include "objects/s_button.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace kv {
namespace {

using kvtest::control;

// The dialog works on `button` itself, not on a copy, so the tests read the results straight from
// this member. `app` is declared ahead of `scope`, which installs it, and both are in place before
// a test builds a dialog.
class ButtonDlgTest : public ::testing::Test {
protected:
    ButtonDlgTest() { kvtest::widgetTestApp(); }
    kvtest::FakeAppServices app;
    kvtest::ScopedAppServices scope { app };
    kvtest::ScopedProfile profile;
    SButton button { 0, 1000 };
};

TEST_F(ButtonDlgTest, BothStylesFitTheWindowWithoutOverlaps)
{
    button.faceKind = BUTTON_ROUNDED;
    button.caption = "Start";
    // Added before the dialog is built, so the parameter field has an event to show on opening.
    auto event = std::make_unique<SEvent>();
    event->kind = EVENT_GETURL;
    event->text1 = "http://kelvaro.example";
    button.actions.events.push_back(std::move(event));
    CButtonDlg dlg(button, nullptr);
    dlg.show();
    // Lets the pending show and layout events run. Without this the size and overlap checks could
    // see positions that are not final.
    QApplication::processEvents();
    EXPECT_TRUE(control<QRadioButton>(dlg, "shape1").isChecked());
    EXPECT_EQ(control<QLineEdit>(dlg, "caption").text(), "Start");
    EXPECT_EQ(control<QLineEdit>(dlg, "parameter").text(), "http://kelvaro.example");
    EXPECT_TRUE(control<QWidget>(dlg, "textGroup").isVisible());
    EXPECT_FALSE(control<QWidget>(dlg, "imageGroup").isVisible());
    kvtest::ExpectNothingCutOff(dlg);
    kvtest::ExpectNoOverlap(dlg);
    kvtest::SaveShot(dlg, "button_dlg_text");

    control<QComboBox>(dlg, "style").setCurrentIndex(ButtonDlgModel::kImageStyle);
    QApplication::processEvents();
    // The style list has changed the live button already, with no OK in between.
    EXPECT_EQ(button.faceKind, BUTTON_CUSTOM);
    EXPECT_FALSE(control<QWidget>(dlg, "textGroup").isVisible());
    EXPECT_TRUE(control<QWidget>(dlg, "imageGroup").isVisible());
    EXPECT_FALSE(control<QPushButton>(dlg, "browse3").isVisible());
    kvtest::ExpectNothingCutOff(dlg);
    kvtest::ExpectNoOverlap(dlg);
    kvtest::SaveShot(dlg, "button_dlg_image");
}

TEST_F(ButtonDlgTest, EditsReachTheButtonAtOnceAndStayOnCancel)
{
    button.faceKind = BUTTON_SQUARE;
    CButtonDlg dlg(button, nullptr);
    // Takes the place of the colour dialog, which would otherwise wait for a user.
    dlg.pickColour = [](QWidget*, uint32_t& colour, int& alpha) {
        colour = 0x0000FF;
        alpha = 128;
        return true;
    };
    control<QLineEdit>(dlg, "caption").setText("Next");
    control<QLineEdit>(dlg, "offsetY").setText("3");
    control<QRadioButton>(dlg, "shape1").click();
    auto& fillOver = control<ColourButton>(dlg, "colour4");
    fillOver.click();
    EXPECT_EQ(fillOver.colour(), 0x0000FFu);

    // Add Event: Goto frame, then Update with a frame out of range and in range.
    const QList<QAction*> items = dlg.addEventMenu()->actions();
    ASSERT_EQ(items.size(), 6);
    EXPECT_FALSE(items[4]->isEnabled());
    // Triggers the Goto frame entry, which adds an event whose frame starts at 0.
    items[3]->trigger();
    auto& parameter = control<QLineEdit>(dlg, "parameter");
    EXPECT_EQ(parameter.text(), "0");
    parameter.setText("100000");
    control<QPushButton>(dlg, "update").click();
    // 100000 is out of range, so Update leaves the event at 0 rather than storing or clamping it.
    // The 42 that follows is accepted.
    EXPECT_EQ(button.actions.events.back()->value, 0);
    parameter.setText("42");
    control<QPushButton>(dlg, "update").click();
    dlg.reject();

    EXPECT_EQ(button.caption, "Next");
    EXPECT_EQ(button.offsetY, 3);
    EXPECT_EQ(button.faceKind, BUTTON_ROUNDED);
    // The colour sits in the upper 24 bits and the alpha in the lowest byte: 0x0000FF with alpha
    // 128 (0x80) gives 0x0000FF80.
    EXPECT_EQ(button.overFaceColor, 0x0000FF80u);
    // Still one event after two Updates: Update changes the existing event and adds none.
    ASSERT_EQ(button.actions.events.size(), 1u);
    EXPECT_EQ(button.actions.events[0]->value, 42);
}

TEST_F(ButtonDlgTest, BrowseGivesTheFaceTheChosenNameInLowerCase)
{
    CButtonDlg dlg(button, nullptr);
    dlg.runImageDialog = [](QWidget*, ImageDialogValues& values, ShapList*) {
        values.fileName = "Over.PNG";
        return true;
    };
    control<QComboBox>(dlg, "style").setCurrentIndex(ButtonDlgModel::kImageStyle);
    control<QPushButton>(dlg, "browse1").click();
    // The digit in the button's name selects the face, so browse1 fills entry 1 and leaves entry 0
    // empty. Over.PNG is stored as over.png.
    EXPECT_EQ(button.faceNames[1], "over.png");
    EXPECT_EQ(button.faceNames[0], "");
}

} // namespace
} // namespace kv
