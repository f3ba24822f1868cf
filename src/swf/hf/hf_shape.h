// HFShape: base of the high-level shapes, texts and bitmaps. It holds the
// bounds, fill, line and placement transform of one DefineShape3 and adds the
// styles to it; HFRectangle, HFOval, HFCircle and HFPolygon add their shape
// records. Coordinates are twips; colours are red, green, blue, alpha.
//
// Each AddToFrame defines the shape the first time (and again after a setter
// cleared `defined`, with a new character id), preceded by its bitmap
// definition when the fill is a bitmap, then places it unless `defineOnly`.
#pragma once

#include "platform/geom.h"
#include "swf/hf/hf_object.h"
#include "swf/swf_color.h"
#include "swf/swf_fill_style.h"
#include "swf/swf_matrix.h"
#include "swf/swf_rect.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kv {

class FDTDefineShape3;
class FShape;

class HFShape : public HFObject {
public:
    enum FillKind : int { kFillNone = 0, kFillSolid = 1, kFillLinear = 2, kFillRadial = 3, kFillBitmap = 4 };

    HFShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    ~HFShape() override;

    void SetLineColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    // Stores the colour; the fill kind stays as it is.
    void SetFillColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

    // Bitmap fills: fill kind 4 and a new bitmap definition tag, kept until
    // the shape is next defined; each returns the bitmap's character id. The
    // JPEG data is referenced and must stay valid until the movie is written.
    // Throw SWFError for a bitmap size outside 1..65535 (and for the lossless
    // tags' own errors).
    uint16_t SetJpegBitmapFill(int width, int height, const uint8_t* jpeg, uint32_t length);
    uint16_t SetPixelBitmapFill(int format, int width, int height, int colourTableSize, bool alpha,
        std::span<const uint8_t> pixels, std::span<const uint8_t> palette);
    uint16_t SetLosslessBitmapFill(int format, int width, int height, int colourTableSize, bool alpha,
        std::span<const uint8_t> compressed);

    // Two-colour gradients across the bounds (ratios 0 and 255).
    void SetLinearGradient(const SWFColor& colour0, const SWFColor& colour1);
    void SetRadialGradient(const SWFColor& colour0, const SWFColor& colour1);

    void SetBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    SWFRect GetBounds() const { return bounds; }

    // True when translated, rotated or scaled.
    bool HasMatrix() const override;
    // Rotation about the centre of the bounds, scale, then the translation.
    std::optional<SWFMatrix> GetMatrix() const override;

    // Adds the fill and line styles to the shape tag and finishes its styles.
    // A bitmap fill first appends the bitmap definition (if still held) to
    // the frame and adds a placeholder fill before the real one (style 2).
    void AddStyles(HFStageFrame& frame, FDTDefineShape3& shape);

    // The matrix that maps the bitmap onto the bounds: scale
    // (size + 1) × 65536 / bitmap size, translation to (xmin, ymin). Computed
    // in 64 bits, so boxes of any 16-bit size scale correctly; throws
    // SWFError when the scale does not fit the format.
    SWFMatrix BitmapFillMatrix() const;

    SWFRect bounds;
    int32_t lineWidth = 20; // twips; 0 or less: no line
    SWFColor lineColour { 0, 0, 0, 255 };
    uint32_t lineStyleIndex = 1;
    uint32_t fillStyleIndex = 1;
    int32_t translateX = 0;
    int32_t translateY = 0;
    int32_t rotation = 0; // degrees, 16.16
    int32_t scaleX = 0x10000; // 16.16
    int32_t scaleY = 0x10000;
    int fillKind = kFillSolid;
    SWFColor fillColour { 255, 255, 255, 255 };
    bool bitmapLossless = false;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    uint32_t jpegLength = 0;
    std::unique_ptr<FDT> bitmapTag; // until appended to a frame
    uint16_t bitmapId = 0;
    SWFMatrix gradientMatrix;
    FGradRecordList gradientRecords;

protected:
    // When not defined: a DefineShape3 over the bounds (with the reserved id
    // when one is given), the styles, addRecords' records and the end record,
    // appended to the frame. Then places the shape unless defineOnly.
    void DefineAndPlace(HFStageFrame& frame, HFStage& stage,
        const std::function<void(FDTDefineShape3&)>& addRecords,
        std::optional<uint16_t> reservedId = std::nullopt);

private:
    uint16_t TakeBitmap(std::unique_ptr<FDT> tag, int width, int height, bool lossless);
};

// A rectangle covering xmax − xmin + 1 by ymax − ymin + 1 twips.
class HFRectangle : public HFShape {
public:
    HFRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

    int32_t x1, y1, x2, y2;

protected:
    // The style change at (xmin, ymin) and the four edges of the bounds.
    void AddRectangleRecords(FDTDefineShape3& shape) const;
};

// The ellipse inscribed in the box, as eight quadratic curves.
class HFOval : public HFShape {
public:
    HFOval(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

    int32_t x1, y1, x2, y2;
};

class HFCircle : public HFOval {
public:
    HFCircle(int32_t centreX, int32_t centreY, int32_t radius);
    HFCircle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
};

// One step of a polygon path. Kind 0 moves to (x, y); kind 1 is a straight
// edge by (x, y) (straight set) or, with straight clear, a curve; kind 2 a
// curve with control delta (controlX, controlY) and anchor delta (x, y)
// relative to the control point.
struct HFPathPoint {
    enum Kind : uint8_t { kMove = 0, kLine = 1, kCurve = 2 };
    uint8_t straight = 1;
    int32_t x = 0;
    int32_t y = 0;
    int32_t controlX = 0;
    int32_t controlY = 0;
    uint8_t kind = kMove;
};

// A path of moves, straight edges and quadratic curves. The bounds follow
// the pen positions (control points and line width not included).
class HFPolygon : public HFShape {
public:
    HFPolygon(int32_t x, int32_t y);
    // A closed polygon through the points: an edge back to the first point
    // is added unless the last point already equals it. Throws SWFError for
    // an empty list.
    explicit HFPolygon(std::span<const Point> points);

    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t dx, int32_t dy);
    void CurveTo(int32_t controlDx, int32_t controlDy, int32_t anchorDx, int32_t anchorDy);

    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;
    // The path as a glyph: fill style 1, no line style.
    std::unique_ptr<FShape> BuildGlyphShape() const;

    const std::vector<HFPathPoint>& Path() const { return m_path; }

private:
    void Append(const HFPathPoint& point);
    void UpdateBounds();
    template <class Add> void AddPathRecords(Add&& add, bool glyph) const;

    std::vector<HFPathPoint> m_path;
};

} // namespace kv
