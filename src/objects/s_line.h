// SLine: a line on the timeline (kind 11) from the first corner point to the
// second, plain or with an arrow head at the start or at both ends. Its
// outline polygon (shape_paths.h) is filled with the fill colour and traced
// 1 pixel wide with the line colour; the line width is the shaft's width in
// view pixels, the same at every zoom.
//
// New lines take the profile values "line_fcolor", "line_lcolor",
// "line_type" and "line_width"; a confirmed dialog writes them back.
#pragma once

#include "objects/shap.h"
#include "objects/shape_paths.h"

namespace kv {

class SLine : public Shap {
public:
    SLine(int32_t start, int32_t end);

    bool IsUnchanged() const override;
    void TakeSnapshot() override;
    // The common record, then the line type (32 bits).
    bool Serialize(Archive& ar, int version) override;
    // DRAW_FULL: the outline polygon in the view; nothing for a line of no
    // length or a type outside 0..2. DRAW_OUTLINE: the inverted polygon.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    void ReleaseResources() override;
    // The base area, grown by the arrow heads' reach from the axis.
    Rect GetBounds(int originX, int originY, int zoom) const override;
    bool HitTest(int x, int y, int originX, int originY, int zoom) const override;
    bool Edit(ObjectDialogs& dialogs) override;
    std::unique_ptr<Shap> Clone() const override;
    // The outline polygon of the model points as one shape with a 1-pixel
    // line; nothing for a line the view draws nothing of. Takes one depth.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    int32_t lineType = LINE_PLAIN;
    int32_t snapshotLineType = kNoSnapshot;

protected:
    void DrawOutlineShape(Canvas& canvas, Point first, Point second) override;

private:
    ShapePathCache m_paths;
};

} // namespace kv
