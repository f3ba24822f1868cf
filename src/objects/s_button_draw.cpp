// The button in the editor and in the wizard's preview.
#include "objects/s_button.h"

#include "objects/s_image_item.h"
#include "objects/text_device.h"
#include "platform/canvas.h"
#include "platform/dib.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace kv {

namespace {

// An invisible button shows as a translucent red area in the editor.
constexpr uint32_t kInvisibleFill = 0x0000FF12;
// The alpha in the low byte is 0x24, twice that of the fill, so the border stands out from the
// area.
constexpr uint32_t kInvisibleLine = 0x0000FF24;

uint32_t Opaque(uint32_t colour)
{
    return (colour & 0xFFFFFF00) | 0xFF;
}

// A rectangle with rounded corners of radius r, cubic curves, clockwise from
// the top edge's left end.
BezPath RoundedFacePath(double L, double T, double R, double B, double r)
{
    // Each corner curve has its control points halfway between the corner and the curve's ends:
    // with r = 6 they lie 3 from the corner.
    const double w = r / 2;
    auto move = [](double x, double y) { return ArtBpath { ART_MOVETO, 0, 0, 0, 0, x, y }; };
    auto line = [](double x, double y) { return ArtBpath { ART_LINETO, 0, 0, 0, 0, x, y }; };
    auto curve = [](double ax, double ay, double bx, double by, double x, double y) {
        return ArtBpath { ART_CURVETO, ax, ay, bx, by, x, y };
    };
    // The path goes down the left side, along the bottom and up the right side, and the last line
    // returns to the starting point to close it.
    const std::vector<ArtBpath> e { move(L + r, T), curve(L + w, T, L, T + w, L, T + r), line(L, B - r),
        curve(L, B - w, L + w, B, L + r, B), line(R - r, B), curve(R - w, B, R, B - w, R, B - r),
        line(R, T + r), curve(R, T + w, R - w, T, R - r, T), line(L + r, T) };
    return BezPath::copyOf(e);
}

VecPath FacePath(CArt2D& art, int kind, double L, double T, double R, double B, double radius)
{
    if (kind == BUTTON_ROUNDED)
        return art.FlattenCurves(RoundedFacePath(L, T, R, B, radius), 0.6);
    return RectanglePath(art, L, T, R, B);
}

} // namespace

void SButton::BuildShapes(double z, int originX, int originY)
{
    CArt2D* art = CArt2D::Current();
    if (!art)
        return;
    const double L = originX + x1 * z, T = originY + y1 * z, R = originX + x2 * z, B = originY + y2 * z;
    // The corner radius is in view pixels: 3, or half the height of a
    // button too low for it.
    const int32_t height = std::abs(y2 - y1);
    // The division is in whole numbers, so a height of 5 gives a radius of 2.
    const double radius = height < 6 ? height / 2 : 3;
    // An invisible button, like any other kind that is not rounded, gets square corners.
    const int kind = faceKind == BUTTON_ROUNDED ? BUTTON_ROUNDED : BUTTON_SQUARE;
    shapes.Build(*art, FacePath(*art, kind, L, T, R, B, radius), lineWidth, z, originX, originY);
}

void SButton::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    if (faceKind == BUTTON_STYLE) {
        DrawStyleFace(canvas, originX, originY, zoom, true, BUTTON_UP);
        return;
    }
    if (faceKind == BUTTON_CUSTOM) {
        DrawPictureFace(canvas, originX, originY, zoom, BUTTON_UP);
        return;
    }
    // Custom and special buttons have returned above, so this stops the kinds from 13 up. Kinds 2
    // to 9 go on and are drawn like square ones.
    if (faceKind >= 10 && faceKind != BUTTON_INVISIBLE)
        return; // no such kind: nothing to draw
    CArt2D* art = CArt2D::Current();
    if (!art)
        return;
    const double z = zoom / 100.0;
    // The cached shapes are in view coordinates, so a new zoom or origin can make them stale just
    // as a change to the button does. The snapshot is taken after building, so that the next Draw
    // with the same values can reuse them.
    if (!IsUnchanged() || !shapes.Fits(z, originX, originY)) {
        BuildShapes(z, originX, originY);
        TakeSnapshot();
    }
    const bool invisible = faceKind == BUTTON_INVISIBLE;
    if (shapes.fillShape)
        art->FillRendered(shapes.fillShape, invisible ? kInvisibleFill : fillColor);
    if (shapes.outlineShape && lineWidth > 0)
        art->FillRendered(shapes.outlineShape, invisible ? kInvisibleLine : lineColor);
    if (!invisible)
        DrawCaption(originX, originY, zoom, BUTTON_UP);
}

void SButton::DrawCaption(int originX, int originY, int zoom, int state, Point offset)
{
    CArt2D* art = CArt2D::Current();
    // The font is empty after ReleaseResources, and its dereference below needs this test.
    if (!art || !font || caption.empty())
        return;
    const Rect view = ViewRect(originX, originY, zoom).translated(offset.x, offset.y);
    RenderedTextDevice dc(*art, OpenObjectFont(*font), Opaque(StateTextColor(state)));
    const Size extent = dc.GetTextExtent(caption);
    dc.SelectClipRect(view);
    // A caption 60 wide in a view 100 wide starts 20 from the left. One 140 wide starts at -20,
    // and the clip rectangle cuts both ends.
    dc.TextOut(
        view.left + (view.width() - extent.cx) / 2, view.top + (view.height() - extent.cy) / 2, caption);
    dc.SelectClipRect(std::nullopt);
}

