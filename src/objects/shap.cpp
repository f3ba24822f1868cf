/*
 * Supplies the two-corner behaviour that annotation kinds inherit or extend: the common file
 * record, view geometry, selection handles, dragging and inverted outline feedback. HitHandle
 * turns a view point into a drag code, DragHandle uses that code to choose which corner
 * coordinates to set, and EndDrag forgets the recorded outline. Bounds, hit tests and handles all
 * go through ToView and ViewRect, so they agree on rounding and on corners given in any order.
 * Drawing, editing and movie export are empty defaults here.
 */
#include "objects/shap.h"

#include "core/document/glimpser.h"
#include "core/util/movie_frame.h"
#include "objects/object_versions.h"
#include "platform/archive.h"
#include "platform/canvas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kv {

namespace {

uint32_t RoundDown100(uint32_t t)
{
    // Integer division drops the remainder, so 1299 becomes 1200.
    return t / 100u * 100u;
}

// Colours of the first file version: the 0x00BBGGRR colour in the low 24 bits
// and the transparency in the top byte.
uint32_t ColourFromVersion1(uint32_t old)
{
    // The old top byte counts the other way from alpha: 0x40112233 becomes 0x112233BF, since 255 -
    // 0x40 is 0xBF.
    return ((old & 0x00FFFFFFu) << 8) | (255u - (old >> 24));
}

} // namespace

namespace {
// Relaxed ordering on the increment is enough, because the numbers only have to differ and order
// no other memory access.
std::atomic<uint64_t> g_nextObjectId { 1 };
} // namespace

Shap::Shap(int32_t start, int32_t end)
    : startTime(start)
    , endTime(end)
    , m_objectId(g_nextObjectId.fetch_add(1, std::memory_order_relaxed))
{
}

Shap::~Shap() = default;

bool Shap::IsUnchanged() const
{
    // The field order must match TakeSnapshot. Before the first snapshot every entry is
    // kNoSnapshot (-1999), which a line width held within ±1000 can't equal, so the object counts
    // as changed.
    return snapshot == std::array<int32_t, 5> { lineWidth, x1, y1, x2, y2 };
}

void Shap::TakeSnapshot()
{
    snapshot = { lineWidth, x1, y1, x2, y2 };
}

// The order of the calls is the file layout, so the writing and reading halves must stay in step.
// Version matters only when reading.
bool Shap::Serialize(Archive& ar, int version)
{
    if (ar.isStoring()) {
        ar.writeByte(type);
        ar.writeUInt32(RoundDown100(uint32_t(startTime)));
        ar.writeUInt32(RoundDown100(uint32_t(endTime)));
        ar.writeUInt32(fillColor);
        ar.writeUInt32(lineColor);
        ar.writeUInt32(textColor);
        ar.writeInt32(lineWidth);
        ar.writeInt32(x1);
        ar.writeInt32(y1);
        ar.writeInt32(x2);
        ar.writeInt32(y2);
        ar.writeInt32(visible);
        ar.writeInt32(streaming);
        ar.writeInt32(scene);
        return true;
    }
    ar.readByte(); // the kind code again: the object keeps the kind it was made as
    const uint32_t start = RoundDown100(ar.readUInt32());
    uint32_t end = RoundDown100(ar.readUInt32());
    // Rounding can make a short span empty: 1210 and 1290 both become 1200, so the end is moved to
    // 1300.
    if (end <= start)
        end = start + 100u;
    startTime = int32_t(start);
    endTime = int32_t(end);
    fillColor = ar.readUInt32();
    lineColor = ar.readUInt32();
    textColor = ar.readUInt32();
    if (version == kOldColourLayoutV) {
        fillColor = ColourFromVersion1(fillColor);
        lineColor = ColourFromVersion1(lineColor);
        textColor = ColourFromVersion1(textColor);
    }
    lineWidth = HeldLineWidth(ar.readInt32());
    x1 = ReadCoordinate(ar);
    y1 = ReadCoordinate(ar);
    x2 = ReadCoordinate(ar);
    y2 = ReadCoordinate(ar);
    visible = ar.readInt32();
    streaming = ar.readInt32();
    // Earlier records have no scene field; reading one would consume the bytes that follow, so
    // scene keeps its present value.
    if (version >= kObjectSceneFromV)
        scene = ar.readInt32();
    return true;
}

void Shap::Draw(Canvas&, int, int, int, int, int32_t) { }

void Shap::ReleaseResources() { }

void Shap::TakeShapeOf(const Shap& before)
{
    x1 = before.x1;
    y1 = before.y1;
    x2 = before.x2;
    y2 = before.y2;
}

