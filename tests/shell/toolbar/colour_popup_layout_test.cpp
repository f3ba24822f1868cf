/*
 * Checks the layout, marking and texts of the colour popup and the arithmetic of the transparency
 * slider on plain values, with no window. LayOutColourPopup turns a look into a list of cells in a
 * fixed order: the transparency button, the palette colours row by row, then the dialog button.
 * The tests rely on that order when they pick cells by index.
 */
#include "shell/toolbar/colour_popup_layout.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

ColourPopupLook ToolbarSpec(int64_t current)
{
    ColourPopupLook look;
    look.palette = DefaultPalette();
    look.current = current;
    look.automaticLabel = "Transparency";
    look.dialogLabel = "Custom ";
    look.cellWidth = look.cellHeight = 23;
    return look;
}

TEST(ColourPopupLayout, TwentyColoursInFiveColumnsOfFourRows)
{
    const ColourPopupLayout layout = LayOutColourPopup(ToolbarSpec(0x0000FF));
    EXPECT_EQ(layout.columns, 5);
    EXPECT_EQ(layout.rows, 4);
    EXPECT_EQ(layout.width, 5 * 23 + 8);
    // Integer division: 69 / 2 gives 34, so the expected height is 92 + 34 + 34 - 4 + 8 = 164.
    const int wide = 3 * 23 / 2;
    EXPECT_EQ(layout.height, 4 * 23 + wide + wide - 4 + 8);
    // 20 colours plus the two buttons. It is an ASSERT because the checks below index up to cell
    // 20.
    ASSERT_EQ(layout.cells.size(), 22u);
    EXPECT_EQ(layout.transparency, 0);
    EXPECT_EQ(layout.cells.front().kind, CColorButton::Transparency);
    EXPECT_EQ(layout.cells.back().kind, CColorButton::Dialog);

    // Cells go row by row under the transparency button, inside the bar.
    std::set<int> lefts, tops;
    for (size_t i = 1; i <= 20; ++i) {
        const Rect& r = layout.cells[i].rect;
        lefts.insert(r.left);
        tops.insert(r.top);
        EXPECT_LE(r.right, layout.width - 4) << i;
        EXPECT_GE(r.top, layout.cells.front().rect.bottom) << i;
    }
    EXPECT_EQ(lefts.size(), 5u);
    EXPECT_EQ(tops.size(), 4u);
    // With five columns, cells 1 to 5 form the first row and cell 6 starts the second.
    EXPECT_EQ(layout.cells[1].rect.top, layout.cells[5].rect.top);
    EXPECT_GT(layout.cells[6].rect.top, layout.cells[5].rect.top);
    EXPECT_LE(layout.cells.back().rect.bottom, layout.height - 4);

    int current = 0;
    // Adds each flag as 0 or 1, so the sum is the number of marked cells.
    for (const CColorButton& cell : layout.cells)
        current += cell.current;
    EXPECT_EQ(current, 1) << "only red's cell shows the current colour";
}

TEST(ColourPopupLayout, NoColourMarksTheTransparencyButton)
{
    const ColourPopupLayout layout = LayOutColourPopup(ToolbarSpec(kNoColour));
    EXPECT_TRUE(layout.cells[0].current);
    for (size_t i = 1; i < layout.cells.size(); ++i)
        EXPECT_FALSE(layout.cells[i].current) << i;
}

TEST(ColourPopupLayout, TooltipsNameTheColourInHex)
{
    const auto button = [](CColorButton::Kind kind, int64_t colour, std::string text = {}) {
        CColorButton b;
        b.kind = kind;
        b.colour = colour;
        b.text = std::move(text);
        return b;
    };
    // Red is the low byte of a colour value but is printed first, so 0x0000FF reads FF,00,00.
    EXPECT_EQ(button(CColorButton::Colour, 0x0000FF).Tooltip(), "Hex={FF,00,00}");
    EXPECT_EQ(button(CColorButton::Colour, 0xFF0000).Tooltip(), "Hex={00,00,FF}");
    EXPECT_EQ(button(CColorButton::Dialog, kNoColour, "Custom ").Tooltip(), "Custom ");
    ColorNames()[0x00FF00] = "Green";
    EXPECT_EQ(button(CColorButton::Colour, 0x00FF00).Tooltip(), "Green");
    // The names are shared beyond this test, so they are cleared to keep "Green" from replacing
    // hex tooltips elsewhere.
    ColorNames().clear();
}

TEST(ColourPopupLayout, ObjectValueCarriesTheAlphaInItsLowByte)
{
    // The colour moves up by 8 bits with its byte order unchanged and the alpha fills the gap:
    // 0x0000FF00 plus 0x80.
    EXPECT_EQ(ObjectColourValue(0x0000FF, 128), 0x0000FF80u);
    EXPECT_EQ(ObjectColourValue(0x0000FF, 127), 0x0000FF7Fu);
    // The automatic colour gives 0 even with full alpha.
    EXPECT_EQ(ObjectColourValue(kAutomaticColour, 255), 0u);
}

TEST(TransparencySlider, DraggingSetsTheOpacityFromLeftToRight)
{
    TransparencySlider slider(255);
    EXPECT_FALSE(slider.Move(150, false, 0, 100)) << "outside and not tracking: nothing";
    // The value falls from 255 at the left end to 0 at the right: 255 * 50 / 100 is 127.5, cut to
    // 127. Position 25 gives 191.25, cut to 191.
    EXPECT_EQ(slider.Move(50, true, 0, 100), 127) << "the middle: half, truncated";
    EXPECT_EQ(slider.Move(0, true, 0, 100), 255);
    EXPECT_EQ(slider.Move(100, true, 0, 100), 0);
    // Position 130 is clamped to 100, which gives 0, and this same call ends the tracking.
    EXPECT_EQ(slider.Move(130, false, 0, 100), 0) << "the first move out reports the clamped end";
    EXPECT_FALSE(slider.tracking());
    EXPECT_FALSE(slider.Move(140, false, 0, 100)) << "then nothing until the pointer is back";
    EXPECT_EQ(slider.Move(25, true, 0, 100), 191);
}

} // namespace
} // namespace kv
