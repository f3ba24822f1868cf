// The colourful-note dialog: what a new note starts with, the size list's
// reading of a selection, the skin list and "Show arrow", and the text
// streamed out on OK.
#include "dialogs/widgets/note2/note2_dlg.h"
#include "dialogs/widgets/shapes/colour_button.h"

#include "core/rtf/rtf_reader.h"
#include "objects/skins/dim_manager.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/widget_test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace kv {
namespace {

class Note2Dialog : public ::testing::Test {
protected:
    Note2Dialog() { kvtest::widgetTestApp(); }
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed { services };
    kvtest::ScopedProfile profile;
};

TEST(Note2DialogSizes, SelectionSizeShowsTheFirstEntryAtLeastAsLarge)
{
    EXPECT_EQ(CNote2Dlg::kSizes[CNote2Dlg::SizeIndexFor(13)], 14);
    EXPECT_EQ(CNote2Dlg::kSizes[CNote2Dlg::SizeIndexFor(7)], 8);
    EXPECT_EQ(CNote2Dlg::kSizes[CNote2Dlg::SizeIndexFor(12)], 12);
    EXPECT_EQ(CNote2Dlg::SizeIndexFor(80), -1);
}

TEST_F(Note2Dialog, NewNoteTypesInTheSavedSizeAndStreamsRtfOnOk)
{
    profile.profile().WriteProfileInt(kProfileConfig, "dim2_list", 1);
    ColourfulNoteDialogValues in;
    in.skinName = "no such skin.dim";
    CNote2Dlg dialog(nullptr, in);
    EXPECT_EQ(dialog.sizeList()->currentText(), "8");
    // A skin name that matches none selects the saved list position.
    ASSERT_GE(dialog.skinList()->count(), 4);
    EXPECT_EQ(dialog.skinList()->currentRow(), 1);

    dialog.editor()->insertPlainText("Hello ");
    dialog.boldButton()->click();
    dialog.editor()->insertPlainText("world");
    dialog.accept();
    const ColourfulNoteDialogValues out = dialog.Values();
    const std::string rtf(out.rtf.begin(), out.rtf.end());
    EXPECT_NE(rtf.find("\\fs16"), std::string::npos) << rtf;
    const RtfReadResult read = ReadRtf(rtf);
    ASSERT_TRUE(read.ok) << read.error;
    ASSERT_EQ(read.document.paragraphs.size(), 1u);
    const auto& runs = read.document.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "Hello ");
    EXPECT_FALSE(runs[0].format.bold);
    EXPECT_EQ(runs[1].text, "world");
    EXPECT_TRUE(runs[1].format.bold);
    EXPECT_EQ(out.skinName, noteSkins().VisibleSkins().at(1)->fileName);
    EXPECT_GT(profile.profile().GetProfileInt(kProfileConfig, "dim2_dlg_width", 0), 0);
}

TEST_F(Note2Dialog, ExistingTextComesBackUnchangedAndTheBarShowsIt)
{
    const std::string text
        = "{\\rtf1{\\fonttbl{\\f0\\fnil DejaVu Sans;}}{\\colortbl ;\\red0\\green0\\blue255;}"
          "\\pard\\qc\\f0\\fs26\\b\\cf1 Centred\\par\\pard\\b0\\cf0\\fs40 big\\par}";
    ColourfulNoteDialogValues in;
    in.rtf.assign(text.begin(), text.end());
    in.skinName = "plain.dim";
    CNote2Dlg dialog(nullptr, in);
    // The card offers no arrows: the switch is hidden.
    EXPECT_TRUE(dialog.showArrowBox()->isHidden());
    // At the start of the text: 13 points shows "14", bold, centred.
    EXPECT_EQ(dialog.sizeList()->currentText(), "14");
    EXPECT_TRUE(dialog.boldButton()->isChecked());
    // The colour button's swatch shows the text's colour where the caret is.
    auto* colour = dialog.findChild<ColourButton*>(QStringLiteral("textColour"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->colour(), 0xFF0000u); // blue, as 0x00BBGGRR
    EXPECT_EQ(ReadRtf(dialog.Values().rtf).document, ReadRtf(text).document);

    QTextCursor c = dialog.editor()->textCursor();
    c.movePosition(QTextCursor::End);
    dialog.editor()->setTextCursor(c);
    EXPECT_EQ(dialog.sizeList()->currentText(), "20");
    EXPECT_FALSE(dialog.boldButton()->isChecked());
    EXPECT_EQ(colour->colour(), 0u);

    dialog.skinList()->setCurrentRow(0);
    EXPECT_EQ(dialog.Values().skinName, noteSkins().VisibleSkins().at(0)->fileName);
}

} // namespace
} // namespace kv
