// The text field dialog opens with the field's values, fits its window, and
// hands back the options, name and entry the user chose; the hidden options
// pass through unchanged.
#include "dialogs/widgets/text/text_field_dialog.h"

#include "dialog_shots.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

#include <filesystem>

namespace kv {
namespace {

using kvtest::control;

// Sets options, opens the dialog, changes some controls and compares values() with both the
// changes and the untouched rest.
TEST(TextFieldDialog, OpensWithTheFieldsValuesAndReturnsChoices)
{
    kvtest::widgetTestApp();
    TextFieldDialogValues values;
    values.text = "type here";
    values.transparency = 1; // a field without a border
    values.readOnly = 1;
    values.wordWrap = 1;
    values.backgroundColour = 0x123456;
    values.variableName = std::string("a1");
    values.align = 2;
    // The size is in tenths of a point, so 100 is 10 points.
    values.font = LogFont::pointFont(100, "Liberation Mono");
    TextFieldDialog dialog(values);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Text Field Properties");
    EXPECT_TRUE(control<QCheckBox>(dialog, "transparency").isChecked());
    EXPECT_TRUE(control<QCheckBox>(dialog, "readOnly").isChecked());
    EXPECT_FALSE(control<QCheckBox>(dialog, "password").isChecked());
    EXPECT_TRUE(control<QToolButton>(dialog, "alignRight").isChecked());
    EXPECT_EQ(control<QLineEdit>(dialog, "name").text(), "a1");
    EXPECT_EQ(control<QTextEdit>(dialog, "text").toPlainText(), "type here");
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (child->isVisible() && child->parentWidget() == &dialog) {
            EXPECT_TRUE(dialog.rect().contains(child->geometry())) << child->objectName().toStdString();
        }
    const auto dir = std::filesystem::path(KV_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    dialog.grab().save(QString::fromStdString((dir / "text_field_dialog.png").string()));

    control<QCheckBox>(dialog, "transparency").click();
    control<QCheckBox>(dialog, "password").click();
    control<QLineEdit>(dialog, "name").setText("B1");
    control<QToolButton>(dialog, "alignLeft").click();
    // Read without closing the dialog: values() builds its result from the current state of the
    // controls.
    const TextFieldDialogValues back = dialog.values();
    EXPECT_EQ(back.transparency, 0);
    EXPECT_EQ(back.password, 1);
    EXPECT_EQ(back.variableName, "B1");
    // The alignment buttons exclude each other: clicking left replaces the 2 for right with 0.
    EXPECT_EQ(back.align, 0);
    // Nothing above touched word wrap or the background, so both must come back as given.
    EXPECT_EQ(back.wordWrap, 1);
    EXPECT_EQ(back.backgroundColour, 0x123456u);
    // The font dialog was never opened, so the whole font must compare equal, not just its face
    // and size.
    EXPECT_EQ(back.font, values.font);
}

} // namespace
} // namespace kv
