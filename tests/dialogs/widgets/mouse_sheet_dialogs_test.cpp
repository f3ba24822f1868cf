// The mouse sheet and the mouse sound dialog open with the project's values,
// fit their windows, and put what the user chose into the project.
#include "dialogs/widgets/mouse_sheet/mouse_page0.h"
#include "dialogs/widgets/mouse_sheet/mouse_page1.h"
#include "dialogs/widgets/mouse_sheet/mouse_sheet2.h"
#include "dialogs/widgets/mouse_sheet/mouse_sound_dlg.h"

#include "../mouse_sheet/mouse_fixture.h"
#include "dialog_shots.h"
#include "objects/s_sound_a.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace kv {
namespace {

using kvtest::control;
using kvtest::WriteFile;
using kvtest::WritePicture;

// Sets up a pointer library of two pictures, a project with two cursors, and a sound folder with
// two sounds and one scheme. The tests rely on these counts and on the pictures' different
// heights.
class MouseSheetDialogs : public kvtest::MouseSheetTest {
protected:
    MouseSheetDialogs()
    {
        kvtest::widgetTestApp();
        library.folder = dir / "library";
        library.file_path = library.folder / "arrow.dat";
        WritePicture(library.folder / "blue.png", 24, 24, Qt::blue);
        WritePicture(library.folder / "tall.png", 16, 40, Qt::red);
        library.Add("blue.png", 2, 3);
        library.Add("tall.png", 0, 0);
        doc.track.cursor_count = 2;
        doc.track.cursors[1] = cursor_item::arrow();
        doc.track.cursors[1].ibeam = 1;
        soundFolder = app.GetProgramFolder() / "sound";
        WriteFile(soundFolder / "soft.wav", "RIFF");
        WriteFile(soundFolder / "loud.wav", "RIFF");
        lists = { soundFolder, app.GetDataFolder() / "sound" };
        // A scheme lists the click, double-click and key sounds and then its own name, so "Mixed"
        // has no key sound.
        const auto ssc = WriteSoundSchemes({ { "soft.wav", "loud.wav", "", "Mixed" } });
        WriteFile(soundFolder / "ssc.dat", std::string(ssc.begin(), ssc.end()));
        // Differs from the scheme's empty key sound, so the tests can tell the project's own
        // sounds from the scheme's.
        doc.track.key_sound = "loud.wav";
    }

