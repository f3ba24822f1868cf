/*
 * Turns rectangles, ovals and polygons into DefineShape3 tags. Setters store the look on the
 * object; the colour, gradient and bitmap setters also clear defined, so the next AddToFrame
 * writes the shape again. Each AddToFrame passes a callback to DefineAndPlace, which adds the
 * styles, calls back for the outline, closes the shape and places it. The styles must come first,
 * because AddStyles sets the fill and line indices that the outline's first record reads. Polygons
 * can also give their path as a font glyph, without styles of their own.
 */
#include "swf/hf/hf_shape.h"

#include "swf/hf/hf_stage.h"
#include "swf/swf_bitmap_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kv {

namespace {

// The fill that stands before a bitmap fill: bitmap id FFFF scaled by 10.
constexpr uint16_t kPlaceholderBitmapId = 0xFFFF;
// In 16.16 fixed point 10 is 10 × 65536 = 655360, or 0xA0000.
constexpr int32_t kPlaceholderScale = 0xA0000;

void checkBitmapSize(int width, int height)
{
    if (width < 1 || width > 0xFFFF || height < 1 || height > 0xFFFF)
        throw SWFError("bitmap fill size outside 1..65535");
}

// (box + 1) × 65536 / bitmap size in 64 bits: a full-HD box (38400 twips)
// would overflow 32 bits.
int32_t bitmapScale(int32_t low, int32_t high, int size)
{
    // The + 1 counts both end coordinates: a box from 0 to 1999 over 100 pixels gives 2000 × 65536
    // / 100 = 1310720, which is 20.0 in 16.16, or 20 twips per pixel.
    const int64_t scale = (int64_t(high) - low + 1) * 65536 / size;
    // These are the limits of a signed 31-bit field, the widest a SWF matrix can hold, so the
    // scale must stay below 16384.
    if (scale > (int64_t(1) << 30) - 1 || scale < -(int64_t(1) << 30))
        throw SWFError("bitmap fill scale beyond the format's range");
    return int32_t(scale);
}

std::unique_ptr<FShapeRecChange> styleChangeAt(int32_t x, int32_t y, uint32_t fill, uint32_t line)
{
    // One of the record's two fill slots stays off with index 0; the other carries the fill.
    return std::make_unique<FShapeRecChange>(true, true, false, true, x, y, 0, fill, line);
}

FGradRecordList copyRecords(const FGradRecordList& records)
{
    // The records are held by unique pointers, so the style gets fresh ones and the object keeps
    // its own for a later definition.
    FGradRecordList out;
    for (const auto& r : records)
        out.push_back(std::make_unique<FGradRecord>(r->ratio, r->colour));
    return out;
}

} // namespace

HFShape::HFShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    : bounds(x1, y1, x2, y2)
{
}

HFShape::~HFShape() = default;

void HFShape::SetLineColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    lineColour = SWFColor(r, g, b, a);
    defined = false;
}

void HFShape::SetFillColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    fillColour = SWFColor(r, g, b, a);
    defined = false;
}

uint16_t HFShape::TakeBitmap(std::unique_ptr<FDT> tag, int width, int height, bool lossless)
{
    defined = false;
    fillKind = kFillBitmap;
    bitmapLossless = lossless;
    bitmapWidth = width;
    bitmapHeight = height;
    // The id outlives the tag: AddStyles moves the tag into a frame once, while later definitions
    // still refer to the bitmap by this id.
    bitmapId = tag->CharacterId();
    bitmapTag = std::move(tag);
    return bitmapId;
}

uint16_t HFShape::SetJpegBitmapFill(int width, int height, const uint8_t* jpeg, uint32_t length)
{
    // Checked before the tag is built, so a bad size throws with the previous fill intact.
    checkBitmapSize(width, height);
    jpegLength = length;
    return TakeBitmap(std::make_unique<FDTDefineBitsJPEG2>(jpeg, length), width, height, false);
}

uint16_t HFShape::SetPixelBitmapFill(int format, int width, int height, int colourTableSize, bool alpha,
    std::span<const uint8_t> pixels, std::span<const uint8_t> palette)
{
    checkBitmapSize(width, height);
    return TakeBitmap(std::make_unique<FDTDefineBitsLosslessBase>(
                          format, width, height, colourTableSize, palette, pixels, alpha),
        width, height, true);
}

