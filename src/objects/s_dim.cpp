/*
 * Draws, edits, stores and exports a callout whose body box and tip point are kept in object
 * coordinates. A full Draw turns them into coverage shapes in view pixels through BuildShapes,
 * takes a snapshot, and reuses the shapes until the object, zoom or origin changes; HitTest reads
 * those same shapes, so it answers for the last full draw. Outline drawing during a drag bypasses
 * the cache and works by inverting pixels, with the last outline remembered so that it can be
 * erased. The movie export uses neither and computes its geometry again in twips.
 */
#include "objects/s_dim.h"

#include "core/render/art2d.h"
#include "objects/note_geometry.h"
#include "objects/object_dialogs.h"
#include "objects/object_profile.h"
#include "objects/outline_path.h"
#include "objects/s_text.h"
#include "objects/swf_text_font.h"
#include "objects/text_block.h"
#include "objects/text_device.h"
#include "platform/archive.h"
#include "platform/canvas.h"
#include "swf/hf/hf_font.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"
#include "swf/hf/hf_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv {

namespace {

// The constructor reads the profile under this prefix and Edit writes it, so the key names in the
// two must stay the same.
constexpr std::string_view kDimPrefix = "dim";

// The red, green, blue and alpha bytes of an object colour.
struct Rgba {
    uint8_t r, g, b, a;
};
// The low byte is alpha and red is the byte above it: 0x0000FFFF gives r 255, g 0, b 0, a 255.
Rgba rgbaOf(uint32_t c)
{
    return { uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24), uint8_t(c) };
}

} // namespace

// A colour or width missing from the profile keeps the value the member already has. Clone also
// comes through here, so it has to overwrite what was read.
SDim::SDim(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_DIM;
    align = uint8_t(GetObjectProfileInt(kDimPrefix, "_ag", 0));
    noteKind = GetObjectProfileInt(kDimPrefix, "_type", 0);
    textColor = uint32_t(GetObjectProfileInt(kDimPrefix, "_color", int(textColor)));
    fillColor = uint32_t(GetObjectProfileInt(kDimPrefix, "_fcolor", int(fillColor)));
    lineColor = uint32_t(GetObjectProfileInt(kDimPrefix, "_lcolor", int(lineColor)));
    lineWidth = GetObjectProfileInt(kDimPrefix, "_width", lineWidth);
    font = LoadFontProfile(kDimPrefix);
}

// An empty shape counts as a change, so the shapes are built again after ReleaseResources. A kind
// that BuildShapes does not draw never fills them and is tried again at each full draw.
bool SDim::IsUnchanged() const
{
    return Shap::IsUnchanged() && noteKind == snapshotKind && tipX == snapshotTipX && tipY == snapshotTipY
        && fillShape && outlineShape;
}

// Text, font and alignment are not recorded here: Draw sets the text afresh, so changing them
// needs no new shapes.
void SDim::TakeSnapshot()
{
    Shap::TakeSnapshot();
    snapshotKind = noteKind;
    snapshotTipX = tipX;
    snapshotTipY = tipY;
}

// The order of the fields is the file format. Records of version 7 or older leave align as the
// constructor set it. A note without a font stores a default LogFont, so a loaded note has one in
// any case.
bool SDim::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    ar.io(noteKind);
    if (ar.isStoring()) {
        ar.io(tipX);
        ar.io(tipY);
    } else {
        tipX = ReadCoordinate(ar);
        tipY = ReadCoordinate(ar);
    }
    ar.io(text);
    LogFont record = font.value_or(LogFont {});
    record.serialize(ar);
    if (ar.isStoring() || version > 7)
        ar.io(align);
    if (ar.isLoading())
        font = record;
    return true;
}

// The tip is taken over just when the other object is a note too; from another type only the
// base's part comes across.
void SDim::TakeShapeOf(const Shap& before)
{
    Shap::TakeShapeOf(before);
    if (const auto* note = dynamic_cast<const SDim*>(&before)) {
        tipX = note->tipX;
        tipY = note->tipY;
    }
}