    MouseArrow library;
    std::filesystem::path soundFolder;
    SoundListFiles lists;
};

TEST_F(MouseSheetDialogs, PointersPageReplacesAShapeAndOkKeepsIt)
{
    CMouseSheet2 sheet("Mouse", &doc, library, soundFolder, lists, 0);
    sheet.show();
    EXPECT_EQ(sheet.windowTitle(), "Mouse");
    // The sound page is created only when its tab is first opened, so it is null here.
    EXPECT_EQ(sheet.soundPage(), nullptr);
    auto& cursors = control<QListWidget>(sheet, "cursors");
    auto& libraryList = control<QListWidget>(sheet, "library");
    EXPECT_EQ(cursors.count(), 2);
    EXPECT_EQ(cursors.currentRow(), 0);
    EXPECT_EQ(libraryList.count(), 2);
    // Replace and Add need a selected library row, and none is selected when the sheet opens.
    EXPECT_FALSE(control<QPushButton>(sheet, "replace").isEnabled());
    EXPECT_FALSE(control<QPushButton>(sheet, "add").isEnabled());

    // The row is looked up by file name, so the test does not depend on how the list is ordered.
    libraryList.setCurrentRow(sheet.pointersPage()->libraryRowOf("tall.png"));
    ASSERT_TRUE(control<QPushButton>(sheet, "replace").isEnabled());
    control<QPushButton>(sheet, "replace").click();
    EXPECT_TRUE(control<QPushButton>(sheet, "resume").isEnabled());
    kvtest::ExpectNothingCutOff(sheet);
    kvtest::SaveShot(sheet, "mouse_sheet_pointers");

    sheet.accept();
    // An ASSERT, because the next line dereferences the replacement. The height of 40 identifies
    // tall.png; blue.png would give 24.
    ASSERT_TRUE(doc.track.cursors[0].replacement);
    EXPECT_EQ(doc.track.cursors[0].replacement->height(), 40);
    EXPECT_TRUE(std::filesystem::exists(library.file_path));
    EXPECT_TRUE(kvtest::ReadFile(soundFolder / "ssc.dat").size() > 4);
    EXPECT_FALSE(std::filesystem::exists(lists.own / "ssc.dat")) << "the Sound page was never opened";
}

TEST_F(MouseSheetDialogs, SoundPageShowsTheProjectsSoundsAndTakesASchemeOnOk)
{
    CMouseSheet2 sheet("Mouse", &doc, library, soundFolder, lists, 0);
    sheet.show();
    // Opening the tab creates the page, so its controls can be looked up only after this.
    sheet.tabs()->setCurrentIndex(1);
    ASSERT_NE(sheet.soundPage(), nullptr);
    auto& events = control<QTreeWidget>(sheet, "events");
    auto& sounds = control<QComboBox>(sheet, "sounds");
    // Row 2 is the key event and row 0 the click event.
    EXPECT_EQ(events.topLevelItem(2)->text(1), "loud.wav");
    // "Mute" and the two sound files make three entries. "Mute" is current until an event that has
    // a sound is selected.
    EXPECT_EQ(sounds.count(), 3);
    EXPECT_EQ(sounds.currentText(), "Mute");
    events.setCurrentItem(events.topLevelItem(2));
    EXPECT_EQ(sounds.currentText(), "loud.wav");
    EXPECT_TRUE(control<QPushButton>(sheet, "play").isEnabled());
    auto& schemes = control<QComboBox>(sheet, "schemes");
    EXPECT_EQ(schemes.count(), 1);
    kvtest::ExpectNothingCutOff(sheet);
    kvtest::SaveShot(sheet, "mouse_sheet_sound");

    schemes.setCurrentIndex(0);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the test emits
    // it to have the scheme applied.
    emit schemes.activated(0);
    EXPECT_EQ(events.topLevelItem(0)->text(1), "soft.wav");
    EXPECT_EQ(doc.track.click_sound, "") << "nothing reaches the project before OK";
    sheet.accept();
    EXPECT_EQ(doc.track.click_sound, "soft.wav");
    EXPECT_EQ(doc.track.double_click_sound, "loud.wav");
    // The scheme's empty entry replaces the project's "loud.wav" rather than leaving it in place.
    EXPECT_EQ(doc.track.key_sound, "");
    // OK also puts the chosen sound file into the project's folder.
    EXPECT_TRUE(std::filesystem::exists(projectFolder() / "soft.wav"));
}

TEST_F(MouseSheetDialogs, CancelLeavesTheProjectAsItWas)
{
    CMouseSheet2 sheet("Mouse", &doc, library, soundFolder, lists, 1);
    sheet.show();
    control<QListWidget>(sheet, "library").setCurrentRow(0);
    control<QPushButton>(sheet, "replace").click();
    // Unlike a sound scheme, a replaced pointer reaches the project at the click. This check
    // proves there is something for Cancel to undo; without it the check after reject() could pass
    // even if Replace had done nothing.
    ASSERT_TRUE(doc.track.cursors[0].replacement);
    sheet.reject();
    EXPECT_FALSE(doc.track.cursors[0].replacement);
    EXPECT_EQ(doc.track.key_sound, "loud.wav");
}

TEST_F(MouseSheetDialogs, MouseSoundDialogShowsTheChoiceAndEnablesTheCustomFields)
{
    // The choice holds the click mode, the key mode, the click name and the key name, in that
    // order. A Browse button is enabled only while its own group is set to custom.
    CMouseSoundDlg dialog({ SOUND_CUSTOM, SOUND_DEFAULT, "mine.wav", "" }, projectFolder());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Mouse sound dialog");
    EXPECT_TRUE(control<QRadioButton>(dialog, "clickCustom").isChecked());
    EXPECT_TRUE(control<QRadioButton>(dialog, "keyDefault").isChecked());
    EXPECT_EQ(control<QLineEdit>(dialog, "clickName").text(), "mine.wav");
    EXPECT_TRUE(control<QPushButton>(dialog, "clickBrowse").isEnabled());
    EXPECT_FALSE(control<QPushButton>(dialog, "keyBrowse").isEnabled());
    kvtest::ExpectNothingCutOff(dialog);
    kvtest::SaveShot(dialog, "mouse_sound_dialog");

    control<QRadioButton>(dialog, "clickNone").click();
    control<QRadioButton>(dialog, "keyCustom").click();
    EXPECT_FALSE(control<QPushButton>(dialog, "clickBrowse").isEnabled());
    EXPECT_TRUE(control<QPushButton>(dialog, "keyBrowse").isEnabled());
    // Choosing no click sound keeps "mine.wav" in the choice, and a custom key sound may have an
    // empty name.
    EXPECT_EQ(dialog.choice(), (MouseSoundChoice { SOUND_NONE, SOUND_CUSTOM, "mine.wav", "" }));
}

// The sound's name shows as it reads; the choice gives back its exact bytes.
TEST_F(MouseSheetDialogs, MouseSoundDialogShowsANameAsItReadsAndKeepsItExactly)
{
    // U+202E makes the text after it display right to left, so shown raw this name would look like
    // "click3pm.wav" although it ends in ".mp3".
    const std::string name = "click\u202Evaw.mp3";
    CMouseSoundDlg dialog({ SOUND_CUSTOM, SOUND_NONE, name, "" }, projectFolder());
    // The field holds a visible backslash followed by u202E in place of the control character.
    // That text would name a different file, so the choice must come from the stored name and not
    // from the field.
    EXPECT_EQ(control<QLineEdit>(dialog, "clickName").text(), "click\\u202Evaw.mp3");
    EXPECT_EQ(dialog.choice(), (MouseSoundChoice { SOUND_CUSTOM, SOUND_NONE, name, "" }));
}

} // namespace
} // namespace kv
