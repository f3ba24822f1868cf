// The formatting bar's values: sizes and heights at 96 dpi, the font made
// from the bar's choices, alignment ids and note kinds.
#include "dialogs/text/text_format_values.h"

#include <gtest/gtest.h>

#include <utility>

namespace kv {
namespace {

TEST(TextFormatValues, SizesAndHeightsAt96Dpi)
{
    struct Case {
        int lfHeight;
        const char* shown;
    };
    // Each offered size reopens as itself.
    for (size_t k = 0; k < kFontSizes.size(); ++k)
        EXPECT_EQ(SizeIndexForHeight(FontHeightForSize(kFontSizes[k])), int(k)) << kFontSizes[k];
    EXPECT_EQ(FontHeightForSize(12), -18);
    EXPECT_EQ(FontHeightForSize(9), -13); // -13.5 cut toward zero
    const Case cases[] = {
        { -16, "11" }, // a 12-point font from the font dialog
        { -1, "8" },
        { 0, "8" },
        { 16, "11" }, // a positive height counts by its size
        { -200, "72" },
        { -107, "48" }, // one pixel short of "72"
        { -108, "72" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::to_string(kFontSizes[size_t(SizeIndexForHeight(c.lfHeight))]), c.shown) << c.lfHeight;
}

TEST(TextFormatValues, FontFromTheBarsChoices)
{
    LogFont face = FaceListFont("Liberation Serif");
    face.lfItalic = 1;
    const LogFont font = FontFromChoices(face, 4, { true, false, true });
    EXPECT_EQ(font.lfHeight, -18);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfUnderline, 1);
    EXPECT_EQ(font.faceName(), "Liberation Serif");
    const FontChoices back = ChoicesOf(font);
    EXPECT_TRUE(back.bold);
    EXPECT_FALSE(back.italic);
    EXPECT_TRUE(back.underline);
    EXPECT_FALSE(ChoicesOf(LogFont { .lfWeight = 400 }).bold);
}

TEST(TextFormatValues, FaceListEntriesNameTheFaceWithoutItsFoundry)
{
    const std::pair<const char*, const char*> cases[] = {
        { "C059 [UKWN]", "C059" },
        { "Liberation Sans", "Liberation Sans" },
        { "Odd [Name", "Odd [Name" },
        { "[Only]", "[Only]" },
    };
    for (const auto& [entry, face] : cases)
        EXPECT_EQ(FaceListFont(entry).faceName(), face) << entry;
}

TEST(TextFormatValues, LineBreaksBetweenObjectAndEdit)
{
    const std::string object = "one\r\n\r\ntwo\r\n";
    EXPECT_EQ(EditTextOf(object), "one\n\ntwo\n");
    EXPECT_EQ(ObjectTextOf(EditTextOf(object)), object);
    EXPECT_EQ(EditTextOf("a\rb"), "a\rb"); // a lone carriage return stays
}

TEST(TextFormatValues, AlignmentButtonsAndNoteKinds)
{
    EXPECT_EQ(AlignButtonOf(0), 1220);
    EXPECT_EQ(AlignButtonOf(1), 1221);
    EXPECT_EQ(AlignButtonOf(7), 1222);
    EXPECT_EQ(AlignOfButton(1220), 0);
    EXPECT_EQ(AlignOfButton(1221), 1);
    EXPECT_EQ(AlignOfButton(1222), 2);
    EXPECT_EQ(AlignOfButton(5), 2);
    EXPECT_EQ(ClampNoteKind(3), 1);
    EXPECT_EQ(ClampNoteKind(-2), 0);
    EXPECT_EQ(ClampNoteKind(1), 1);
}

} // namespace
} // namespace kv
