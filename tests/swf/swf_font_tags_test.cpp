// Font tags: bytes from the format's tables, and read back by the
// tests' own SWF reader.
#include "swf/swf_font_tags.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"
#include "swf_bytes.h"
#include "swf_read_back.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::TagHex;

namespace {

class FontTags : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
};

// A glyph of n straight edges: a move, the edges and the end record.
std::unique_ptr<FShape> Glyph(int edges)
{
    auto shape = std::make_unique<FShape>();
    shape->AddRecord(std::make_unique<FShapeRecChange>(false, true, false, true, 10, 10, 0, 1, 0));
    for (int i = 0; i < edges; ++i)
        shape->AddRecord(std::make_unique<FShapeRecEdgeStraight>(i % 2 ? 0 : 100, i % 2 ? 100 : 0));
    shape->AddRecord(std::make_unique<FShapeRecEnd>());
    return shape;
}

TEST_F(FontTags, DeviceFontTwoLayout)
{
    FDTDefineFont2 font("Arial", kFontAnsi, false, true);
    EXPECT_EQ(TagHex(font),
        "14 0C " // code 48, 20 bytes
        "01 00 91 00 05 41 72 69 61 6C 00 00 " // id, flags, language, name, 0 glyphs
        "00 00 00 00 00 00 00 00"); // ascent, descent, leading, 0 kerning

    // Kerning records are written with the font's narrow codes.
    FDTDefineFont2 kerned("A", kFontUnicode, true, false, 900, 200, 30);
    auto pair = std::make_unique<FKerningRec>(65, 86, -40);
    pair->SetWideCodes(0x10000); // only the low 16 bits count
    EXPECT_FALSE(pair->wideCodes);
    pair->SetWideCodes(1);
    kerned.AddKerning(std::move(pair));
    const auto read = kvtest::ReadBackAs<kvtest::SwfFont>(kerned);
    EXPECT_EQ(read.flags, 0xA2);
    EXPECT_EQ(read.name, "A");
    EXPECT_EQ(read.ascent, 900);
    EXPECT_EQ(read.descent, 200);
    EXPECT_EQ(read.leading, 30);
    EXPECT_NE(TagHex(kerned).find("01 00 41 56 D8 FF"), std::string::npos);
}

TEST_F(FontTags, DefineFontOffsetsFollowGlyphSizes)
{
    // Glyph sizes for 1, 2 and 0 edges: the offsets start at 2 × count.
    FDTDefineFont font;
    std::vector<size_t> sizes;
    for (int edges : { 3, 4, 1 }) {
        auto glyph = Glyph(edges);
        SWFStream s;
        glyph->fillBits = 1;
        glyph->Write(s);
        s.FlushBits();
        sizes.push_back(s.Size());
        font.AddGlyph(std::move(glyph));
    }
    SWFStream out;
    font.Write(out);
    const std::vector<uint8_t> bytes = out.ToBytes();
    const size_t body = bytes[0] == 0x3F && (bytes[1] & 0xFF) == 0x02 ? 6 : 2;
    auto word = [&](size_t at) { return bytes[body + at] | bytes[body + at + 1] << 8; };
    EXPECT_EQ(word(0), 1); // id
    EXPECT_EQ(word(2), 6);
    EXPECT_EQ(word(4), int(6 + sizes[0]));
    EXPECT_EQ(word(6), int(6 + sizes[0] + sizes[1]));

    const auto read = kvtest::ReadBackAs<kvtest::SwfFont>(font);
    ASSERT_EQ(read.glyphs.size(), 3u);
    EXPECT_EQ(read.glyphs[1].records.size(), 5u); // move and four edges
}

TEST_F(FontTags, FontWithGlyphsTwoReadsBack)
{
    FDTDefineFont2 font("g", kFontUnicode, false, false, 1000, 300, 0);
    font.AddGlyph(Glyph(2), 0x4E2D, 512, SWFRect(0, 0, 100, 100));
    EXPECT_EQ(font.AddGlyph(Glyph(3), 'x', 600, SWFRect(0, 0, 100, 100)), 2u);
    const auto read = kvtest::ReadBackAs<kvtest::SwfFont>(font);
    EXPECT_EQ(read.glyphCount, 2);
    EXPECT_EQ(read.codes, (std::vector<uint16_t> { 0x4E2D, 'x' }));
    EXPECT_EQ(read.advances, (std::vector<int16_t> { 512, 600 }));
    ASSERT_EQ(read.glyphs.size(), 2u);
    EXPECT_EQ(read.glyphs[1].records.size(), 4u);
}

TEST_F(FontTags, FontInfoEncodingBits)
{
    FDTDefineFontInfo info("Arial", 7, kFontAnsi, true, false);
    info.AddCode('a');
    info.AddCode('b');
    // font 7, name, flags: Unicode 0, Shift-JIS 0, ANSI 1, italic 1, bold 0, wide 0.
    EXPECT_EQ(TagHex(info), "4B 03 07 00 05 41 72 69 61 6C 0C 61 62");
    // The codes were written once.
    EXPECT_EQ(TagHex(info), "49 03 07 00 05 41 72 69 61 6C 0C");
}

} // namespace
