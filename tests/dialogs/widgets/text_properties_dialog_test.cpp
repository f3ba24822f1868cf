// The text box and note dialogs open with the object's values, fit their
// window, and hand back what the user chose (the given font when the font
// was not touched).
#include "dialog_shots.h"
#include "dialogs/widgets/shapes/colour_button.h"
#include "dialogs/widgets/text/font_colour_dialog.h"
#include "dialogs/widgets/text/text_field_dialog.h"
#include "dialogs/widgets/text/text_properties_dialog.h"

#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <utility>

namespace kv {
namespace {

using kvtest::control;

// Every visible control lies inside the dialog.
void expectNothingCutOff(QWidget& dialog)
{
    for (QWidget* child : dialog.findChildren<QWidget*>()) {
        if (!child->isVisible() || child->parentWidget() != &dialog)
            continue;
        const QRect r = child->geometry();
        EXPECT_TRUE(dialog.rect().contains(r)) << child->objectName().toStdString();
    }
}

void saveShot(QWidget& dialog, const char* name)
{
    const auto dir = std::filesystem::path(KV_BINARY_DIR) / "shots";
    std::filesystem::create_directories(dir);
    dialog.grab().save(QString::fromStdString((dir / name).string()));
}

TEST(TextPropertiesDialog, TextBoxOpensWithItsValuesAndReturnsChoices)
{
    kvtest::widgetTestApp();
    TextDialogValues values;
    values.text = "First line\r\nSecond line";
    values.textColour = 0x0000FF; // red
    values.font = LogFont::pointFont(120, "Liberation Serif");
    values.font.lfHeight = -18;
    values.font.lfWeight = 700;
    values.align = 1;
    TextPropertiesDialog dialog(values);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Text Box Properties");
    EXPECT_EQ(control<QFontComboBox>(dialog, "face").currentText(), "Liberation Serif");
    EXPECT_EQ(control<QComboBox>(dialog, "size").currentText(), "12");
    EXPECT_TRUE(control<QToolButton>(dialog, "bold").isChecked());
    EXPECT_FALSE(control<QToolButton>(dialog, "italic").isChecked());
    EXPECT_TRUE(control<QToolButton>(dialog, "alignMiddle").isChecked());
    EXPECT_EQ(control<QTextEdit>(dialog, "text").toPlainText(), "First line\nSecond line");
    EXPECT_EQ(control<QLabel>(dialog, "faceName").text(), "Liberation Serif");
    expectNothingCutOff(dialog);
    saveShot(dialog, "text_box_dialog.png");

    // Untouched: the same values, the given font itself.
    const TextDialogValues same = dialog.textValues();
    EXPECT_EQ(same.text, values.text);
    EXPECT_EQ(same.font, values.font);
    EXPECT_EQ(same.align, 1);
    EXPECT_EQ(same.textColour, 0x0000FFu);

    // A new size and italic make a font of the face list's form.
    control<QComboBox>(dialog, "size").setCurrentIndex(13); // "36"
    control<QToolButton>(dialog, "italic").click();
    control<QToolButton>(dialog, "alignRight").click();
    control<QTextEdit>(dialog, "text").setPlainText("a\nb");
    const TextDialogValues changed = dialog.textValues();
    EXPECT_EQ(changed.font.lfHeight, -54);
    EXPECT_EQ(changed.font.lfWeight, 700);
    EXPECT_EQ(changed.font.lfItalic, 1);
    EXPECT_EQ(changed.font.faceName(), "Liberation Serif");
    EXPECT_EQ(changed.align, 2);
    EXPECT_EQ(changed.text, "a\r\nb");
}

TEST(TextPropertiesDialog, AFaceTheSystemDoesNotListStaysTheFace)
{
    kvtest::widgetTestApp();
    TextDialogValues values;
    values.text = "x";
    values.font = LogFont::pointFont(120, "Kelvaro Unlisted Face");
    TextPropertiesDialog dialog(values);
    dialog.show();
    EXPECT_EQ(control<QFontComboBox>(dialog, "face").currentText(), "Kelvaro Unlisted Face");
    EXPECT_EQ(control<QLabel>(dialog, "faceName").text(), "Kelvaro Unlisted Face");
    // A new size or style keeps the face rather than taking the list's first.
    control<QComboBox>(dialog, "size").setCurrentIndex(13);
    control<QToolButton>(dialog, "bold").click();
    const TextDialogValues changed = dialog.textValues();
    EXPECT_EQ(changed.font.faceName(), "Kelvaro Unlisted Face");
    EXPECT_EQ(changed.font.lfWeight, 700);
}

TEST(TextPropertiesDialog, NoteOpensWithItsKind)
{
    kvtest::widgetTestApp();
    NoteDialogValues values;
    values.text = "Note";
    values.font = LogFont::pointFont(120, "Liberation Sans");
    values.noteKind = 3; // opens as the nearest offered kind
    values.align = 0;
    TextPropertiesDialog dialog(values);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Note Properties");
    EXPECT_TRUE(control<QRadioButton>(dialog, "kindRounded").isChecked());
    EXPECT_TRUE(control<QToolButton>(dialog, "alignLeft").isChecked());
    EXPECT_EQ(control<QComboBox>(dialog, "size").currentText(), "11"); // 12 points is 16 pixels
    expectNothingCutOff(dialog);
    saveShot(dialog, "note_dialog.png");
    EXPECT_EQ(dialog.noteValues().noteKind, 1);
    control<QRadioButton>(dialog, "kindStraight").click();
    EXPECT_EQ(dialog.noteValues().noteKind, 0);
    EXPECT_EQ(dialog.noteValues().font, values.font);
}

// Runs a text dialog over values holding `text`: whether it said OK, and
// the text afterwards.
template <class Values, bool (*Run)(QWidget*, Values&)>
std::pair<bool, std::string> runWith(const std::string& text)
{
    Values values;
    values.text = text;
    const bool ok = Run(nullptr, values);
    return { ok, values.text };
}

// The text dialogs run modally: Cancel leaves the values as they were, OK
// gives back what the dialog holds.
TEST(TextDialogsRun, OkWritesTheEditedValuesBackAndCancelLeavesThem)
{
    kvtest::widgetTestApp();
    // Types into the next modal dialog's text and closes it.
    auto answer = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto* edit = dialog->findChild<QTextEdit*>("text"))
                edit->setPlainText("typed");
            ok ? dialog->accept() : dialog->reject();
        });
    };
    const struct {
        const char* name;
        std::pair<bool, std::string> (*run)(const std::string&);
    } runs[] = {
        { "text box", &runWith<TextDialogValues, RunTextBoxDialog> },
        { "note", &runWith<NoteDialogValues, RunNoteDialog> },
        { "text field", &runWith<TextFieldDialogValues, RunTextFieldDialog> },
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        answer(false);
        EXPECT_EQ(r.run("before"), std::pair(false, std::string("before")));
        answer(true);
        EXPECT_EQ(r.run("before"), std::pair(true, std::string("typed")));
    }
}