uint16_t HFShape::SetLosslessBitmapFill(
    int format, int width, int height, int colourTableSize, bool alpha, std::span<const uint8_t> compressed)
{
    checkBitmapSize(width, height);
    return TakeBitmap(std::make_unique<FDTDefineBitsLosslessBase>(
                          format, width, height, colourTableSize, alpha, compressed),
        width, height, true);
}

// The matrix is computed from the bounds as they stand now, so the bounds must be set before the
// gradient. Bitmap fills differ: BitmapFillMatrix reads the bounds when the shape is written.
void HFShape::SetLinearGradient(const SWFColor& colour0, const SWFColor& colour1)
{
    fillKind = kFillLinear;
    // The gradient square (±16384 units) scaled to the bounds about their centre.
    const int32_t sx = bitmapScale(bounds.xmin, bounds.xmax, 32768);
    // Bounds from 0 to 16383 give 16384 × 65536 / 32768 = 32768, a scale of one half, which fits
    // the 32768 units of the square to 16384 twips.
    const int32_t sy = bitmapScale(bounds.ymin, bounds.ymax, 32768);
    gradientMatrix = SWFMatrix(true, sx, sy, false, 0, 0, int32_t((int64_t(bounds.xmin) + bounds.xmax) / 2),
        int32_t((int64_t(bounds.ymin) + bounds.ymax) / 2));
    gradientRecords.clear();
    SWFColor c0 = colour0, c1 = colour1;
    // Gradient colours in a DefineShape3 are RGBA, so both ends must carry alpha.
    c0.hasAlpha = c1.hasAlpha = true;
    gradientRecords.push_back(std::make_unique<FGradRecord>(0, c0));
    gradientRecords.push_back(std::make_unique<FGradRecord>(255, c1));
    defined = false;
}

void HFShape::SetRadialGradient(const SWFColor& colour0, const SWFColor& colour1)
{
    // Reuses the linear setter for the records, the centre and the defined flag; the kind and the
    // scale are then replaced.
    SetLinearGradient(colour0, colour1);
    fillKind = kFillRadial;
    const double w = double(bounds.xmax) - bounds.xmin + 1;
    const double h = double(bounds.ymax) - bounds.ymin + 1;
    // With diagonal d the raw 16.16 scale is 2d, so the gradient's radius of 16384 units becomes
    // 16384 × 2d / 65536 = d / 2 and its circle passes through the corners of the box. A box of
    // 300 by 400 has d = 500, scale 1000 and radius 250.
    const int32_t scale = int32_t(2 * std::sqrt(w * w + h * h));
    gradientMatrix
        = SWFMatrix(true, scale, scale, false, 0, 0, gradientMatrix.translateX, gradientMatrix.translateY);
}

void HFShape::SetBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    bounds = SWFRect(x1, y1, x2, y2);
}

bool HFShape::HasMatrix() const
{
    // 0x10000 is 1.0 in 16.16. With all five fields neutral, Place leaves the matrix out.
    return translateX != 0 || translateY != 0 || rotation != 0 || scaleX != 0x10000 || scaleY != 0x10000;
}

// Builds the matrix from 16.16 scales and a rotation in 16.16 degrees, turning the shape about the
// centre of its bounds and not about the origin.
std::optional<SWFMatrix> HFShape::GetMatrix() const
{
    const float sx = float(scaleX / 65536.0);
    const float sy = float(scaleY / 65536.0);
    const float r = float(rotation / 65536.0);
    const double theta = r * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double cx = std::trunc((double(bounds.xmin) + bounds.xmax) * 0.5);
    const double cy = std::trunc((double(bounds.ymin) + bounds.ymax) * 0.5);
    // dx and dy are how far a turn about the origin shifts the centre; subtracting them brings it
    // back. A centre of (100, 50) turned by 90 degrees gives dx = -50 - 100 = -150 and dy = 100 -
    // 50 = 50, so at scale 1 the translation changes by +150 and -50.
    const float dx = float(c * cx - s * cy - cx);
    const float dy = float(c * cy + s * cx - cy);
    // Each term is rounded to float and later truncated toward zero, so computing in another
    // precision can change the low bits of the written matrix.
    const float a = float(sx * c);
    const float b = float(sx * s);
    const float cc = float(-(sy * s));
    const float d = float(sy * c);
    return SWFMatrix(true, int32_t(a * 65536.0), int32_t(d * 65536.0), true, int32_t(b * 65536.0),
        int32_t(cc * 65536.0), int32_t(translateX - double(dx) * sx), int32_t(translateY - double(dy) * sy));
}