void SButton::DrawStateFace(Canvas&, int originX, int originY, int zoom, bool withCaption, int state)
{
    CArt2D* art = CArt2D::Current();
    if (!art)
        return;
    const Point shift = state == BUTTON_DOWN ? Point { offsetX, offsetY } : Point {};
    const Rect view = ViewRect(originX, originY, zoom).translated(shift.x, shift.y);
    if (faceKind == BUTTON_SQUARE || faceKind == BUTTON_ROUNDED) {
        // The face is made anew on each call from the shifted view rectangle, so previewing a
        // state leaves the shapes cached for Draw as they were.
        const VecPath path = FacePath(*art, faceKind, view.left, view.top, view.right, view.bottom, 5);
        // The Up colour decides for all three states whether there is a fill. The test must come
        // before Opaque, which would turn kNoColor into a visible colour.
        if (fillColor != kNoColor)
            art->FillRendered(art->MakeRendered(path), Opaque(StateFaceColor(state)));
        if (lineColor != kNoColor && lineWidth != 0)
            art->FillRendered(
                art->MakeRendered(art->StrokePath(path, lineWidth, 0)), Opaque(StateLineColor(state)));
    }
    if (withCaption)
        DrawCaption(originX, originY, zoom, state, shift);
}

// The face item of the state, when it holds a picture; its bitmap is made
// when missing (and may still be missing when the picture does not unpack).
static SImageItem* FaceWithPicture(const std::array<SImageItem*, 4>& items, int state)
{
    if (state < 0 || state > 3)
        return nullptr;
    SImageItem* item = items[size_t(state)];
    if (!item || !item->HasPicture())
        return nullptr;
    // The bitmap stays in the item, so other buttons that share the item need not make it again.
    if (!item->bitmap)
        item->CreateBitmap();
    return item;
}

void SButton::DrawStyleFace(Canvas& canvas, int originX, int originY, int zoom, bool withCaption, int state)
{
    SImageItem* item = FaceWithPicture(faceItems, state);
    if (!item)
        return;
    // If the bitmap could not be made, the picture is left out but the caption is still drawn.
    if (const Dib* picture = item->bitmap.get()) {
        const int L = ToView(originX, x1, zoom), T = ToView(originY, y1, zoom);
        const int R = ToView(originX, x2, zoom), B = ToView(originY, y2, zoom);
        const int C = B - T;
        if (picture->bitCount() == 32 && picture->width() >= kStyleWidth) {
            // The caps keep the picture's proportions: for a button 48 pixels high, D = 16 * 48 /
            // 24 = 32. At a width of 200 the middle slice is then stretched over 200 - 2 * 32 =
            // 136 pixels. The product is taken in 64 bits so that it cannot overflow.
            const int D = int(int64_t(kStyleCap) * C / kStyleHeight);
            const int h = picture->height();
            canvas.AlphaBlend(Rect { L, T, L + D, T + C }, *picture, Rect { 0, 0, kStyleCap, h });
            canvas.AlphaBlend(Rect { L + D, T, R - D, T + C }, *picture, Rect { kStyleCap, 0, 48, h });
            canvas.AlphaBlend(Rect { R - D, T, R, T + C }, *picture, Rect { 48, 0, kStyleWidth, h });
        } else {
            canvas.StretchCopy(
                Rect { L, T, R, B }, *picture, Rect { 0, 0, picture->width(), picture->height() });
        }
    }
    if (!withCaption || !font || caption.empty())
        return;
    CArt2D* art = CArt2D::Current();
    if (!art)
        return;
    Rect box = ViewRect(originX, originY, zoom);
    // Taking 4 off the bottom lifts the centred caption by 2: a text 10 high in a box of 24 starts
    // at 5 instead of 7.
    box.bottom -= 4;
    auto centred = [&](const Rect& r, uint32_t colour) {
        RenderedTextDevice dc(*art, OpenObjectFont(*font), Opaque(colour));
        const Size extent = dc.GetTextExtent(caption);
        dc.SelectClipRect(r);
        dc.TextOut(r.left + (r.width() - extent.cx) / 2, r.top + (r.height() - extent.cy) / 2, caption);
        dc.SelectClipRect(std::nullopt);
    };
    // The shadow is drawn first, one pixel right and down, so that the caption lies over it.
    if (shadowColor != kNoColor)
        centred(box.translated(1, 1), shadowColor);
    centred(box, StateTextColor(state));
}

void SButton::DrawPictureFace(Canvas& canvas, int originX, int originY, int zoom, int state)
{
    SImageItem* item = FaceWithPicture(faceItems, state);
    const Dib* picture = item ? item->bitmap.get() : nullptr;
    if (!picture)
        return;
    // The whole picture is stretched to the button's box, so its proportions are not kept.
    const Rect dest { ToView(originX, x1, zoom), ToView(originY, y1, zoom), ToView(originX, x2, zoom),
        ToView(originY, y2, zoom) };
    const Rect source { 0, 0, picture->width(), picture->height() };
    if (picture->bitCount() == 32)
        canvas.AlphaBlend(dest, *picture, source);
    else
        canvas.StretchCopy(dest, *picture, source);
}

} // namespace kv
