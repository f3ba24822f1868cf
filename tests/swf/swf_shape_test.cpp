// Shape definition tags: the bit forms of the shape records and styles, and
// whole tags read back by the tests' own SWF reader.
#include "swf/swf_shape.h"

#include "swf/swf_color_transform.h"
#include "swf/swf_error.h"
#include "swf/swf_place_tags.h"
#include "swf/swf_shape_morph.h"
#include "swf/swf_stream.h"
#include "swf_bytes.h"
#include "swf_read_back.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kvtest::Hex;
using kvtest::SwfShapeRecord;

namespace {

// One record written alone and aligned, with the given index widths.
std::string RecordHex(FShapeRec& record, int fillBits = 0, int lineBits = 0)
{
    // A new stream for each call puts the record on a byte boundary. The index widths must be set
    // before Write, which needs them for a style change; FlushBits then fills the last byte with
    // zero bits, and the expected strings include those.
    SWFStream out;
    record.SetFillBits(fillBits);
    record.SetLineBits(lineBits);
    record.Write(out);
    out.FlushBits();
    return Hex(out);
}

// Character ids come from a counter that outlives the tags, so it is reset before each test to
// make the first tag built take id 1.
class ShapeTags : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
};

} // namespace

TEST(ShapeRecords, EdgeAndMoveForms)
{
    struct Case {
        const char* name;
        std::unique_ptr<FShapeRec> record;
        const char* bytes;
    };
    // Widths count the sign bit: 5 is 101, so 4 bits, and the record 11 0010 0 0 0101 is padded to
    // C8 50. The width is stored less 2, so even a zero delta takes 2 bits. A general edge has no
    // vertical bit: (4, 7) is 11 0010 1 0100 0111, CA 8E. One width serves all four curve deltas,
    // so -3 makes each of them take 3 bits.
    Case cases[] = {
        // 11 | width-2 | general | vertical | delta
        { "(5, 0) horizontal, width 4", std::make_unique<FShapeRecEdgeStraight>(5, 0), "C8 50" },
        { "(0, -3) vertical, width 3", std::make_unique<FShapeRecEdgeStraight>(0, -3), "C5 A0" },
        { "(4, 7) general, width 4", std::make_unique<FShapeRecEdgeStraight>(4, 7), "CA 8E" },
        { "(0, 0) vertical, width 2", std::make_unique<FShapeRecEdgeStraight>(0, 0), "C1 00" },
        { "(1, 0) needs width 2", std::make_unique<FShapeRecEdgeStraight>(1, 0), "C0 40" },
        { "(0, -1) needs width 2", std::make_unique<FShapeRecEdgeStraight>(0, -1), "C1 C0" },
        { "(2, 0) needs width 3", std::make_unique<FShapeRecEdgeStraight>(2, 0), "C4 40" },
        // 10 | width-2 | control dx, dy | anchor dx, dy
        { "curve (1, 2, -3, 0)", std::make_unique<FShapeRecEdgeCurved>(1, 2, -3, 0), "84 AA 00" },
        // 0 | flags 00001 | move width 1 | 0 | 0
        { "move to (0, 0), width 1",
            std::make_unique<FShapeRecChange>(false, false, false, true, 0, 0, 0, 0, 0), "04 20" },
        { "end", std::make_unique<FShapeRecEnd>(), "00" },
    };
    for (Case& c : cases)
        EXPECT_EQ(RecordHex(*c.record), c.bytes) << c.name;
}

TEST(ShapeRecords, StyleIndicesTakeTheirShapesWidths)
{
    // 0 | 01100 (line, fill 1) | fill 1 index | line index
    FShapeRecChange change(true, true, false, false, 0, 0, 0, 2, 1);
    EXPECT_EQ(RecordHex(change, 2, 1), "32 80") << "fill 2 in 2 bits, line 1 in 1 bit";
    // RecordHex sets both widths on each call, so nothing of the earlier ones stays. The line flag
    // is still set in 0x32 (0 01100 10), though no index follows for it.
    EXPECT_EQ(RecordHex(change, 2, 0), "32") << "no line styles: the line index takes no bits";
    EXPECT_THROW(RecordHex(change, 1, 1), SWFError) << "fill 2 does not fit 1 bit";

    // Index 0 stands for no style, so n styles need room for the values 0 to n: 3 styles fit 2
    // bits, a fourth needs 3.
    const std::pair<uint32_t, int> widths[]
        = { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 4, 3 }, { 7, 3 }, { 8, 4 }, { 255, 8 } };
    for (auto [count, bits] : widths)
        EXPECT_EQ(StyleIndexBits(count), bits) << count << " styles";
}