void SDim::BuildShapes(double z, int originX, int originY)
{
    // Cleared before anything can fail, so that an early return leaves no shapes from an older
    // geometry.
    fillShape.reset();
    outlineShape.reset();
    CArt2D* art = CArt2D::Current();
    if (!art)
        return;
    auto view = [&](int32_t v, int origin) { return int(std::trunc(origin + v * z)); };
    const int X1 = view(x1, originX), Y1 = view(y1, originY), X2 = view(x2, originX), Y2 = view(y2, originY);
    const int TX = view(tipX, originX), TY = view(tipY, originY);
    const int position = NotePointerPosition(X1, Y1, X2, Y2, TX, TY);
    VecPath path;
    if (noteKind == 0) {
        const std::array<Point, 7> p = NoteCalloutPolygon(X1, Y1, X2, Y2, TX, TY, position);
        // The seven points go in backwards, with the first repeated to close the path. The rounded
        // path below is reversed as well, so the two kinds are treated alike.
        const Point closed[8] = { p[0], p[6], p[5], p[4], p[3], p[2], p[1], p[0] };
        path = art->PolylinePath(closed);
    } else if (noteKind == 1) {
        BezPath rounded = NoteRoundedPath(X1, Y1, X2, Y2, TX, TY, position);
        // The helper's curves are quadratic and must become cubic before FlattenCurves breaks them
        // into lines.
        QuadraticToCubic(rounded);
        path = art->FlattenCurves(rounded, 0.6);
        ReversePathPoints(path);
    } else
        return;
    fillShape = art->MakeRendered(path);
    outlineShape = art->MakeRendered(art->StrokePath(path, lineWidth, 0));
}

// Inverting the same polygon twice restores the pixels, which is how Draw erases an outline.
void SDim::DrawCalloutOutline(Canvas& canvas, int X1, int Y1, int X2, int Y2, int TX, int TY)
{
    const std::array<Point, 7> p
        = NoteCalloutPolygon(X1, Y1, X2, Y2, TX, TY, NotePointerPosition(X1, Y1, X2, Y2, TX, TY));
    canvas.InvertPolygon(p, false);
}

void SDim::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t)
{
    if (mode == DRAW_OUTLINE) {
        if (noteKind < 0 || noteKind > 3)
            return;
        auto X = [&](int32_t v) { return ToView(originX, v, zoom); };
        auto Y = [&](int32_t v) { return ToView(originY, v, zoom); };
        // Erases the previous outline by inverting it again; kNoOutline means that none is
        // showing. The stored corners are in object coordinates, so erasing works if zoom and
        // origin are those of the call that drew it.
        if (outlineX2 != kNoOutline || outlineY2 != kNoOutline)
            DrawCalloutOutline(canvas, X(outlineX1), Y(outlineY1), X(outlineX2), Y(outlineY2), X(outlineTipX),
                Y(outlineTipY));
        outlineX1 = x1, outlineY1 = y1, outlineX2 = x2, outlineY2 = y2;
        outlineTipX = tipX, outlineTipY = tipY;
        DrawCalloutOutline(canvas, X(x1), Y(y1), X(x2), Y(y2), X(tipX), Y(tipY));
        return;
    }
    CArt2D* art = CArt2D::Current();
    if (!art)
        return;
    const double z = zoom / 100.0;
    // The shapes are in view pixels, so a scroll of the origin outdates them just as a new zoom
    // does. The snapshot comes after the build and describes the geometry the shapes were made
    // from.
    if (!IsUnchanged() || z != cacheZoom || originX != cacheOriginX || originY != cacheOriginY) {
        BuildShapes(z, originX, originY);
        TakeSnapshot();
        cacheZoom = z;
        cacheOriginX = originX;
        cacheOriginY = originY;
    }
    if (fillShape)
        art->FillRendered(fillShape, fillColor);
    if (outlineShape)
        art->FillRendered(outlineShape, lineColor);
    if (!font)
        return;
    const Rect body = ViewRect(originX, originY, zoom);
    // Margins grow with the zoom: 10 at 150 percent is 15 pixels. The text colour's alpha is
    // replaced by 255 in the line below.
    const int mx = int(std::trunc(marginX * z)), my = int(std::trunc(marginY * z));
    RenderedTextDevice dc(*art, OpenObjectFont(ZoomedFont(*font, zoom)), (textColor & 0xFFFFFF00) | 0xFF);
    DrawTextBlock(dc, body.left + mx, body.top + my, body.right - mx, body.bottom - my, text, align);
}

// Dropping the font has effects beyond memory: Draw then shows no text, Serialize stores a default
// LogFont, and Edit starts from the profile's font.
void SDim::ReleaseResources()
{
    fillShape.reset();
    outlineShape.reset();
    font.reset();
}

