/*
 * Extends the plain rectangle with an inner bar by running SRect's step first and then the
 * matching step for the bar, in the snapshot, record, path building, filling and release.
 * BuildPaths turns the box from BarRect into paths in m_barPaths, and FillPaths paints them. Edit
 * and Clone handle the fields of both rectangles themselves.
 */
#include "objects/s_rect_bar.h"

#include "core/render/art2d.h"
#include "objects/object_dialogs.h"
#include "platform/archive.h"

#include <algorithm>
#include <cstdlib>

namespace kv {

SRectBar::SRectBar(int32_t start, int32_t end)
    : SRect(start, end)
{
    type = SHAP_RECTBAR;
}

bool SRectBar::IsUnchanged() const
{
    return SRect::IsUnchanged()
        && barSnapshot
        == std::array<int32_t, 3> { int32_t(barFillColor), int32_t(barLineColor), barLineWidth };
}

void SRectBar::TakeSnapshot()
{
    SRect::TakeSnapshot();
    barSnapshot = { int32_t(barFillColor), int32_t(barLineColor), barLineWidth };
}

bool SRectBar::Serialize(Archive& ar, int version)
{
    // Loading and storing share these calls, so their order is the file layout: the rectangle's
    // fields first, then the bar's.
    SRect::Serialize(ar, version);
    ar.io(barFillColor);
    ar.io(barLineColor);
    ar.io(barLineWidth);
    return true;
}

void SRectBar::ReleaseResources()
{
    SRect::ReleaseResources();
    m_barPaths.Release();
}

Rect SRectBar::BarRect(int originX, int originY, int zoom) const
{
    // At zoom 100, a rectangle 200 wide with lineWidth 2 and barLineWidth 1 has inset 3 and empty
    // 120, so the bar runs from left + 3 to right - 123.
    const Rect r = ViewRect(originX, originY, zoom);
    const int64_t inset = int64_t(lineWidth) + barLineWidth;
    const int64_t empty = int64_t(CutToView(std::abs(double(x2) - x1) * zoom / 100)) * 3 / 5;
    return { CutToView(double(r.left + inset)), CutToView(double(r.top + inset)),
        CutToView(double(r.right - inset - empty)), CutToView(double(r.bottom - inset)) };
}

void SRectBar::BuildPaths(CArt2D& art, int originX, int originY, int zoom)
{
    SRect::BuildPaths(art, originX, originY, zoom);
    const Rect bar = BarRect(originX, originY, zoom);
    std::vector<Point> corners;
    // When the insets leave no area, the corner list stays empty and Build runs with a path of no
    // points.
    if (!bar.isEmpty())
        corners = { { bar.left, bar.top }, { bar.right, bar.top }, { bar.right, bar.bottom },
            { bar.left, bar.bottom } };
    m_barPaths.Build(art, ClosedPolylinePath(art, corners), barLineWidth, originX, originY, zoom);
}

void SRectBar::FillPaths(CArt2D& art) const
{
    // The rectangle goes first, or its fill would cover the bar.
    SRect::FillPaths(art);
    art.FillRendered(m_barPaths.fill, barFillColor);
    if (barLineWidth >= 1)
        art.FillRendered(m_barPaths.outline, barLineColor);
}

bool SRectBar::Edit(ObjectDialogs& dialogs)
{
    LoadingBarDialogValues values;
    values.rectLineWidth = lineWidth;
    values.barLineWidth = barLineWidth;
    values.rectFillColour = Colour::fromPopupValue(fillColor).value;
    values.rectLineColour = Colour::fromPopupValue(lineColor).value;
    values.barFillColour = Colour::fromPopupValue(barFillColor).value;
    values.barLineColour = Colour::fromPopupValue(barLineColor).value;
    if (!dialogs.RunLoadingBarDialog(values))
        return false;
    // Reached only after OK, so a cancelled dialog changes no field.
    lineWidth = values.rectLineWidth;
    barLineWidth = values.barLineWidth;
    fillColor = Colour { values.rectFillColour }.toPopupValue(255);
    lineColor = Colour { values.rectLineColour }.toPopupValue(255);
    barFillColor = Colour { values.barFillColour }.toPopupValue(255);
    barLineColor = Colour { values.barLineColour }.toPopupValue(255);
    return true;
}

std::unique_ptr<Shap> SRectBar::Clone() const
{
    auto copy = std::make_unique<SRectBar>(0, 0);
    // The bar's snapshot is not copied; the clone starts without one.
    CopyRectTo(*copy);
    copy->barFillColor = barFillColor;
    copy->barLineColor = barLineColor;
    copy->barLineWidth = barLineWidth;
    return copy;
}

} // namespace kv