SWFMatrix HFShape::BitmapFillMatrix() const
{
    if (bitmapWidth < 1 || bitmapHeight < 1)
        throw SWFError("bitmap fill without a bitmap size");
    return SWFMatrix(true, bitmapScale(bounds.xmin, bounds.xmax, bitmapWidth),
        bitmapScale(bounds.ymin, bounds.ymax, bitmapHeight), false, 0, 0, bounds.xmin, bounds.ymin);
}

void HFShape::AddStyles(HFStageFrame& frame, FDTDefineShape3& shape)
{
    switch (fillKind) {
    case kFillBitmap:
        // The bitmap goes into the frame ahead of the shape, which DefineAndPlace appends after
        // this returns. On a later definition bitmapTag is empty and the shape refers to the
        // bitmap already written.
        if (bitmapTag)
            frame.AddTag(std::move(bitmapTag));
        // The index returned here is dropped; the outline uses the fill added next.
        shape.AddFillStyle(std::make_unique<FFillStyleBitmap>(false, kPlaceholderBitmapId,
            SWFMatrix(true, kPlaceholderScale, kPlaceholderScale, false, 0, 0, 0, 0)));
        fillStyleIndex
            = shape.AddFillStyle(std::make_unique<FFillStyleBitmap>(false, bitmapId, BitmapFillMatrix()));
        break;
    case kFillSolid:
        fillStyleIndex = shape.AddSolidFill(fillColour);
        break;
    case kFillLinear:
    case kFillRadial:
        fillStyleIndex = shape.AddFillStyle(std::make_unique<FFillStyleGradient>(
            fillKind == kFillLinear, gradientMatrix, copyRecords(gradientRecords)));
        break;
    default:
        break;
    }
    if (lineWidth > 0) {
        // The style takes its width as 16 bits, so the cast below would cut off a larger value.
        if (lineWidth > 0xFFFF)
            throw SWFError("line wider than 65535 twips");
        lineStyleIndex = shape.AddLineStyle(uint16_t(lineWidth), lineColour);
    }
    shape.FinishStyles();
}

void HFShape::DefineAndPlace(HFStageFrame& frame, HFStage& stage,
    const std::function<void(FDTDefineShape3&)>& addRecords, std::optional<uint16_t> reservedId)
{
    if (!defined) {
        auto shape = reservedId ? std::make_unique<FDTDefineShape3>(SWFRect(bounds), *reservedId)
                                : std::make_unique<FDTDefineShape3>(SWFRect(bounds));
        AddStyles(frame, *shape);
        addRecords(*shape);
        shape->AddShapeRecord(std::make_unique<FShapeRecEnd>());
        characterId = shape->CharacterId();
        frame.AddTag(std::move(shape));
        // Set only once the shape is in the frame, so an exception on the way leaves the object
        // undefined.
        defined = true;
    }
    if (!defineOnly)
        Place(frame, stage);
}

HFRectangle::HFRectangle(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2)
    : HFShape(ax1, ay1, ax2, ay2)
    , x1(ax1)
    , y1(ay1)
    , x2(ax2)
    , y2(ay2)
{
}

