// SRectBar: the loading bar of the loading screen (kind 18): a rectangle
// with a bar inside it that the editing view shows 40 % filled. The bar has
// its own fill colour, line colour and line width (0: no bar outline). It
// takes the "rect_" defaults through SRect and stores no defaults of its own.
#pragma once

#include "objects/s_rect.h"

namespace kv {

class SRectBar : public SRect {
public:
    SRectBar(int32_t start, int32_t end);

    // SRect's test, the bar colours and width equal their snapshot.
    bool IsUnchanged() const override;
    void TakeSnapshot() override;
    // The rectangle's record, then the bar fill colour, bar line colour and
    // bar line width.
    bool Serialize(Archive& ar, int version) override;
    void ReleaseResources() override;
    // The loading-bar dialog; every colour comes back opaque. No profile
    // values are written.
    bool Edit(ObjectDialogs& dialogs) override;
    std::unique_ptr<Shap> Clone() const override;
    // The outer rectangle only (SRect's export).

    // The bar inside the rectangle at the view's zoom: from the rectangle's
    // top-left moved in by the line width and the bar's line width, to the
    // bottom-right moved in by the same and by 3/5 of the rectangle's width.
    Rect BarRect(int originX, int originY, int zoom) const;

    uint32_t barFillColor = 0xFF0000FF;
    uint32_t barLineColor = 0x000000FF;
    int32_t barLineWidth = 0;
    std::array<int32_t, 3> barSnapshot { kNoSnapshot, kNoSnapshot, kNoSnapshot };

protected:
    void BuildPaths(CArt2D& art, int originX, int originY, int zoom) override;
    void FillPaths(CArt2D& art) const override;

    ShapePathCache m_barPaths;
};

} // namespace kv
