// Static text and text field tags: bytes from the format's tables, and read
// back by the tests' own SWF reader.
#include "swf/swf_text_tags.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"
#include "swf_bytes.h"
#include "swf_read_back.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::TagHex;

namespace {

class TextTags : public ::testing::Test {
protected:
    // The expected bytes contain the character id, so a test that ran with a used counter would
    // fail on the 01 00 after the tag header.
    void SetUp() override { ResetCharacterIds(); }
};

TEST_F(TextTags, GlyphRecordBitWidths)
{
    FTextGlyphRecord record;
    record.AddGlyph(5, 600);
    record.AddGlyph(2, 10);
    // The widths are those of signed fields and follow the largest value: 5 takes three bits and
    // 600 takes ten, each plus a sign bit.
    EXPECT_EQ(record.GetGlyphBits(), 4);
    EXPECT_EQ(record.GetAdvanceBits(), 11);
    FTextChangeRecord change(true, true, false, false, 1, 1024, SWFColor(1, 2, 3, 4), 0, 0);
    EXPECT_EQ(change.GetGlyphBits(), 0);

    FTextGlyphRecord full;
    // A record accepts kMaxGlyphEntries glyphs; the next one throws.
    for (size_t i = 0; i < FTextGlyphRecord::kMaxGlyphEntries; ++i)
        full.AddGlyph(1, 1);
    EXPECT_THROW(full.AddGlyph(1, 1), SWFError);
}

TEST_F(TextTags, DefineTextTwoBytes)
{
    FDTDefineText2 text(SWFRect(0, 0, 0, 0), SWFMatrix(), 6);
    text.AddRecord(std::make_unique<FTextChangeRecord>(
        true, true, false, false, 3, 1024, SWFColor(255, 0, 0, 128), 0, 0));
    auto glyphs = std::make_unique<FTextGlyphRecord>();
    glyphs->AddGlyph(5, 600);
    text.AddRecord(std::move(glyphs));
    // id 1, empty rect, identity matrix, glyph bits 4, advance bits 11;
    // style 0x8C, font 3, RGBA, height 1024; glyph record 0 0000001, index
    // 0101, advance 010 0101 1000, flushed; end 0.
    EXPECT_EQ(TagHex(text), "54 08 01 00 08 00 00 04 0B 8C 03 00 FF 00 00 80 00 04 01 54 B0 00");

    const auto read = kvtest::ReadBackAs<kvtest::SwfText>(text);
    // The reader folds the change record and the glyphs that follow it into one.
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(*read.records[0].fontId, 3);
    EXPECT_EQ(read.records[0].height, 1024);
    EXPECT_EQ(read.records[0].color->a, 128);
    EXPECT_EQ(read.records[0].glyphs, (std::vector<std::pair<uint32_t, int32_t>> { { 5, 600 } }));

    // Without glyph entries both widths are 0.
    FDTDefineText2 empty(SWFRect(0, 0, 0, 0), SWFMatrix(), 0);
    empty.AddRecord(std::make_unique<FTextGlyphRecord>());
    // Id 2, as this is the second tag since the reset. A glyph record without entries still writes
    // its count byte, so two zeros follow the two widths: that count and the end.
    EXPECT_EQ(TagHex(empty), "49 08 02 00 08 00 00 00 00 00 00");
}

TEST_F(TextTags, DefineTextWritesRgbColours)
{
    FDTDefineText text(SWFRect(0, 0, 0, 0), SWFMatrix(), 1);
    text.AddRecord(
        std::make_unique<FTextChangeRecord>(false, true, true, true, 0, 0, SWFColor(1, 2, 3, 4), 20, -20));
    // Style 0x87 is colour plus both offsets and no font, so neither font id nor height is
    // written. The alpha 4 is dropped, 20 becomes 14 00 and -20 becomes EC FF.
    EXPECT_EQ(TagHex(text), "D0 02 01 00 08 00 00 00 00 87 01 02 03 14 00 EC FF 00");
}

TEST_F(TextTags, EditTextFlagsInOrder)
{
    FDTDefineEditText::Flags flags;
    flags.hasText = flags.hasTextColour = flags.readOnly = flags.border = flags.hasLayout = true;
    FDTDefineEditText::Layout layout;
    layout.align = 2;
    layout.leading = 40;
    // The height 240 leaves no bytes because no font is flagged. The layout follows the colour:
    // align 02, three zero words, then leading 40 as 28 00.
    FDTDefineEditText field(SWFRect(0, 0, 0, 0), flags, 0, 240, SWFColor(0, 0, 0, 255), 0, layout, "v", "hi");
    // flags 1000 1100 / 00 101 00 0 -> 0x8C 0x28; no font id or height.
    EXPECT_EQ(TagHex(field), "58 09 01 00 08 00 8C 28 00 00 00 FF 02 00 00 00 00 00 00 28 00 76 00 68 69 00");

    const auto read = kvtest::ReadBackAs<kvtest::SwfEditText>(field);
    EXPECT_EQ(read.variableName, "v");
    EXPECT_EQ(read.initialText, "hi");
    EXPECT_EQ(read.align, 2);
    EXPECT_EQ(read.leading, 40);
}

} // namespace
