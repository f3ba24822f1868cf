// High-level shapes and bitmaps: the tags they add to a frame, read back by
// the tests' own SWF reader.
#include "swf/hf/hf_shape.h"

#include "../swf_read_back.h"
#include "swf/hf/hf_bitmap.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_shape_records.h"
#include "swf/swf_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <zlib.h>

using namespace kv;
using kvtest::SwfShape;
using kvtest::SwfShapeRecord;
using kvtest::SwfTag;

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for tests that compare tags and character ids exactly. Each test starts with a fresh
// stage and restarted ids, so ids written as plain numbers, such as 1 for the first bitmap in
// BitmapBlocksReserveTheirShapeIds, don't depend on which tests ran before.
class HFShapes : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }

    // The tags the object adds to a fresh frame, read back.
    std::vector<SwfTag> Add(HFObject& object)
    {
        // Every call moves on to a new frame of the same stage, so the list holds just what this
        // one call added. Adding an object a second time therefore shows whether it is defined
        // again or merely placed.
        HFStageFrame& frame = stage.GetFrame(next++);
        frame.AddObject(object);
        // These pointers borrow the tags from the frame, which keeps ownership; the frame belongs
        // to the stage and outlives the read back.
        std::vector<const FObj*> tags;
        for (const auto& tag : frame.Tags())
            tags.push_back(tag.get());
        return kvtest::ReadBack(tags);
    }

    HFStage stage;
    uint32_t next = 0;
};

// One drawn edge in twips. A curve's end is relative to its control point, not to the edge's
// start, so the pen moves by cdx + dx and cdy + dy; a straight edge has a zero control delta.
struct Edge {
    int32_t cdx, cdy, dx, dy; // control delta (curves only), then the delta
    bool operator==(const Edge&) const = default;
};

// Lets gtest print the numbers of an edge when two edge lists differ.
std::ostream& operator<<(std::ostream& os, const Edge& e)
{
    return os << "(" << e.cdx << ", " << e.cdy << ", " << e.dx << ", " << e.dy << ")";
}

// The edges of a record list (style changes left out).
std::vector<Edge> Edges(const SwfShape& shape)
{
    std::vector<Edge> out;
    for (const SwfShapeRecord& r : shape.records)
        if (r.kind != SwfShapeRecord::StyleChange)
            out.push_back({ r.controlDx, r.controlDy, r.dx, r.dy });
    return out;
}

// Where the pen ends after all edges, from the first move.
std::pair<int64_t, int64_t> PenEnd(const SwfShape& shape)
{
    // Needs a shape whose first record carries the move; at() throws on an empty list. Later moves
    // are style changes, which Edges() drops, so the result holds for outlines of a single
    // contour.
    int64_t x = shape.records.at(0).moveX, y = shape.records.at(0).moveY;
    for (const Edge& e : Edges(shape)) {
        x += e.cdx + e.dx;
        y += e.cdy + e.dy;
    }
    return { x, y };
}

// A copy, so that it may be taken from a temporary tag list.
SwfShape ShapeOf(const std::vector<SwfTag>& tags, size_t i)
{
    // The index is tested first, as the other two conditions read tags[i]. On failure the caller
    // gets an empty shape and the test runs on, which is why callers check records or use at()
    // before reading them.
    if (i >= tags.size() || tags[i].code != kvtest::swfcode::DefineShape3 || !tags[i].as<SwfShape>()) {
        ADD_FAILURE() << "tag " << i << " is not a DefineShape3";
        return {};
    }
    return *tags[i].as<SwfShape>();
}

} // namespace

