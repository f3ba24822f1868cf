// The shape dialogs' values without widgets: what opening corrects, how
// colours and alphas travel through the colour buttons, and what OK gives
// back, also through an object's Edit.
#include "dialogs/shapes/shape_dialog_model.h"

#include "objects/s_line.h"
#include "objects/s_rect.h"
#include "platform/profile.h"
#include "support/scoped_profile.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Each row goes through the four factories and straight back out by ToValues with nothing chosen
// in between, so a difference between what went in and what came out is a correction.
TEST(ShapeDialogModel, OpeningCorrectsWhatIsOutOfRange)
{
    struct Case {
        int32_t type, width;
        int32_t rectType, lineType, correctedWidth;
    };
    // Rectangle types are held to 0..1, line types to 0..2 and widths to 1..6. The row { 7, 0 }
    // therefore comes back as rectangle type 1, line type 2 and width 1, and { -3, 9 } as type 0
    // for both and width 6.
    const Case cases[] = {
        { 0, 1, 0, 0, 1 },
        { 1, 6, 1, 1, 6 },
        { 2, 3, 1, 2, 3 },
        { 7, 0, 1, 2, 1 },
        { -3, 9, 0, 0, 6 },
        { 3, -100, 1, 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", width " << c.width);
        RectDialogValues rect;
        rect.cornerType = c.type;
        rect.lineWidth = c.width;
        ShapeDialogModel::ForRect(rect).ToValues(rect);
        EXPECT_EQ(rect.cornerType, c.rectType);
        EXPECT_EQ(rect.lineWidth, c.correctedWidth);

        // The line has one type more than the rectangle, so a type of 2 stays 2 here while the
        // rectangle above turns it into 1.
        LineDialogValues line;
        line.lineType = c.type;
        line.lineWidth = c.width;
        ShapeDialogModel::ForLine(line).ToValues(line);
        EXPECT_EQ(line.lineType, c.lineType);
        EXPECT_EQ(line.lineWidth, c.correctedWidth);

        EllipsDialogValues ellipse;
        ellipse.lineWidth = c.width;
        ShapeDialogModel::ForEllips(ellipse).ToValues(ellipse);
        EXPECT_EQ(ellipse.lineWidth, c.correctedWidth);

        LoadingBarDialogValues bar;
        bar.rectLineWidth = c.width;
        // The second width is shifted by 4 so that the two widths of the bar can be told apart.
        // For a row with width 1 the outline stays 1 and the bar's line is 5; a model that mixed
        // them up would fail there.
        bar.barLineWidth = c.width + 4;
        ShapeDialogModel::ForLoadingBar(bar).ToValues(bar);
        EXPECT_EQ(bar.rectLineWidth, c.correctedWidth);
        EXPECT_EQ(bar.barLineWidth, ClampLineWidth(c.width + 4));
    }
}

// A colour button opens the colour dialog with its colour and alpha; the
// dialog's answer replaces the colour and, where the dialog keeps one, the
// alpha (above 255 taken as 255). The loading bar keeps none: it presets 255
// and takes the colour alone.
TEST(ShapeDialogModel, ColourButtonsKeepTheirAlphaWhereTheDialogHasOne)
{
    RectDialogValues rect;
    rect.fillColour = 0x123456;
    rect.fillAlpha = 128;
    rect.lineColour = 0xABCDEF;
    rect.lineAlpha = 9;
    ShapeDialogModel model = ShapeDialogModel::ForRect(rect);
    EXPECT_EQ(model.Preset(ShapeDialogModel::FillSlot).colour, 0x123456u);
    EXPECT_EQ(model.Preset(ShapeDialogModel::FillSlot).alpha, 128);
    // The same alpha is handed back that Preset gave out, as happens when only the colour is
    // changed.
    model.ColourChosen(ShapeDialogModel::FillSlot, 0x00FF00, 128); // alpha left as it was
    // Bits above the 24 of the colour are dropped: 0xFF0000FF comes back as 0x0000FF. The alpha of
    // 300 becomes 255.
    model.ColourChosen(ShapeDialogModel::LineSlot, 0xFF000000 | 0x0000FF, 300);
    model.ToValues(rect);
    EXPECT_EQ(rect.fillColour, 0x00FF00u);
    EXPECT_EQ(rect.fillAlpha, 128);
    EXPECT_EQ(rect.lineColour, 0x0000FFu);
    EXPECT_EQ(rect.lineAlpha, 255);

    LoadingBarDialogValues bar;
    bar.barFillColour = 0x445566;
    ShapeDialogModel barModel = ShapeDialogModel::ForLoadingBar(bar);
    // The loading bar has its own four slots, so the loop covers positions 0 to 3 and not just the
    // fill and line slots used for the rectangle.
    for (size_t slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(barModel.Preset(slot).alpha, 255) << slot;
        EXPECT_FALSE(barModel.Preset(slot).keepsAlpha);
    }
    EXPECT_EQ(barModel.Preset(ShapeDialogModel::BarFillSlot).colour, 0x445566u);
    // The 17 must have no effect, because this slot does not keep an alpha; only the colour
    // reaches the bar.
    barModel.ColourChosen(ShapeDialogModel::BarLineSlot, 0x010203, 17);
    EXPECT_EQ(barModel.colours[ShapeDialogModel::BarLineSlot].alpha, 255);
    barModel.ToValues(bar);
    EXPECT_EQ(bar.barLineColour, 0x010203u);
}

