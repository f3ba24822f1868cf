// SRect: a rectangle on the timeline (kind 10), with square or rounded
// corners, filled with the fill colour and outlined with the line colour.
// In the editing view it renders anti-aliased through the current renderer
// from paths it caches per zoom and origin; in a movie it becomes one shape.
//
// New rectangles take their colours, corner type and line width from the
// profile values "rect_fcolor", "rect_lcolor", "rect_type" and "rect_width";
// a confirmed dialog writes them back. The corner radius is in view pixels
// and is the same at every zoom, as is the line width.
#pragma once

#include "objects/shap.h"
#include "objects/shape_paths.h"

namespace kv {

enum RectCornerType : int32_t { CORNER_SQUARE = 0, CORNER_ROUNDED = 1 };

class SRect : public Shap {
public:
    SRect(int32_t start, int32_t end);

    // The base test, the corner type and radius equal their snapshot, and
    // the paths exist.
    bool IsUnchanged() const override;
    void TakeSnapshot() override;
    // The common record, then the corner type and radius (32 bits each).
    bool Serialize(Archive& ar, int version) override;
    // DRAW_FULL: fills the area with the fill colour and the outline (line
    // width in view pixels) with the line colour; a corner type other than
    // square or rounded draws nothing. DRAW_OUTLINE: the inverted outline.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    void ReleaseResources() override;
    // In the area or on the outline as last drawn; false before the first draw.
    bool HitTest(int x, int y, int originX, int originY, int zoom) const override;
    // The rectangle dialog; on OK the values and the "rect_" defaults.
    bool Edit(ObjectDialogs& dialogs) override;
    std::unique_ptr<Shap> Clone() const override;
    // One shape over the normalised rectangle: square corners as a
    // rectangle, rounded ones as a path with corners of 10 movie pixels
    // (less in a rectangle under 20 pixels on a side); outline at most 4
    // pixels wide. Nothing for another corner type. Takes one depth.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    int32_t cornerType = CORNER_SQUARE;
    int32_t cornerRadius = 20;
    int32_t snapshotCornerType = kNoSnapshot;
    int32_t snapshotCornerRadius = kNoSnapshot;

protected:
    // The outline path of the rectangle in view pixels (square or rounded).
    VecPath RectPath(CArt2D& art, int originX, int originY, int zoom) const;
    // Rebuilds the cached paths for the view.
    virtual void BuildPaths(CArt2D& art, int originX, int originY, int zoom);
    virtual void FillPaths(CArt2D& art) const;
    void DrawOutlineShape(Canvas& canvas, Point first, Point second) override;
    // Copies the rectangle's own fields.
    void CopyRectTo(SRect& other) const;

    ShapePathCache m_paths;
};

} // namespace kv