void HFRectangle::AddRectangleRecords(FDTDefineShape3& shape) const
{
    // Both end coordinates count, as in bitmapScale: bounds from 0 to 1999 give an edge of 2000,
    // which 100 pixels at 20 twips fill exactly.
    const int32_t w = bounds.xmax - bounds.xmin + 1;
    const int32_t h = bounds.ymax - bounds.ymin + 1;
    // The path starts at the minimum corner and its four edges cancel out, so it closes there. It
    // follows bounds, which SetBounds changes, and not the x1 to y2 fields kept from construction.
    shape.AddShapeRecord(styleChangeAt(bounds.xmin, bounds.ymin, fillStyleIndex, lineStyleIndex));
    shape.AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(w, 0));
    shape.AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, h));
    shape.AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(-w, 0));
    shape.AddShapeRecord(std::make_unique<FShapeRecEdgeStraight>(0, -h));
}

void HFRectangle::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    DefineAndPlace(frame, stage, [this](FDTDefineShape3& shape) { AddRectangleRecords(shape); });
}

HFOval::HFOval(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2)
    : HFShape(ax1, ay1, ax2, ay2)
    , x1(ax1)
    , y1(ay1)
    , x2(ax2)
    , y2(ay2)
{
}

void HFOval::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    // Extended-precision products of the size and the double nearest each
    // constant, truncated toward zero one by one.
    const auto part = [](int64_t size, double k, int64_t offset = 0) {
        // The offset is added before truncation, so the coordinate is cut as a whole: x1 = -10
        // with w = 11 gives -10 + 9.3885 = -0.6115, which becomes 0 and not -1.
        return int32_t(static_cast<long double>(offset) + static_cast<long double>(size) * k);
    };
    const int64_t w = int64_t(x2) - x1;
    const int64_t h = int64_t(y2) - y1;
    const int32_t qw = part(w, 0.1465), qh = part(h, 0.1465);
    const int32_t tw = part(w, 0.207), th = part(h, 0.207);
    // Eight quadratic curves of 45 degrees each, as control offset and then anchor offset from
    // that control. The offsets cancel in both axes, so truncating them cannot leave the outline
    // open. A width of 1001 gives qw = 146 and tw = 207.
    const int32_t edges[8][4] = {
        { -qw, qh, -tw, 0 },
        { -tw, 0, -qw, -qh },
        { -qw, -qh, 0, -th },
        { 0, -th, qw, -qh },
        { qw, -qh, tw, 0 },
        { tw, 0, qw, qh },
        { qw, qh, 0, th },
        { 0, th, -qw, qh },
    };
    // The start is the point at 45 degrees towards the maximum corner, (1 + cos 45°) / 2 or about
    // 0.8535 of the box; the first curve runs from there to the middle of the maximum y side.
    const int32_t startX = part(w, 0.8535, x1);
    const int32_t startY = part(h, 0.8535, y1);
    DefineAndPlace(frame, stage, [&](FDTDefineShape3& shape) {
        shape.AddShapeRecord(styleChangeAt(startX, startY, fillStyleIndex, lineStyleIndex));
        for (const auto& e : edges)
            shape.AddShapeRecord(std::make_unique<FShapeRecEdgeCurved>(e[0], e[1], e[2], e[3]));
    });
}

HFCircle::HFCircle(int32_t centreX, int32_t centreY, int32_t radius)
    : HFOval(centreX - radius, centreY - radius, centreX + radius, centreY + radius)
{
}

HFCircle::HFCircle(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2)
    : HFOval(ax1, ay1, ax2, ay2)
{
}

HFPolygon::HFPolygon(int32_t x, int32_t y)
    : HFShape(x, y, x, y)
{
    // Both constructors store a move first, because AddPathRecords takes the front of the path as
    // its start.
    MoveTo(x, y);
}

HFPolygon::HFPolygon(std::span<const Point> points)
    : HFShape(0, 0, 0, 0)
{
    if (points.empty())
        throw SWFError("polygon without points");
    m_path.push_back({ 1, points[0].x, points[0].y, 0, 0, HFPathPoint::kMove });
    // Points come as absolute positions, but lines are stored as steps: (10, 10) followed by (30,
    // 15) becomes a line of (20, 5).
    for (size_t i = 1; i < points.size(); ++i)
        m_path.push_back(
            { 1, points[i].x - points[i - 1].x, points[i].y - points[i - 1].y, 0, 0, HFPathPoint::kLine });
    // Closes the outline unless the input already repeats its first point; a single point equals
    // itself and gets no line.
    if (points.back() != points.front())
        m_path.push_back(
            { 1, points[0].x - points.back().x, points[0].y - points.back().y, 0, 0, HFPathPoint::kLine });
    UpdateBounds();
}