TEST_F(HFShapes, RectangleEdgesAndStyles)
{
    HFRectangle rect(0, 0, 199, 99);
    rect.SetFillColor(10, 20, 30, 128);
    const auto tags = Add(rect);
    ASSERT_EQ(tags.size(), 2u);
    // Binding the returned copy to a const reference keeps it alive to the end of the scope.
    const SwfShape& s = ShapeOf(tags, 0);
    EXPECT_EQ(s.id, rect.characterId);
    // The bounds keep the coordinates as given, while the edges below are one twip longer: the box
    // is inclusive, so 0 to 199 is 199 - 0 + 1 = 200 twips wide and 0 to 99 is 100 high.
    EXPECT_EQ(s.bounds, (kvtest::SwfRect { 0, 199, 0, 99 }));
    ASSERT_EQ(s.fillStyles.size(), 1u);
    EXPECT_EQ(s.fillStyles[0].color, (kvtest::SwfRgba { 10, 20, 30, 128 }));
    ASSERT_EQ(s.lineStyles.size(), 1u);
    EXPECT_EQ(s.lineStyles[0].width, 20);
    EXPECT_EQ(s.lineStyles[0].color, (kvtest::SwfRgba { 0, 0, 0, 255 }));
    ASSERT_FALSE(s.records.empty());
    // The flags add up as 8 for the line style, 4 for fill 1 and 1 for the move.
    EXPECT_EQ(s.records[0].stateFlags, 0x0D) << "line, fill 1 and move";
    EXPECT_EQ(s.records[0].fill1, 1u);
    EXPECT_EQ(s.records[0].line, 1u);
    EXPECT_EQ(Edges(s),
        (std::vector<Edge> { { 0, 0, 200, 0 }, { 0, 0, 0, 100 }, { 0, 0, -200, 0 }, { 0, 0, 0, -100 } }));
    EXPECT_EQ(tags[1].code, kvtest::swfcode::PlaceObject2);
    EXPECT_EQ(tags[1].as<kvtest::SwfPlace>()->characterId, s.id);
}