// The "&Font" button's dialog: the text box and the text field give it their
// text colour and take back the one chosen there with the font; a note's
// font dialog has no colour.
TEST(TextDialogsFont, TheFontDialogCarriesTheTextColourWhereItHasOne)
{
    kvtest::widgetTestApp();
    struct Shown {
        bool opened = false;
        bool colourRow = false;
        uint32_t colourIn = 0;
    };
    // Picks blue in the next font dialog, then OK.
    auto pick = [](Shown& shown) {
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<FontColourDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shown.opened = true;
            if (ColourButton* colour = dialog->colourButton()) {
                const auto dir = std::filesystem::path(KV_BINARY_DIR) / "shots";
                std::filesystem::create_directories(dir);
                dialog->grab().save(QString::fromStdString((dir / "font_colour_dialog.png").string()));
                shown.colourRow = true;
                shown.colourIn = colour->colour();
                colour->setColour(0xFF0000);
            }
            dialog->accept();
        });
    };

    TextDialogValues box;
    box.textColour = 0x0000FF;
    box.font = LogFont::pointFont(120, "Liberation Sans");
    TextPropertiesDialog boxDialog(box);
    Shown shown;
    pick(shown);
    control<QPushButton>(boxDialog, "fontButton").click();
    EXPECT_TRUE(shown.opened);
    EXPECT_TRUE(shown.colourRow);
    EXPECT_EQ(shown.colourIn, 0x0000FFu);
    EXPECT_EQ(boxDialog.textValues().textColour, 0xFF0000u);

    TextFieldDialogValues field;
    field.textColour = 0x00FF00;
    field.font = box.font;
    TextFieldDialog fieldDialog(field);
    shown = {};
    pick(shown);
    control<QPushButton>(fieldDialog, "fontButton").click();
    EXPECT_TRUE(shown.colourRow);
    EXPECT_EQ(shown.colourIn, 0x00FF00u);
    EXPECT_EQ(fieldDialog.values().textColour, 0xFF0000u);

    NoteDialogValues note;
    note.textColour = 0x0000FF;
    note.font = box.font;
    TextPropertiesDialog noteDialog(note);
    shown = {};
    pick(shown);
    control<QPushButton>(noteDialog, "fontButton").click();
    EXPECT_TRUE(shown.opened);
    EXPECT_FALSE(shown.colourRow);
    EXPECT_EQ(noteDialog.noteValues().textColour, 0x0000FFu);
}

} // namespace
} // namespace kv