TEST(ShapeRecords, OutOfRangeDeltasAreRefused)
{
    // An edge stores its width less 2 in 4 bits, so 17 bits is the most: 65535 takes 16 and a
    // sign, 65536 would take 18. The constructors refuse it, before anything is written.
    EXPECT_NO_THROW(FShapeRecEdgeStraight(65535, -65535));
    EXPECT_THROW(FShapeRecEdgeStraight(65536, 0), SWFError);
    EXPECT_THROW(FShapeRecEdgeCurved(0, 0, 0, -65536), SWFError);
    // A move states its width in 5 bits, at most 31; 1 << 30 takes 31 bits and a sign, one too
    // many.
    EXPECT_THROW(FShapeRecChange(false, false, false, true, 1 << 30, 0, 0, 0, 0), SWFError);
}

TEST(ShapeStyles, CountsUseTheExtendedFormFrom255)
{
    struct Case {
        size_t count;
        const char* prefix;
    };
    // The byte FF announces a 16-bit count, low byte first, so 255 itself cannot be a single byte:
    // it becomes FF FF 00, and 256 becomes FF 00 01.
    const Case cases[] = { { 0, "00" }, { 254, "FE" }, { 255, "FF FF 00" }, { 256, "FF 00 01" } };
    for (const Case& c : cases) {
        FFillStyleArray fills;
        for (size_t i = 0; i < c.count; ++i)
            fills.Add(std::make_unique<FFillStyleSolid>(SWFColor(1, 2, 3)));
        SWFStream out;
        fills.Write(out);
        const std::string hex = Hex(out);
        EXPECT_EQ(hex.substr(0, std::string(c.prefix).size()), c.prefix) << c.count << " styles";
        // A prefix of 8 characters is 8 / 3 + 1 = 3 bytes. An RGB solid fill takes 4 bytes, its
        // type and three colour bytes, so 255 styles make 3 + 1020.
        EXPECT_EQ(out.Size(), std::string(c.prefix).size() / 3 + 1 + c.count * 4) << c.count << " styles";
    }
    SWFStream out;
    EXPECT_THROW(WriteStyleCount(out, 65536), SWFError);
}

TEST(ShapeStyles, StyleBytes)
{
    FGradRecordList stops;
    stops.push_back(std::make_unique<FGradRecord>(0, SWFColor(255, 0, 0, 255)));
    stops.push_back(std::make_unique<FGradRecord>(255, SWFColor(0, 0, 255, 128)));
    FMorphGradRecordList morphStops;
    morphStops.push_back(
        std::make_unique<FMorphGradRecord>(0, SWFColor(1, 2, 3, 4), 255, SWFColor(5, 6, 7, 8)));
    struct Case {
        const char* name;
        std::unique_ptr<FAFillStyle> style;
        const char* bytes;
    };
    // The default matrix is written as a single 00, so a morph style, with a start and an end
    // matrix, shows two. Bitmap ids follow the type low byte first. A morph gradient stop holds
    // its start ratio and colour, then its end ratio and colour.
    Case cases[] = {
        { "solid RGB", std::make_unique<FFillStyleSolid>(SWFColor(1, 2, 3)), "00 01 02 03" },
        { "solid RGBA", std::make_unique<FFillStyleSolid>(SWFColor(1, 2, 3, 4)), "00 01 02 03 04" },
        { "linear gradient", std::make_unique<FFillStyleGradient>(true, SWFMatrix(), std::move(stops)),
            "10 00 02 00 FF 00 00 FF FF 00 00 FF 80" },
        { "repeating bitmap", std::make_unique<FFillStyleBitmap>(true, 7, SWFMatrix()), "40 07 00 00" },
        { "clipped bitmap", std::make_unique<FFillStyleBitmap>(false, 0xFFFF, SWFMatrix()), "41 FF FF 00" },
        { "morph solid", std::make_unique<FMorphFillStyleSolid>(SWFColor(1, 2, 3, 4), SWFColor(5, 6, 7, 8)),
            "00 01 02 03 04 05 06 07 08" },
        { "morph radial",
            std::make_unique<FMorphFillStyleGradient>(false, SWFMatrix(), SWFMatrix(), std::move(morphStops)),
            "12 00 00 01 00 01 02 03 04 FF 05 06 07 08" },
        { "morph bitmap", std::make_unique<FMorphFillStyleBitmap>(false, 2, SWFMatrix(), SWFMatrix()),
            "41 02 00 00 00" },
    };
    for (Case& c : cases) {
        SWFStream out;
        c.style->Write(out);
        EXPECT_EQ(Hex(out), c.bytes) << c.name;
    }
    SWFStream lines;
    FLineStyleList list;
    list.push_back(std::make_unique<FLineStyle>(20, SWFColor(1, 2, 3)));
    list.push_back(std::make_unique<FMorphLineStyle>(20, 40, SWFColor(1, 2, 3, 4), SWFColor(5, 6, 7, 8)));
    // One count covers both kinds of line. The morph line puts both widths, 14 00 and 28 00,
    // before both colours.
    WriteLineStyles(lines, list);
    EXPECT_EQ(Hex(lines), "02 14 00 01 02 03 14 00 28 00 01 02 03 04 05 06 07 08");
}