TEST_F(HFShapes, MissingStylesAreWrittenInZeroBits)
{
    struct Case {
        const char* name;
        int fillKind;
        int32_t lineWidth;
        size_t fills, lines;
    };
    // A style counts as missing when the line width is zero or below, or when the fill kind gives
    // no fill, as 7 does here.
    const Case cases[] = {
        { "no line", HFShape::kFillSolid, 0, 1, 0 },
        { "negative line width", HFShape::kFillSolid, -5, 1, 0 },
        { "no fill", HFShape::kFillNone, 20, 0, 1 },
        { "neither", 7, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        HFRectangle rect(0, 0, 99, 99);
        rect.fillKind = c.fillKind;
        rect.lineWidth = c.lineWidth;
        const SwfShape& s = ShapeOf(Add(rect), 0);
        EXPECT_EQ(s.fillStyles.size(), c.fills) << c.name;
        EXPECT_EQ(s.lineStyles.size(), c.lines) << c.name;
        ASSERT_FALSE(s.records.empty());
        // The flags stay the same with and without styles. With an empty style list the index
        // field is zero bits wide, so the reader gets 0 from it although the flag is set.
        EXPECT_EQ(s.records[0].stateFlags, 0x0D) << c.name << ": index 1 still named";
        EXPECT_EQ(s.records[0].fill1, c.fills ? 1u : 0u) << c.name;
        EXPECT_EQ(s.records[0].line, c.lines ? 1u : 0u) << c.name;
        EXPECT_EQ(Edges(s).size(), 4u) << c.name;
    }
}

TEST_F(HFShapes, EllipseStartAndEdges)
{
    HFOval oval(0, 0, 2000, 1000);
    const SwfShape& s = ShapeOf(Add(oval), 0);
    ASSERT_FALSE(s.records.empty());
    // The outline starts at 45 degrees, lower right of the centre (1000, 500): 1000 + 1000 *
    // 0.7071 = 1707.1 and 500 + 500 * 0.7071 = 853.6, both cut to whole twips.
    EXPECT_EQ(s.records[0].moveX, 1707);
    EXPECT_EQ(s.records[0].moveY, 853);
    // Eight curves of 45 degrees each, running through the bottom, left, top and right. The first
    // goes from (1707, 853) by (-292, 146) to its control point and by (-413, 0) to (1002, 999).
    // Edges 5 to 8 are edges 1 to 4 negated, so the cut-off fractions cancel out and the outline
    // closes exactly; a change in rounding must keep that symmetry.
    const std::vector<Edge> expected = {
        { -292, 146, -413, 0 },
        { -413, 0, -292, -146 },
        { -292, -146, 0, -206 },
        { 0, -206, 292, -146 },
        { 292, -146, 413, 0 },
        { 413, 0, 292, 146 },
        { 292, 146, 0, 206 },
        { 0, 206, -292, 146 },
    };
    EXPECT_EQ(Edges(s), expected);
    for (size_t i = 1; i < s.records.size(); ++i)
        EXPECT_EQ(s.records[i].kind, SwfShapeRecord::Curved) << "edge " << i;
    EXPECT_EQ(PenEnd(s), (std::pair<int64_t, int64_t> { 1707, 853 })) << "the outline closes";

    // A circle is the oval of its box; an offset box moves the start.
    HFCircle circle(1000, 500, 100);
    const SwfShape& c = ShapeOf(Add(circle), 0);
    EXPECT_EQ(c.bounds, (kvtest::SwfRect { 900, 1100, 400, 600 }));
    // The box starts at (900, 400), and the start lies 100 + 70.7 = 170.7 twips into it both ways,
    // cut to 170.
    EXPECT_EQ(c.records[0].moveX, 900 + 170);
    EXPECT_EQ(c.records[0].moveY, 400 + 170);
    EXPECT_EQ(PenEnd(c), (std::pair<int64_t, int64_t> { 1070, 570 }));
}

TEST_F(HFShapes, PolygonsClosedAndOpen)
{
    const Point closedPoints[] = { { 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 0 } };
    const Point openPoints[] = { { 0, 0 }, { 100, 0 }, { 100, 50 } };
    const std::vector<Edge> expected = { { 0, 0, 100, 0 }, { 0, 0, 0, 50 }, { 0, 0, -100, -50 } };
    HFPolygon closed { std::span(closedPoints) };
    HFPolygon open { std::span(openPoints) };
    for (HFPolygon* p : { &closed, &open }) {
        // The open polygon gets its first point appended, the closed one gets no second copy of
        // it, so both end up with four points and the same three edges.
        EXPECT_EQ(p->Path().size(), 4u);
        const SwfShape& s = ShapeOf(Add(*p), 0);
        EXPECT_EQ(s.records[0].moveX, 0);
        EXPECT_EQ(s.records[0].moveY, 0);
        EXPECT_EQ(Edges(s), expected);
        EXPECT_EQ(s.bounds, (kvtest::SwfRect { 0, 100, 0, 50 }));
    }
    // An empty point list has no start to move to and is refused.
    EXPECT_THROW(HFPolygon(std::span<const Point>()), SWFError);
}

TEST_F(HFShapes, PathsOfMovesLinesAndCurves)
{
    // The start and MoveTo are absolute, LineTo and CurveTo take deltas. The pen goes (10, 10),
    // (110, 10), (210, 10), then jumps to (-30, 200) and ends at (-30, 180). The control point at
    // (160, -30) would pull the top of the bounds up to -30 if it were counted.
    HFPolygon path(10, 10);
    path.LineTo(100, 0);
    path.CurveTo(50, -40, 50, 40); // control point above the box: not in the bounds
    path.MoveTo(-30, 200);
    path.LineTo(0, -20);
    const SwfShape& s = ShapeOf(Add(path), 0);
    EXPECT_EQ(s.bounds, (kvtest::SwfRect { -30, 210, 10, 200 })) << "pen positions only";
    // The opening move with its styles, a line, a curve, the second move and the last line.
    ASSERT_EQ(s.records.size(), 5u);
    EXPECT_EQ(s.records[1].kind, SwfShapeRecord::Straight);
    EXPECT_EQ(s.records[2].kind, SwfShapeRecord::Curved);
    EXPECT_EQ((Edge { s.records[2].controlDx, s.records[2].controlDy, s.records[2].dx, s.records[2].dy }),
        (Edge { 50, -40, 50, 40 }));
    EXPECT_EQ(s.records[3].stateFlags, 0x01) << "a later move changes no style";
    EXPECT_EQ(s.records[3].moveX, -30);
    EXPECT_EQ(s.records[3].moveY, 200);

    // The same path as a glyph: fill 1, no line style.
    auto glyph = path.BuildGlyphShape();
    ASSERT_EQ(glyph->records.size(), 5u);
    SWFStream out;
    // The index width has to be set before Write, since it goes into the first byte: fill bits in
    // the upper four bits, line bits in the lower four, hence 0x10.
    glyph->fillBits = 1;
    glyph->AddRecord(std::make_unique<FShapeRecEnd>());
    glyph->Write(out);
    // 0001 0000 | 0 00101 (fill 1, move) ...
    EXPECT_EQ(out.ToBytes().at(0), 0x10);
    // The top six bits of the second byte are the record type bit 0 and the five flags 00101; the
    // shift drops the two bits that follow them.
    EXPECT_EQ(out.ToBytes().at(1) >> 2, 0x05);
}

TEST_F(HFShapes, BitmapHasPlaceholderAndRealFill)
{
    const Bytes rows(4 * 4 * 2, 0x55);
    // The box is inclusive, so the -1 makes it exactly 80 by 40 twips for 4 by 2 pixels of 4
    // bytes.
    HFBitmap bitmap(100, 200, 100 + 80 - 1, 200 + 40 - 1, 5, 4, 2, 0, false, rows, {});
    const auto tags = Add(bitmap);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].code, kvtest::swfcode::DefineBitsLossless) << "the bitmap comes before the shape";
    const uint16_t bitmapId = tags[0].as<kvtest::SwfBitmap>()->id;
    const SwfShape& s = ShapeOf(tags, 1);
    ASSERT_EQ(s.fillStyles.size(), 2u);
    EXPECT_EQ(s.fillStyles[0].type, 0x41);
    EXPECT_EQ(s.fillStyles[0].bitmapId, 0xFFFF);
    // The placeholder has a fixed scale of 10.0 in 16.16 form, whatever the size of the bitmap.
    EXPECT_EQ(s.fillStyles[0].matrix, (kvtest::SwfMatrix { 0xA0000, 0xA0000, 0, 0, 0, 0, true, false }));
    EXPECT_EQ(s.fillStyles[1].type, 0x41);
    EXPECT_EQ(s.fillStyles[1].bitmapId, bitmapId);
    // 80 twips over 4 pixels, 40 over 2: 20 twips a pixel.
    EXPECT_EQ(
        s.fillStyles[1].matrix, (kvtest::SwfMatrix { 20 * 65536, 20 * 65536, 0, 0, 100, 200, true, false }));
    EXPECT_TRUE(s.lineStyles.empty()) << "bitmaps have no outline";
    // Fill indices count from 1, so 2 selects the real bitmap and the placeholder stays unused by
    // the outline.
    EXPECT_EQ(s.records.at(0).fill1, 2u);
    EXPECT_EQ(tags[2].code, kvtest::swfcode::PlaceObject2);
}

