// High-level fonts, static texts and text fields: the tags they add to a
// frame, read back by the tests' own SWF reader.
#include "swf/hf/hf_text.h"

#include "../swf_read_back.h"
#include "support/swf_oracles.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_edit_text.h"
#include "swf/hf/hf_font.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_font_tags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kv;
using kvtest::SwfTag;

namespace {

class HFTexts : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }

    std::vector<SwfTag> Add(HFObject& object)
    {
        HFStageFrame& frame = stage.GetFrame(next++);
        frame.AddObject(object);
        std::vector<const FObj*> tags;
        for (const auto& tag : frame.Tags())
            tags.push_back(tag.get());
        return kvtest::ReadBack(tags);
    }

    // A font with a square glyph for each code, advancing by advance.
    static void AddGlyphs(HFFont& font, std::u32string_view codes, int32_t advance)
    {
        for (char32_t code : codes) {
            HFPolygon square(0, 0);
            square.LineTo(100, 0);
            square.LineTo(0, 100);
            square.LineTo(-100, 0);
            font.AddGlyph(square, code, advance);
        }
    }

    HFStage stage;
    uint32_t next = 0;
};

TEST_F(HFTexts, TextDefinesFontAndTextOnceAndPlacesEachTime)
{
    HFFont font("morv");
    AddGlyphs(font, U"Hié", 500);
    EXPECT_EQ(font.FindGlyph(U'é'), 2);
    EXPECT_EQ(font.FindGlyph(U'x'), -1);

    HFText text("Hi x\xC3\xA9", font); // 'x' and the space are not in the font
    text.SetFillColor(255, 0, 0, 200);
    text.depth = 3;
    text.translateX = 40;
    EXPECT_EQ(text.GetBounds().xmax, 1500);
    EXPECT_EQ(text.GetBounds().ymax, 1024);

    const std::vector<SwfTag> first = Add(text);
    ASSERT_EQ(first.size(), 3u);
    const auto* defined = first[0].as<kvtest::SwfFont>();
    ASSERT_NE(defined, nullptr);
    EXPECT_EQ(defined->glyphs.size(), 3u);
    const auto* static_text = first[1].as<kvtest::SwfText>();
    ASSERT_NE(static_text, nullptr);
    ASSERT_EQ(static_text->records.size(), 1u);
    const kvtest::SwfTextRecord& record = static_text->records[0];
    EXPECT_EQ(record.fontId, defined->id);
    EXPECT_EQ(record.height, 1024);
    EXPECT_EQ(record.color->r, 255);
    EXPECT_EQ(record.color->a, 200);
    EXPECT_EQ(
        record.glyphs, (std::vector<std::pair<uint32_t, int32_t>> { { 0, 500 }, { 1, 500 }, { 2, 500 } }));
    const auto* place = first[2].as<kvtest::SwfPlace>();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->depth, 3);
    EXPECT_EQ(place->characterId, static_text->id);

    // A second frame only places it.
    const std::vector<SwfTag> second = Add(text);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0].as<kvtest::SwfPlace>(), nullptr);
}

TEST_F(HFTexts, MissingGlyphsAndEmptyFonts)
{
    HFFont empty("morv");
    HFText nothing("abc", empty);
    EXPECT_EQ(nothing.GetBounds().xmax, 0);
    EXPECT_EQ(nothing.GetBounds().ymax, 1024);
    const std::vector<SwfTag> tags = Add(nothing);
    // No font tag for a font without glyphs; the text has no glyph entries.
    ASSERT_EQ(tags.size(), 2u);
    ASSERT_NE(tags[0].as<kvtest::SwfText>(), nullptr);
    EXPECT_TRUE(tags[0].as<kvtest::SwfText>()->records.at(0).glyphs.empty());
}

TEST_F(HFTexts, LongRunsSplitIntoRecordsOf127Glyphs)
{
    // A 200-character word without spaces (a URL or a sentence of CJK
    // characters) still makes a valid text.
    HFFont font("morv");
    AddGlyphs(font, U"\u4E2D\u6587", 1024);
    std::string word;
    for (int i = 0; i < 100; ++i)
        word += "\xE4\xB8\xAD\xE6\x96\x87";
    HFText text(word, font);
    EXPECT_EQ(text.GetBounds().xmax, 200 * 1024);
    const std::vector<SwfTag> tags = Add(text);
    const auto* static_text = tags.at(1).as<kvtest::SwfText>();
    ASSERT_NE(static_text, nullptr);
    size_t total = 0;
    for (const kvtest::SwfTextRecord& r : static_text->records) {
        EXPECT_LE(r.glyphs.size(), 127u);
        total += r.glyphs.size();
    }
    EXPECT_EQ(total, 200u);
    EXPECT_EQ(static_text->records.size(), 2u);
    EXPECT_FALSE(static_text->records[1].fontId.has_value()); // the pen carries on
}

TEST_F(HFTexts, EditTextFieldTags)
{
    HFEditText field(100, 200, 2100, 600, "type here");
    EXPECT_EQ(field.variableName, "TextField_100_200_2100_600_1");
    field.SetEditable(false);
    field.SetFontHeight(300);
    field.SetTextColor(SWFColor(1, 2, 3, 4));
    field.font = std::make_unique<FDTDefineFont2>("Arial", kFontAnsi, false, false);
    field.align = HFEditText::kAlignCentre;
    const std::vector<SwfTag> tags = Add(field);
    ASSERT_EQ(tags.size(), 3u);
    const auto* font = tags[0].as<kvtest::SwfFont>();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name, "Arial");
    const auto* edit = tags[1].as<kvtest::SwfEditText>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->fontId, font->id);
    EXPECT_EQ(edit->fontHeight, 300);
    EXPECT_TRUE(edit->flags & 0x0800); // read-only
    EXPECT_EQ(edit->color->a, 4);
    EXPECT_EQ(edit->align, 2);
    EXPECT_EQ(edit->leading, 40);
    EXPECT_EQ(edit->variableName, "TextField_100_200_2100_600_1");
    EXPECT_EQ(edit->initialText, "type here");

    // Without a font: no font id or height.
    HFEditText plain(0, 0, 100, 100, "");
    const std::vector<SwfTag> more = Add(plain);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_FALSE(more[0].as<kvtest::SwfEditText>()->flags & 0x0100);
}

// A movie with a static text in a glyph font and a text field with a device
// font, as swf-parser reads it.
TEST_F(HFTexts, MovieReadsInSwfParser)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    HFFont font("morv");
    AddGlyphs(font, U"ab", 512);
    HFText text("abba", font);
    text.depth = 1;
    HFEditText field(0, 0, 2000, 400, "entry");
    field.depth = 2;
    field.font = std::make_unique<FDTDefineFont2>("Arial", kFontAnsi, false, true);
    HFStageFrame& frame = stage.GetFrame(0);
    frame.AddObject(text);
    frame.AddObject(field);
    kvtest::TempDir dir;
    ASSERT_TRUE(stage.WriteMovie(dir / "texts.swf"));
    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(dir / "texts.swf");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.tagCounts.at("DefineGlyphFont"), 1);
    EXPECT_EQ(parsed.tagCounts.at("DefineText"), 1);
    EXPECT_EQ(parsed.tagCounts.at("DefineDynamicText"), 1);
    EXPECT_EQ(parsed.tagCounts.at("DefineFont"), 1);
    EXPECT_NE(parsed.json.find("\"entry\""), std::string::npos);
}

} // namespace