TEST_F(ShapeTags, ColourWidthFollowsTheTag)
{
    // The same rectangle in each tag: RGB colours in codes 2 and 22, RGBA in 32.
    auto build = [](FDTDefineShapeBase& tag) {
        // All three tags are given alpha 40; codes 2 and 22 do not write it, so the reader reports
        // 255 there.
        tag.AddSolidFill(SWFColor(10, 20, 30, 40));
        tag.AddLineStyle(20, SWFColor(50, 60, 70, 80));
        // Styles must be complete before the first record: their counts fix the index widths, here
        // 1 bit each for one fill and one line.
        tag.FinishStyles();
        tag.AddShapeRecord(std::make_unique<FShapeRecChange>(true, true, false, true, 0, 0, 0, 1, 1));
        const int32_t edges[4][2] = { { 200, 0 }, { 0, 100 }, { -200, 0 }, { 0, -100 } };
        for (const auto& e : edges)
            tag.AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(e[0], e[1]));
        tag.AddShapeRecord(std::make_unique<FShapeRecEnd>());
    };
    FDTDefineShape shape(SWFRect(0, 0, 200, 100));
    FDTDefineShape2 shape2(SWFRect(0, 0, 200, 100));
    FDTDefineShape3 shape3(SWFRect(0, 0, 200, 100));
    struct Case {
        FDTDefineShapeBase* tag;
        uint16_t code;
        uint8_t alpha; // as the reader sees it
    };
    const Case cases[] = { { &shape, 2, 255 }, { &shape2, 22, 255 }, { &shape3, 32, 40 } };
    for (const Case& c : cases) {
        build(*c.tag);
        auto read = kvtest::ReadBack({ c.tag });
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].code, c.code);
        const kvtest::SwfShape* s = read[0].as<kvtest::SwfShape>();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, c.tag->CharacterId());
        // The reader keeps x min, x max, y min, y max, while SWFRect takes both minimums first.
        EXPECT_EQ(s->bounds, (kvtest::SwfRect { 0, 200, 0, 100 }));
        ASSERT_EQ(s->fillStyles.size(), 1u);
        EXPECT_EQ(s->fillStyles[0].color, (kvtest::SwfRgba { 10, 20, 30, c.alpha }));
        ASSERT_EQ(s->lineStyles.size(), 1u);
        EXPECT_EQ(s->lineStyles[0].width, 20);
        // The style change and four edges; the end record closes the list and is not kept. So
        // records[3] is the third edge, (-200, 0).
        ASSERT_EQ(s->records.size(), 5u);
        EXPECT_EQ(s->records[0].fill1, 1u);
        EXPECT_EQ(s->records[0].line, 1u);
        EXPECT_EQ(s->records[3].dx, -200);
    }
    // One counter serves the three tag types: the third shape gets id 3 although it is the only
    // one with code 32.
    EXPECT_EQ(shape.CharacterId(), 1);
    EXPECT_EQ(shape3.CharacterId(), 3);
}

TEST_F(ShapeTags, BuildOrderIsEnforced)
{
    FDTDefineShape3 shape(SWFRect(0, 0, 10, 10));
    // Index widths depend on the final style counts, so records are refused until FinishStyles has
    // run, and so is Write.
    EXPECT_THROW(shape.AddShapeRecord(std::make_unique<FShapeRecEnd>()), SWFError);
    SWFStream out;
    EXPECT_THROW(shape.Write(out), SWFError);
    shape.FinishStyles();
    EXPECT_THROW(shape.AddSolidFill(SWFColor(0, 0, 0)), SWFError);
    EXPECT_THROW(shape.AddLineStyle(1, SWFColor(0, 0, 0)), SWFError);
    EXPECT_THROW(shape.FinishStyles(), SWFError);
}

TEST_F(ShapeTags, ShapeWithoutStylesHasZeroIndexWidths)
{
    FDTDefineShape3 shape(SWFRect(0, 0, 0, 0));
    shape.FinishStyles();
    shape.AddShapeRecord(std::make_unique<FShapeRecChange>(true, true, false, true, 0, 0, 0, 1, 1));
    shape.AddShapeRecord(std::make_unique<FShapeRecEnd>());
    // id, RECT 08 00, no fills, no lines, widths 0 0, the style change
    // 0 01101 00001 0 0 with no index bits, the end record.
    EXPECT_EQ(kvtest::TagHex(shape), "0A 08 01 00 08 00 00 00 00 34 20 00");
    const auto s = kvtest::ReadBackAs<kvtest::SwfShape>(shape);
    ASSERT_EQ(s.records.size(), 1u);
    // 0x0D is 01101: line, fill 1 and move. The flags survive although both indices have no bits.
    EXPECT_EQ(s.records[0].stateFlags, 0x0D);
    EXPECT_EQ(s.records[0].fill1, 0u) << "index 1 in 0 bits reads as no style";
    EXPECT_EQ(s.records[0].line, 0u);
}