void HFPolygon::Append(const HFPathPoint& point)
{
    m_path.push_back(point);
    // The whole path is walked again on each append, so building n points this way takes time in n
    // squared; the span constructor updates once at its end.
    UpdateBounds();
}

void HFPolygon::MoveTo(int32_t x, int32_t y)
{
    Append({ 1, x, y, 0, 0, HFPathPoint::kMove });
}

void HFPolygon::LineTo(int32_t dx, int32_t dy)
{
    Append({ 1, dx, dy, 0, 0, HFPathPoint::kLine });
}

void HFPolygon::CurveTo(int32_t controlDx, int32_t controlDy, int32_t anchorDx, int32_t anchorDy)
{
    // The anchor goes into x and y, where a line keeps its end, and is relative to the control
    // point, not to the start of the curve.
    Append({ 0, anchorDx, anchorDy, controlDx, controlDy, HFPathPoint::kCurve });
}

void HFPolygon::UpdateBounds()
{
    // The pen runs in 64 bits so that long sums of steps do not overflow; the result is clamped to
    // 32 bits at the end.
    int64_t penX = 0, penY = 0;
    int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX;
    int64_t maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
    for (const HFPathPoint& p : m_path) {
        if (p.kind == HFPathPoint::kMove) {
            penX = p.x;
            penY = p.y;
        } else if (p.kind == HFPathPoint::kLine || p.kind == HFPathPoint::kCurve) {
            // A curve moves the pen by both offsets: control (10, 0) and anchor (0, 10) end at
            // (10, 10) from its start.
            penX += p.x + (p.straight ? 0 : p.controlX);
            penY += p.y + (p.straight ? 0 : p.controlY);
        } else {
            continue;
        }
        minX = std::min(minX, penX);
        minY = std::min(minY, penY);
        maxX = std::max(maxX, penX);
        maxY = std::max(maxY, penY);
    }
    const auto clamp32 = [](int64_t v) {
        return int32_t(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    bounds = SWFRect(clamp32(minX), clamp32(minY), clamp32(maxX), clamp32(maxY));
}

template <class Add> void HFPolygon::AddPathRecords(Add&& add, bool glyph) const
{
    const HFPathPoint& first = m_path.front();
    // A glyph has no style lists, so it names fill 1 and no line; an ordinary shape uses the
    // indices set by AddStyles.
    if (glyph)
        add(std::make_unique<FShapeRecChange>(false, true, false, true, first.x, first.y, 0, 1, 0));
    else
        add(styleChangeAt(first.x, first.y, fillStyleIndex, lineStyleIndex));
    for (size_t i = 1; i < m_path.size(); ++i) {
        const HFPathPoint& p = m_path[i];
        // A later move starts a new contour at an absolute position and sets no styles, so those
        // of the first record stay in force.
        if (p.kind == HFPathPoint::kMove)
            add(std::make_unique<FShapeRecChange>(false, false, false, true, p.x, p.y, 0, 0, 0));
        else if (p.kind == HFPathPoint::kLine || p.kind == HFPathPoint::kCurve) {
            if (p.straight)
                add(std::make_unique<FShapeRecEdgeStraight>(p.x, p.y));
            else
                add(std::make_unique<FShapeRecEdgeCurved>(p.controlX, p.controlY, p.x, p.y));
        }
    }
}

void HFPolygon::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    DefineAndPlace(frame, stage, [this](FDTDefineShape3& shape) {
        AddPathRecords([&](std::unique_ptr<FShapeRec> r) { shape.AddShapeRecord(std::move(r)); }, false);
    });
}

std::unique_ptr<FShape> HFPolygon::BuildGlyphShape() const
{
    // The caller must add the end record, as HFFont::AddGlyph does.
    auto glyph = std::make_unique<FShape>();
    AddPathRecords([&](std::unique_ptr<FShapeRec> r) { glyph->AddRecord(std::move(r)); }, true);
    return glyph;
}

} // namespace kv