int32_t Shap::HeldLineWidth(int64_t width)
{
    // The 64-bit parameter lets a number too large for int32 be clamped before it is narrowed.
    return int32_t(std::clamp<int64_t>(width, -kMaxLineWidth, kMaxLineWidth));
}

int32_t Shap::ReadCoordinate(Archive& ar)
{
    return std::clamp(ar.readInt32(), -kMaxCoordinate, kMaxCoordinate);
}

int32_t Shap::ToView(int32_t origin, int32_t v, int zoom)
{
    // Far-off coordinates of a damaged file are held where sums of view
    // coordinates cannot overflow.
    constexpr double kLimit = double(1 << 29);
    // The sum is cut, not the scaled part alone: origin 10, v = -15 and zoom 50 give 2.5, so 2.
    // Clamping comes before the cast, since converting an out-of-range double to int32 is
    // undefined.
    return int32_t(
        std::clamp(std::trunc(double(origin) + double(v) * double(zoom) / 100.0), -kLimit, kLimit));
}

Rect Shap::ViewRect(int originX, int originY, int zoom) const
{
    const int32_t X1 = ToView(originX, x1, zoom), Y1 = ToView(originY, y1, zoom);
    const int32_t X2 = ToView(originX, x2, zoom), Y2 = ToView(originY, y2, zoom);
    return { std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2) };
}

Rect Shap::GetBounds(int originX, int originY, int zoom) const
{
    // The margin of 10 covers the focus frame, 3 outside the rectangle, and the handle squares,
    // which reach 6 outside.
    return ViewRect(originX, originY, zoom).inflated(10);
}

namespace {

struct Handle {
    Rect square;
    int32_t code;
};

// The eight handle squares in hit-test order, with the drag code each gives.
std::array<Handle, 8> Handles(const Rect& r, bool flipX, bool flipY)
{
    const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
    // Centres the 6-pixel edge handles: between 100 and 200 the square starts at 147 and ends at
    // 153.
    const int32_t M = L + (R - L - 6) / 2, D = T + (B - T - 6) / 2;
    const int32_t fx = flipX ? 1 : 0, fy = flipY ? 2 : 0;
    // Squares lie by screen position, while codes name the coordinates to change. When x2 shows
    // left of x1, the top-left square gives 0 + 1 = 1, which moves x2 and y1.
    return { {
        { Rect::fromSize(L - 6, T - 6, 6, 6), 0 + fx + fy },
        { Rect::fromSize(R, T - 6, 6, 6), 1 - fx + fy },
        { Rect::fromSize(L - 6, B, 6, 6), 2 + fx - fy },
        { Rect::fromSize(R, B, 6, 6), 3 - fx - fy },
        { Rect::fromSize(M, T - 6, 6, 6), flipY ? 5 : 4 },
        { Rect::fromSize(M, B, 6, 6), flipY ? 4 : 5 },
        { Rect::fromSize(L - 6, D, 6, 6), flipX ? 7 : 6 },
        { Rect::fromSize(R, D, 6, 6), flipX ? 6 : 7 },
    } };
}

} // namespace

void DrawFocusFrame(Canvas& canvas, int left, int top, int right, int bottom)
{
    const Point corners[] = { { left, top }, { right, top }, { right, bottom }, { left, bottom } };
    canvas.InvertPolygon(corners, true);
}

void Shap::DrawHandles(Canvas& canvas, int originX, int originY, int zoom)
{
    outlineX2 = x2;
    outlineY2 = y2;
    const Rect r = ViewRect(originX, originY, zoom);
    const Rect frame = r.inflated(3);
    DrawFocusFrame(canvas, frame.left, frame.top, frame.right, frame.bottom);
    FillHandleSquares(canvas, r);
}

void Shap::FillHandleSquares(Canvas& canvas, const Rect& view)
{
    // Only the squares are used here, so the flip flags, which affect nothing but the codes, can
    // be false.
    for (const Handle& h : Handles(view, false, false))
        canvas.FillRect(h.square, Canvas::kHighlightColour);
}

bool Shap::HitTest(int x, int y, int originX, int originY, int zoom) const
{
    return ViewRect(originX, originY, zoom).contains(Point { x, y });
}

int Shap::Move(int dx, int dy)
{
    // Both corners shift alike, so the size and any flip are kept.
    x1 += dx;
    x2 += dx;
    y1 += dy;
    y2 += dy;
    return dx;
}

void Shap::Scale(double sx, double sy)
{
    x1 = int32_t(x1 * sx);
    x2 = int32_t(x2 * sx);
    y1 = int32_t(y1 * sy);
    y2 = int32_t(y2 * sy);
}