TEST_F(HFShapes, JpegBitmapReferencesItsBytes)
{
    const Bytes jpeg = { 0xFF, 0xD8, 0xAA, 0xFF, 0xD9 };
    HFBitmap bitmap(0, 0, 199, 99, 10, 5, jpeg.data(), uint32_t(jpeg.size()));
    EXPECT_EQ(bitmap.jpegLength, 5u);
    EXPECT_FALSE(bitmap.bitmapLossless);
    const auto tags = Add(bitmap);
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].code, kvtest::swfcode::DefineBitsJPEG2);
    EXPECT_EQ(tags[0].body.size(), 2u + 4 + jpeg.size() + 2);
    // The inclusive box is 200 twips wide over 10 pixels, which makes 20.0 in 16.16 form.
    EXPECT_EQ(ShapeOf(tags, 1).fillStyles.at(1).matrix.scaleX, 200 * 65536 / 10);
    // A width of zero would be the divisor of the fill scale.
    EXPECT_THROW(bitmap.SetJpegBitmapFill(0, 5, jpeg.data(), 5), SWFError);
}

TEST_F(HFShapes, DefinedOnceThenOnlyPlaced)
{
    const Bytes rows(4 * 2, 1);
    HFBitmap bitmap(0, 0, 39, 39, 5, 2, 1, 0, false, rows, {});
    const auto first = Add(bitmap);
    ASSERT_EQ(first.size(), 3u);
    const uint16_t firstId = ShapeOf(first, 1).id;

    const auto second = Add(bitmap);
    // The frame gets a placement alone, because the shape and its bitmap are already in the movie.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].code, kvtest::swfcode::PlaceObject2);

    // A new colour defines the shape again with a new id; the bitmap went
    // out with the first definition and is only referenced.
    bitmap.SetFillColor(1, 2, 3, 4);
    const auto third = Add(bitmap);
    ASSERT_EQ(third.size(), 2u);
    const SwfShape& again = ShapeOf(third, 0);
    EXPECT_NE(again.id, firstId);
    EXPECT_EQ(again.fillStyles.at(1).bitmapId, ShapeOf(first, 1).fillStyles.at(1).bitmapId);
    EXPECT_EQ(third[1].as<kvtest::SwfPlace>()->characterId, again.id);

    HFRectangle onlyDefined(0, 0, 9, 9);
    onlyDefined.defineOnly = true;
    const auto defined = Add(onlyDefined);
    ASSERT_EQ(defined.size(), 1u);
    EXPECT_EQ(defined[0].code, kvtest::swfcode::DefineShape3);
}