TEST_F(ShapeTags, MorphShapeBytes)
{
    FDTDefineMorphShape morph(SWFRect(0, 0, 0, 0), SWFRect(0, 0, 0, 0));
    // The returned index is the one records use; it counts from 1, as 0 means no style.
    EXPECT_EQ(morph.AddFillStyle(
                  std::make_unique<FMorphFillStyleSolid>(SWFColor(255, 0, 0, 255), SWFColor(0, 0, 255, 128))),
        1u);
    morph.FinishStyles();
    morph.AddStartEdge(std::make_unique<FShapeRecChange>(false, true, false, false, 0, 0, 0, 1, 0));
    morph.AddStartEdge(std::make_unique<FShapeRecEdgeStraight>(2, 0));
    morph.AddStartEdge(std::make_unique<FShapeRecEnd>());
    // The end edges give the same path with other deltas and carry no style change, so their index
    // widths are written as 0 and 0.
    morph.AddEndEdge(std::make_unique<FShapeRecEdgeStraight>(4, 0));
    morph.AddEndEdge(std::make_unique<FShapeRecEnd>());
    // id; two RECTs; offset 15 to the end edges; one morph solid fill; no
    // lines; start edges (widths 1, 0: fill 1 = 1, edge (2, 0), end); end
    // edges (widths 0, 0: edge (4, 0), end).
    EXPECT_EQ(kvtest::TagHex(morph),
        "9D 0B 01 00 08 00 08 00 0F 00 00 00 01 00 FF 00 00 FF 00 00 FF 80 00 "
        "10 13 88 80 00 C8 40 00");
}

TEST(ColourTransforms, BytesAndReadBack)
{
    struct Case {
        const char* name;
        // Shared, because the last transform is written alone and then handed to a placement as
        // well.
        std::shared_ptr<FACXForm> cxform;
        const char* bytes;
    };
    // The constructors take the add terms before the multiply terms, but the record holds multiply
    // first. It starts with the add flag, the multiply flag and a 4-bit width: -1, 0, 1 in 2 bits
    // give 10 0010 11 00 01, which is 8B 10. A factor of 256 takes 9 bits and a sign, so 10. With
    // neither flag a width of 1 is still written.
    const Case cases[] = {
        { "neither flag", std::make_shared<FCXForm>(false, false, 0, 0, 0, 0, 0, 0), "04" },
        { "multiply only, width 10", std::make_shared<FCXForm>(true, false, 0, 0, 0, 256, 128, 0),
            "69 00 20 00 00" },
        { "add only, negative", std::make_shared<FCXForm>(false, true, -1, 0, 1, 0, 0, 0), "8B 10" },
        { "alpha, both", std::make_shared<FCXFormWAlpha>(true, true, 0, 0, 0, -255, 256, 256, 256, 128),
            "E9 00 40 10 02 00 00 00 00 0C 04" },
    };
    for (const Case& c : cases) {
        SWFStream out;
        c.cxform->Write(out);
        EXPECT_EQ(Hex(out), c.bytes) << c.name;
    }

    // Read back inside placements by the reader.
    FCTPlaceObject2 placed(
        false, false, true, false, 1, 1, std::nullopt, cases[3].cxform, 0, std::nullopt, 0);
    const auto place = kvtest::ReadBackAs<kvtest::SwfPlace>(placed);
    ASSERT_TRUE(place.cxform.has_value());
    kvtest::SwfCxform expected;
    expected.hasMult = expected.hasAdd = expected.withAlpha = true;
    // Red, green, blue, alpha: 128 is the alpha factor and -255 the alpha add term.
    const int16_t mult[4] = { 256, 256, 256, 128 }, add[4] = { 0, 0, 0, -255 };
    std::copy(mult, mult + 4, expected.mult);
    std::copy(add, add + 4, expected.add);
    EXPECT_EQ(*place.cxform, expected);

    FCTPlaceObject placedRgb(1, 1, SWFMatrix(), std::make_unique<FCXForm>(true, false, 0, 0, 0, 256, 128, 0));
    const auto rgb = kvtest::ReadBackAs<kvtest::SwfPlace>(placedRgb);
    ASSERT_TRUE(rgb.cxform.has_value());
    EXPECT_EQ(rgb.cxform->mult[1], 128);
    EXPECT_FALSE(rgb.cxform->hasAdd);

    EXPECT_THROW(FCXForm(true, false, 0, 0, 0, 1 << 14, 0, 0), SWFError) << "16 bits do not fit UB4";
}