TEST(ShapeDialogModel, ListsAndRadiosChangeOnlyWhatTheyHold)
{
    LineDialogValues line;
    line.lineWidth = 2;
    line.lineType = 1;
    ShapeDialogModel model = ShapeDialogModel::ForLine(line);
    // The second argument is a position in the list, not a width, and -1 stands for no selection.
    // The width of 2 has to survive it.
    model.WidthSelected(0, -1); // nothing selected
    // Line types end at 2, so a choice of 5 is ignored here. It is not pulled back to 2, unlike a
    // value that is out of range on opening.
    model.ChoiceSelected(5);
    model.ToValues(line);
    EXPECT_EQ(line.lineWidth, 2);
    EXPECT_EQ(line.lineType, 1);
    // Position 5 means width 6, since the widths start at 1. The choice below is stored as it is,
    // so 2 means type 2.
    model.WidthSelected(0, 5);
    model.ChoiceSelected(2);
    model.ToValues(line);
    EXPECT_EQ(line.lineWidth, 6);
    EXPECT_EQ(line.lineType, 2);
}

// The dialog model behind the objects' dialog seam, answering as a user who
// confirms the colour dialog with a new colour without touching its alpha.
class ModelDialogs : public ObjectDialogs {
public:
    bool RunRectDialog(RectDialogValues& values) override
    {
        ShapeDialogModel model = ShapeDialogModel::ForRect(values);
        // The preset is copied before ColourChosen changes the slot, so the recorded values are
        // those the object supplied.
        const ColourSlot preset = model.Preset(ShapeDialogModel::FillSlot);
        presetColour = preset.colour;
        presetAlpha = preset.alpha;
        model.ColourChosen(ShapeDialogModel::FillSlot, 0x00CC00, preset.alpha);
        // The caller's values are written only on confirmation. After a cancel they still hold
        // what came in, uncorrected.
        if (confirm)
            model.ToValues(values);
        return confirm;
    }
    bool RunLineDialog(LineDialogValues& values) override
    {
        // Nothing is chosen here; the round trip through the model is enough to bring the type and
        // width into range.
        if (confirm)
            ShapeDialogModel::ForLine(values).ToValues(values);
        return confirm;
    }
    bool confirm = true;
    uint32_t presetColour = 0;
    // No alpha is negative, so -1 shows that the rectangle dialog has not run yet.
    int presetAlpha = -1;
};

TEST(ShapeDialogModel, ObjectsGetTheirAlphaBackAndCorrectedValues)
{
    kvtest::ScopedProfile profile;
    SRect rect(0, 1000);
    rect.fillColor = 0x33669980; // 0x996633 at alpha 128
    rect.cornerType = 7;
    rect.lineWidth = 0;
    ModelDialogs dialogs;
    EXPECT_TRUE(rect.Edit(dialogs));
    // The object keeps its alpha in the lowest byte, and the dialog gets the two apart: 0x33669980
    // becomes colour 0x336699 and alpha 0x80, which is 128.
    EXPECT_EQ(dialogs.presetColour, 0x336699u);
    EXPECT_EQ(dialogs.presetAlpha, 128);
    // On the way back the parts are joined again: 0x00CC00 moved up by eight bits, with the
    // unchanged alpha 0x80 below it.
    EXPECT_EQ(rect.fillColor, 0x00CC0080u);
    EXPECT_EQ(rect.cornerType, 1);
    EXPECT_EQ(rect.lineWidth, 1);
    // The settings must receive the corrected type and width, not the 7 and 0 the object started
    // with. The default of -1 would show an entry that was never written.
    EXPECT_EQ(profile.profile().GetProfileInt(kProfileConfig, "rect_type", -1), 1);
    EXPECT_EQ(profile.profile().GetProfileInt(kProfileConfig, "rect_width", -1), 1);

    SLine line(0, 1000);
    line.lineWidth = 9;
    line.lineType = 3;
    // Cancelling must leave even an out-of-range width of 9 alone, and must write no setting, so
    // the read further down gives its default of -1.
    dialogs.confirm = false;
    EXPECT_FALSE(line.Edit(dialogs));
    EXPECT_EQ(line.lineWidth, 9);
    EXPECT_EQ(profile.profile().GetProfileInt(kProfileConfig, "line_width", -1), -1);
    // The same line is edited again, now confirmed: width 9 becomes 6, type 3 becomes 2, and the
    // width is remembered.
    dialogs.confirm = true;
    EXPECT_TRUE(line.Edit(dialogs));
    EXPECT_EQ(line.lineWidth, 6);
    EXPECT_EQ(line.lineType, 2);
    EXPECT_EQ(profile.profile().GetProfileInt(kProfileConfig, "line_width", -1), 6);
}

} // namespace
} // namespace kv