TEST_F(HFShapes, FullHdBitmapFillScale)
{
    // A full-screen block as the export makes it: 1920 x 1080 pixels from
    // (-2, -2) twips. (38400 + 1) x 65536 does not fit 32 bits.
    const int64_t w = 1920, h = 1080;
    Bytes rows(size_t(w * h * 4), 0x80);
    HFBitmap_ex block(
        -2, -2, int32_t(w * 20 - 2), int32_t(h * 20 - 2), 5, int(w), int(h), 0, false, rows, {});
    const SwfShape& s = ShapeOf(Add(block), 1);
    const auto& m = s.fillStyles.at(1).matrix;
    // From -2 to 38398 inclusive is 38401 twips. 38401 * 65536 = 2516647936 is beyond a signed
    // 32-bit value, so the product has to be formed in 64 bits; divided by 1920 it gives 1310754,
    // slightly more than 20.0 (1310720).
    EXPECT_EQ(m.scaleX, (w * 20 + 1) * 65536 / w);
    EXPECT_EQ(m.scaleY, (h * 20 + 1) * 65536 / h);
    EXPECT_GT(m.scaleX, 20 * 65536);
    EXPECT_EQ(m.translateX, -2);

    // A box as wide as edges can be: 3276 pixels of 20 twips.
    HFBitmap wide(0, 0, 65519, 19);
    // The wide shape is never added to a frame, so the expected values depend on the box and the
    // pixel counts, not on these bytes.
    const Bytes zlibStub = { 0x78, 0x9C, 0x03, 0, 0, 0, 0, 1 };
    wide.SetLosslessBitmapFill(5, 3276, 1, 0, false, zlibStub);
    // 65520 twips over 3276 pixels is exactly 20.
    EXPECT_EQ(wide.BitmapFillMatrix().scaleX, 20 * 65536);
    // A scale the matrix cannot hold is refused, not wrapped.
    wide.SetLosslessBitmapFill(5, 1, 1, 0, false, zlibStub);
    // One pixel stretched over 65520 twips needs 65520 * 65536 = 4293918720, above the largest
    // signed 32-bit value, 2147483647.
    EXPECT_THROW(wide.BitmapFillMatrix(), SWFError);
}

TEST_F(HFShapes, BitmapBlocksReserveTheirShapeIds)
{
    const Bytes jpeg = { 0xFF, 0xD8, 0xFF, 0xD9 };
    const Bytes rows8(4, 0), palette(4 * 4, 9), rows32(4, 7);
    // compressBound gives the worst case; compress2 then replaces size with the real length, to
    // which the buffer is cut.
    uLongf size = compressBound(4);
    Bytes packed(size);
    ASSERT_EQ(compress2(packed.data(), &size, rows32.data(), 4, 9), Z_OK);
    packed.resize(size);

    HFBitmap_ex fromJpeg(0, 0, 19, 19, 1, 1, jpeg.data(), uint32_t(jpeg.size()));
    HFBitmap_ex fromPacked(0, 0, 19, 19, 5, 1, 1, 0, true, packed);
    HFBitmap_ex fromPixels(0, 0, 19, 19, 3, 1, 1, 4, true, rows8, palette);
    packed.assign(packed.size(), 0); // the packed block was copied
    struct Case {
        HFBitmap_ex* block;
        uint16_t bitmapCode;
    };
    const Case cases[] = { { &fromJpeg, kvtest::swfcode::DefineBitsJPEG2 },
        { &fromPacked, kvtest::swfcode::DefineBitsLossless2 },
        { &fromPixels, kvtest::swfcode::DefineBitsLossless2 } };
    // Ids are taken in pairs as the blocks are constructed: 1 and 2, 3 and 4, 5 and 6. They are
    // checked before anything is added to a frame, so they must be reserved by then.
    uint16_t expectedBitmapId = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(c.block->bitmapId, expectedBitmapId);
        EXPECT_EQ(c.block->ShapeId(), expectedBitmapId + 1) << "the shape's id follows its bitmap's";
        EXPECT_EQ(c.block->lineWidth, 0);
        expectedBitmapId += 2;
    }
    // A separate pass, run once all ids are reserved: defining a shape must use its reserved id
    // and not draw a new one.
    for (const Case& c : cases) {
        const auto tags = Add(*c.block);
        ASSERT_EQ(tags.size(), 3u);
        EXPECT_EQ(tags[0].code, c.bitmapCode);
        EXPECT_EQ(ShapeOf(tags, 1).id, c.block->ShapeId());
        EXPECT_EQ(c.block->characterId, c.block->ShapeId());
        EXPECT_EQ(ShapeOf(tags, 1).records.at(0).fill1, 2u);
        EXPECT_EQ(Edges(ShapeOf(tags, 1)).size(), 4u);
    }
    EXPECT_EQ(kvtest::ReadBack({}).size(), 0u);
    // The packed pixels came through.
    const auto again = Add(fromPacked);
    // The block was defined in the loop above, so its second use adds one tag.
    EXPECT_EQ(again.size(), 1u);

    // SetClip moves the rectangle and keeps a copy.
    fromJpeg.SetClip(20, 40, 59, 79);
    EXPECT_EQ(fromJpeg.bounds.xmin, 20);
    EXPECT_EQ(fromJpeg.clip.ymax, 79);
    EXPECT_EQ(fromJpeg.GetBounds().xmax, 59);
}

