#include "objects/s_ellips.h"

#include "core/render/art2d.h"
#include "objects/object_dialogs.h"
#include "objects/shape_export.h"
#include "objects/shape_style.h"
#include "platform/canvas.h"
#include "swf/hf/hf_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

constexpr double kFlatness = 0.6;
constexpr std::string_view kPrefix = "ellips";

} // namespace

SEllips::SEllips(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_ELLIPS;
    LoadShapeDefaults(kPrefix, *this);
}

bool SEllips::IsUnchanged() const
{
    return Shap::IsUnchanged() && m_paths.HasPaths();
}

void SEllips::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    CArt2D* art = CurrentPaths(*this, m_paths, originX, originY, zoom, [&](CArt2D& a) {
        const double z = zoom / 100.0;
        const int cx = CutToView(originX + (double(x1) + x2) * z / 2);
        const int cy = CutToView(originY + (double(y1) + y2) * z / 2);
        const int rx = CutToView(std::abs(double(x2) - x1) * z / 2);
        const int ry = CutToView(std::abs(double(y2) - y1) * z / 2);
        m_paths.Build(a, a.EllipsePath(cx, cy, rx, ry, kFlatness), lineWidth, originX, originY, zoom);
    });
    if (art)
        m_paths.Fill(*art, fillColor, lineColor);
}

void SEllips::ReleaseResources()
{
    m_paths.Release();
}

bool SEllips::HitTest(int x, int y, int, int, int) const
{
    return m_paths.HitTest(x, y);
}

void SEllips::DrawOutlineShape(Canvas& canvas, Point a, Point b)
{
    const Rect r { std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y) };
    canvas.InvertPolygon(EllipseOutlinePoints(r), false);
}

bool SEllips::Edit(ObjectDialogs& dialogs)
{
    EllipsDialogValues values;
    ShapeStyleToDialog(*this, values);
    if (!dialogs.RunEllipsDialog(values))
        return false;
    ShapeStyleFromDialog(*this, values);
    SaveShapeDefaults(kPrefix, *this, false, 0);
    return true;
}

std::unique_ptr<Shap> SEllips::Clone() const
{
    auto copy = std::make_unique<SEllips>(0, 0);
    CopyBaseTo(*copy);
    return copy;
}

int SEllips::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    HFOval shape(ShapeTwips(std::min(x1, x2), originX), ShapeTwips(std::min(y1, y2), originY),
        ShapeTwips(std::max(x1, x2), originX), ShapeTwips(std::max(y1, y2), originY));
    shape.lineWidth = std::min(lineWidth, 4) * 20;
    SetShapeColours(shape, fillColor, lineColor);
    PlaceShapeFor(*this, shape, stage, document, depth, frameOffset);
    return 1;
}

} // namespace kv