Rect SDim::GetBounds(int originX, int originY, int zoom) const
{
    // The base rectangle is shrunk by 10 here and grown back at the end. If the shrunk left edge
    // is 100 and the tip is at 60, left becomes 50 and finally 40. A tip within the body's span
    // changes nothing on that axis.
    Rect r = Shap::GetBounds(originX, originY, zoom).inflated(-10);
    const int32_t tx = ToView(originX, tipX, zoom), ty = ToView(originY, tipY, zoom);
    if (tx < r.left)
        r.left = tx - 10;
    else if (tx > r.right)
        r.right = tx + 10;
    if (ty < r.top)
        r.top = ty - 10;
    else if (ty > r.bottom)
        r.bottom = ty + 10;
    return r.inflated(10);
}

void SDim::DrawHandles(Canvas& canvas, int originX, int originY, int zoom)
{
    // With these two set, the next outline Draw starts by inverting the stored outline.
    outlineX2 = x2;
    outlineY2 = y2;
    const Rect body = ViewRect(originX, originY, zoom);
    const int32_t tx = ToView(originX, tipX, zoom), ty = ToView(originY, tipY, zoom);
    // The pointer's side is worked out again for the grown box, so that the selection outline fits
    // its own corners and not those of the body.
    const Rect grown = body.inflated(3);
    const std::array<Point, 7> p = NoteSelectionPolygon(grown.left, grown.top, grown.right, grown.bottom, tx,
        ty, NotePointerPosition(grown.left, grown.top, grown.right, grown.bottom, tx, ty));
    const Point closed[8] = { p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[0] };
    canvas.InvertPolygon(closed, true);
    FillHandleSquares(canvas, body);
    const double z = zoom / 100.0;
    // A square of 6 pixels round the tip: a tip at view position 100 gives 97 to 103. HitHandle
    // computes the same square and must follow a change made here.
    const int left = int(std::trunc(originX + tipX * z - 3)), top = int(std::trunc(originY + tipY * z - 3));
    canvas.FillRect({ left, top, left + 6, top + 6 }, Canvas::kHighlightColour);
}

// The origin and zoom are ignored because the cached shapes already lie in view pixels.
bool SDim::HitTest(int x, int y, int, int, int) const
{
    CArt2D* art = CArt2D::Current();
    if (!art || !fillShape || !outlineShape)
        return false;
    return art->HitTest(fillShape, x, y) || art->HitTest(outlineShape, x, y);
}

// The tip moves along with the body, which keeps the pointer's form.
int SDim::Move(int dx, int dy)
{
    Shap::Move(dx, dy);
    tipX += dx;
    tipY += dy;
    return dx;
}

// The body handles are tried first and win where the tip lies on one of them. Code 9 is what sends
// DragHandle to the tip.
bool SDim::HitHandle(int x, int y, int originX, int originY, int zoom)
{
    if (Shap::HitHandle(x, y, originX, originY, zoom))
        return true;
    const double z = zoom / 100.0;
    const int left = int(std::trunc(tipX * z + originX - 3)), top = int(std::trunc(tipY * z + originY - 3));
    if (Rect { left, top, left + 6, top + 6 }.contains(Point { x, y })) {
        dragCode = handleIndex = 9;
        return true;
    }
    return false;
}

// Here x and y are object coordinates, stored in the tip as they are, whereas HitHandle takes view
// pixels.
bool SDim::DragHandle(int x, int y)
{
    if (dragCode == 9) {
        tipX = x;
        tipY = y;
    } else
        Shap::DragHandle(x, y);
    return true;
}

bool SDim::Edit(ObjectDialogs& dialogs)
{
    NoteDialogValues values;
    values.text = text;
    // The dialog's colour has no alpha: 0x11223380 goes in as 0x112233 and comes back as
    // 0x112233FF, fully opaque.
    values.textColour = textColor >> 8;
    values.noteKind = noteKind;
    values.font = font.value_or(LoadFontProfile(kDimPrefix));
    values.align = align;
    if (!dialogs.RunNoteDialog(values))
        return false;
    // Nothing is changed before this point, so a cancelled dialog leaves the note and the profile
    // as they were.
    text = values.text;
    align = uint8_t(std::clamp(values.align, 0, 2));
    noteKind = values.noteKind;
    textColor = (values.textColour << 8) | 0xFF;
    font = values.font;
    WriteObjectProfileInt(kDimPrefix, "_ag", align);
    WriteObjectProfileInt(kDimPrefix, "_type", noteKind);
    SaveFontProfile(kDimPrefix, *font);
    WriteObjectProfileInt(kDimPrefix, "_color", int(textColor));
    WriteObjectProfileInt(kDimPrefix, "_fcolor", int(fillColor));
    WriteObjectProfileInt(kDimPrefix, "_lcolor", int(lineColor));
    WriteObjectProfileInt(kDimPrefix, "_width", lineWidth);
    return true;
}