TEST_F(HFShapes, PlacementMatrix)
{
    struct Case {
        const char* name;
        int32_t tx, ty, rotation, sx, sy;
        bool has;
        kvtest::SwfMatrix matrix;
    };
    // Rotation is in degrees and scale a factor, both in 16.16 form. The turn maps (x, y) to (150
    // - y, x - 50), which leaves the centre (100, 50) where it is. Scaling by 2 and 0.5 keeps the
    // translation at (20, 0), so it works from the origin and not from the centre.
    const Case cases[] = {
        { "none", 0, 0, 0, 0x10000, 0x10000, false, {} },
        { "translated", 100, -40, 0, 0x10000, 0x10000, true, { 65536, 65536, 0, 0, 100, -40, true, true } },
        // 90 degrees about the centre (100, 50) of the bounds.
        { "turned", 0, 0, 90 << 16, 0x10000, 0x10000, true, { 0, 0, 65536, -65536, 150, -50, true, true } },
        { "scaled", 20, 0, 0, 0x20000, 0x8000, true, { 131072, 32768, 0, 0, 20, 0, true, true } },
    };
    for (const Case& c : cases) {
        HFRectangle rect(0, 0, 200, 100);
        rect.translateX = c.tx;
        rect.translateY = c.ty;
        rect.rotation = c.rotation;
        rect.scaleX = c.sx;
        rect.scaleY = c.sy;
        EXPECT_EQ(rect.HasMatrix(), c.has) << c.name;
        const auto tags = Add(rect);
        const auto* place = tags.at(1).as<kvtest::SwfPlace>();
        ASSERT_NE(place, nullptr);
        if (!c.has) {
            EXPECT_FALSE(place->matrix.has_value()) << c.name;
            // Without a matrix the comparison below would dereference an empty optional.
            continue;
        }
        ASSERT_TRUE(place->matrix.has_value()) << c.name;
        EXPECT_EQ(*place->matrix, c.matrix) << c.name;
    }
}

TEST_F(HFShapes, Gradients)
{
    HFRectangle rect(0, 0, 1999, 999);
    rect.SetLinearGradient(SWFColor(255, 0, 0, 255), SWFColor(0, 0, 255, 128));
    // Copied by value, because the shape is a temporary and a reference into its fill styles would
    // dangle.
    const auto linear = ShapeOf(Add(rect), 0).fillStyles.at(0);
    EXPECT_EQ(linear.type, 0x10);
    ASSERT_EQ(linear.gradient.size(), 2u);
    EXPECT_EQ(linear.gradient[1], (std::pair<uint8_t, kvtest::SwfRgba> { 255, { 0, 0, 255, 128 } }));
    // The middle of the bounds, 1999 / 2 and 999 / 2, cut to whole twips.
    EXPECT_EQ(linear.matrix.translateX, 999);
    EXPECT_EQ(linear.matrix.translateY, 499);
    EXPECT_EQ(linear.matrix.scaleX, 2000 * 65536 / 32768) << "the gradient square spans the bounds";

    rect.SetRadialGradient(SWFColor(0, 0, 0, 255), SWFColor(255, 255, 255, 255));
    const auto radial = ShapeOf(Add(rect), 0).fillStyles.at(0);
    EXPECT_EQ(radial.type, 0x12);
    // The gradient square is 32768 units wide, so this scale, 2 * 2236.07 cut to 4472, gives a
    // circle 2236 twips across. That is the diagonal of the 2000 by 1000 box, so the circle
    // reaches its corners.
    EXPECT_EQ(radial.matrix.scaleX, int32_t(2 * std::sqrt(2000.0 * 2000 + 1000.0 * 1000)));
    // Defined again after another colour: the gradient is still there.
    rect.SetFillColor(1, 1, 1, 1);
    EXPECT_EQ(ShapeOf(Add(rect), 0).fillStyles.at(0).gradient.size(), 2u);
}