// Flips are judged on view coordinates, so corners that fall on the same pixel count as unflipped.
// The first matching square wins, which puts corners before edges when a small object's handles
// overlap.
bool Shap::HitHandle(int x, int y, int originX, int originY, int zoom)
{
    const bool flipX = ToView(originX, x2, zoom) < ToView(originX, x1, zoom);
    const bool flipY = ToView(originY, y2, zoom) < ToView(originY, y1, zoom);
    const auto handles = Handles(ViewRect(originX, originY, zoom), flipX, flipY);
    for (size_t i = 0; i < handles.size(); ++i) {
        if (handles[i].square.contains(Point { x, y })) {
            handleIndex = int32_t(i);
            dragCode = handles[i].code;
            return true;
        }
    }
    handleIndex = 8;
    dragCode = 8;
    return false;
}

// Sets coordinates without limits, so a corner may be dragged past the other; the next HitHandle
// works out the flips afresh.
bool Shap::DragHandle(int x, int y)
{
    switch (dragCode) {
    case 0:
        x1 = x;
        y1 = y;
        break;
    case 1:
        y1 = y;
        x2 = x;
        break;
    case 2:
        x1 = x;
        y2 = y;
        break;
    case 3:
        x2 = x;
        y2 = y;
        break;
    case 4:
        y1 = y;
        break;
    case 5:
        y2 = y;
        break;
    case 6:
        x1 = x;
        break;
    case 7:
        x2 = x;
        break;
    default:
        return false;
    }
    return true;
}

bool Shap::EndDrag()
{
    // With both values back at kNoOutline, the next DrawOutlineFeedback draws without first
    // erasing.
    outlineX2 = kNoOutline;
    outlineY2 = kNoOutline;
    return false;
}

bool Shap::Edit(ObjectDialogs&)
{
    return false;
}

std::unique_ptr<Shap> Shap::Clone() const
{
    // The zero times are placeholders that CopyBaseTo overwrites; the copy keeps its own new
    // object number and an unset snapshot.
    auto copy = std::make_unique<Shap>(0, 0);
    CopyBaseTo(*copy);
    return copy;
}

int Shap::AddToMovie(int, int, HFStage&, glimpser*, int, int)
{
    return 1;
}

// Fields are copied by hand, so one added to the class must be added here too or clones will lose
// it.
void Shap::CopyBaseTo(Shap& other) const
{
    other.type = type;
    other.startTime = startTime;
    other.endTime = endTime;
    other.fillColor = fillColor;
    other.lineColor = lineColor;
    other.textColor = textColor;
    other.lineWidth = lineWidth;
    other.x1 = x1;
    other.y1 = y1;
    other.x2 = x2;
    other.y2 = y2;
    other.outlineX1 = outlineX1;
    other.outlineY1 = outlineY1;
    other.outlineX2 = outlineX2;
    other.outlineY2 = outlineY2;
    other.visible = visible;
    other.streaming = streaming;
    other.scene = scene;
    other.dragCode = dragCode;
    other.handleIndex = handleIndex;
    other.mark = mark;
}

int32_t Shap::MovieFrameOf(int32_t t, const glimpser* document, int32_t frameOffset)
{
    const uint32_t start = document ? document->start_time : 0;
    const double scale = TimeScaleOf(document ? document->play_speed : 1.0);
    // Negative values are raised to 0 before the unsigned cast, which would otherwise turn -1 into
    // 4294967295.
    return int32_t(TimeToFrame(uint32_t(std::max(t, 0)), start, scale, uint32_t(std::max(frameOffset, 0))));
}

void Shap::DrawOutlineFeedback(Canvas& canvas, int originX, int originY, int zoom)
{
    auto view = [&](int32_t x, int32_t y) {
        return Point { ToView(originX, x, zoom), ToView(originY, y, zoom) };
    };
    // Inverting the same pixels again restores them, so redrawing the recorded corners erases the
    // old outline. That needs the same origin and zoom as when it was drawn.
    if (outlineX2 != kNoOutline || outlineY2 != kNoOutline)
        DrawOutlineShape(canvas, view(outlineX1, outlineY1), view(outlineX2, outlineY2));
    outlineX1 = x1;
    outlineY1 = y1;
    outlineX2 = x2;
    outlineY2 = y2;
    DrawOutlineShape(canvas, view(x1, y1), view(x2, y2));
}

void Shap::DrawOutlineShape(Canvas& canvas, Point a, Point b)
{
    const Rect r { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
    const Point corners[]
        = { { r.left, r.top }, { r.right, r.top }, { r.right, r.bottom }, { r.left, r.bottom } };
    canvas.InvertPolygon(corners, false);
}

} // namespace kv