// A new member must be added here, or the copy keeps the constructor's value. The cached shapes
// are left out, so the copy builds its own at its first full draw.
std::unique_ptr<Shap> SDim::Clone() const
{
    auto copy = std::make_unique<SDim>(0, 0);
    CopyBaseTo(*copy);
    copy->tipX = tipX, copy->tipY = tipY;
    copy->outlineTipX = outlineTipX, copy->outlineTipY = outlineTipY;
    copy->noteKind = noteKind;
    copy->text = text;
    copy->align = align;
    copy->marginX = marginX, copy->marginY = marginY;
    copy->font = font;
    return copy;
}

int SDim::AddToMovie(int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    // The corners are sorted because a box dragged backwards has x1 greater than x2.
    const int L = std::min(x1, x2), T = std::min(y1, y2), R = std::max(x1, x2), B = std::max(y1, y2);
    const int position = NotePointerPosition(L, T, R, B, tipX, tipY);
    auto twipsX = [&](double x) { return (x - originX) * 20; };
    auto twipsY = [&](double y) { return (y - originY) * 20; };

    std::unique_ptr<HFPolygon> shape;
    if (noteKind == 0) {
        std::array<Point, 7> p = NoteCalloutPolygon(L, T, R, B, tipX, tipY, position);
        for (Point& q : p)
            q = { int32_t(twipsX(q.x)), int32_t(twipsY(q.y)) };
        shape = std::make_unique<HFPolygon>(std::span<const Point>(p));
    } else {
        // SWF curves are quadratic, so the path is used without the cubic step of BuildShapes. A
        // quadratic needs one control point and one end, and only those two points are converted
        // to twips.
        BezPath rounded = NoteRoundedPath(L, T, R, B, tipX, tipY, position);
        for (size_t i = 0; i < rounded.size(); ++i) {
            ArtBpath& e = rounded[i];
            e.x2 = twipsX(e.x2), e.y2 = twipsY(e.y2);
            e.x3 = twipsX(e.x3), e.y3 = twipsY(e.y3);
        }
        shape = PathToPolygon(rounded);
    }
    const Rgba fill = rgbaOf(fillColor), line = rgbaOf(lineColor);
    shape->SetFillColor(fill.r, fill.g, fill.b, fill.a);
    shape->SetLineColor(line.r, line.g, line.b, line.a);
    shape->lineWidth = lineWidth <= 4 ? 20 * lineWidth : 80;
    shape->defined = false;
    shape->depth = depth;

    std::vector<std::unique_ptr<HFText>> words;
    // Declared outside the block so that the glyph font is still alive when PlaceWords puts the
    // words on the stage.
    SwfTextFont glyphs;
    if (font) {
        glyphs = BuildSwfTextFont("morv", *font, text);
        if (glyphs.font) {
            textScale = glyphs.textScale;
            const int mx = int(std::trunc(marginX)), my = int(std::trunc(marginY));
            const TextDevice measure(OpenObjectFont(*font));
            SwfTextBlock(measure, words, L + mx - originX, T + my - originY, R - mx - originX,
                B - my - originY, text, *glyphs.font, SwfTextStyle { textColor, true, textScale }, align);
        }
    }

    const uint32_t placeFrame = uint32_t(MovieFrameOf(startTime, document, frameOffset));
    const uint32_t removeFrame = uint32_t(MovieFrameOf(endTime, document, frameOffset)) + 1;
    stage.GetFrame(placeFrame).AddObject(*shape);
    // The words take the depths above the shape, and the return value counts both, so a note with
    // 4 words gives 5. Without a font there are no words and the result is 1.
    PlaceWords(stage, placeFrame, removeFrame, words, depth + 1);
    stage.GetFrame(removeFrame).RemoveObject(*shape);
    return 1 + int(words.size());
}

} // namespace kv
