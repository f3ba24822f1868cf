// SEllips: an ellipse on the timeline (kind 12) inscribed in its corner
// points, filled with the fill colour and outlined with the line colour (line
// width in view pixels, the same at every zoom).
//
// New ellipses take the profile values "ellips_fcolor", "ellips_lcolor" and
// "ellips_width"; a confirmed dialog writes them back.
#pragma once

#include "objects/shap.h"
#include "objects/shape_paths.h"

namespace kv {

class SEllips : public Shap {
public:
    SEllips(int32_t start, int32_t end);

    bool IsUnchanged() const override;
    // The common record only (the base's Serialize).
    // DRAW_FULL: the ellipse through the current renderer; DRAW_OUTLINE: the
    // inverted ellipse outline.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    void ReleaseResources() override;
    bool HitTest(int x, int y, int originX, int originY, int zoom) const override;
    bool Edit(ObjectDialogs& dialogs) override;
    std::unique_ptr<Shap> Clone() const override;
    // An oval in the corner box; outline at most 4 pixels wide. Takes one depth.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

protected:
    void DrawOutlineShape(Canvas& canvas, Point first, Point second) override;

private:
    ShapePathCache m_paths;
};

} // namespace kv
