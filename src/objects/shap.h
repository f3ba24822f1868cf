// Shap: the root of every annotation object a user places on a recording's
// timeline. It holds what all kinds share (kind code, time span, three
// colours, line width, two corner points in movie pixels, visible flag,
// scene, drag state) and the fifteen virtual operations through which the
// editing view, the project file and the SWF export handle an object without
// knowing its kind. The geometry of rectangular kinds (bounds, handles, hit
// tests, move, drag by handle) is implemented here once.
//
// Colours are 32-bit values: a 0x00BBGGRR colour shifted left by 8 bits with
// the alpha in the low byte (255 opaque); see Colour::fromPopupValue.
//
// View coordinates: a model point p shows at trunc(origin + p × zoom / 100)
// per axis (zoom in percent, 100 = 1:1), fractions cut toward zero.
//
// Ownership: an object has exactly one owner (a container, a group, the
// clipboard buffer or a dialog's preview). An owner calls ReleaseResources
// before it destroys the object. Objects are used on the GUI thread only;
// the export works on its own clone of the objects.
#pragma once

#include "platform/geom.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kv {

class Archive;
class Canvas;
class HFStage;
class ObjectDialogs;
class glimpser;

// Kind codes, the byte `type` of every object record.
enum ShapKind : uint8_t {
    SHAP_RECT = 10,
    SHAP_LINE = 11,
    SHAP_ELLIPS = 12,
    SHAP_TEXT = 13,
    SHAP_IMAGE = 14,
    SHAP_DIM = 15,
    SHAP_BUTTON = 16,
    SHAP_SOUND = 17,
    SHAP_RECTBAR = 18,
    SHAP_FC = 19,
    SHAP_EDIT = 20,
    SHAP_GROUP = 21,
    SHAP_DIM2 = 22,
};

// The scene an object belongs to.
enum ObjectScene : int32_t { SCENE_MOVIE = 0, SCENE_LOADING = 1, SCENE_CROP = 2 };

// Draw modes.
enum DrawMode : int { DRAW_OUTLINE = 0, DRAW_FULL = 1 };

class Shap {
public:
    // A corner value of the outline record meaning "no outline on screen".
    static constexpr int32_t kNoOutline = -99;
    static constexpr int32_t kNoSnapshot = -1999;

    Shap(int32_t start, int32_t end);
    virtual ~Shap();
    Shap(const Shap&) = delete;
    Shap& operator=(const Shap&) = delete;

    // 0: TRUE when lineWidth and the corner points equal the snapshot.
    virtual bool IsUnchanged() const;
    // 1: copies lineWidth and the corner points into the snapshot.
    virtual void TakeSnapshot();
    // 2: the common record in the archive's direction (see shap.cpp); each
    // kind appends its fields after it. Reading passes over the record's kind
    // byte: the object keeps the kind it was made as. version is the file version of the
    // archive being read; every field is always written. Short reads throw
    // ArchiveException.
    virtual bool Serialize(Archive& ar, int version);
    // 3: draws the object at the time (ms on the recording clock, as the
    // objects' own start and end times are). Mode
    // DRAW_FULL renders into the current CArt2D and, where the kind needs it,
    // the canvas; DRAW_OUTLINE draws the inverted outline for drag feedback.
    virtual void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs);
    // 4: lets go of shared resources (a picture's item); called before deletion.
    virtual void ReleaseResources();
    // 5: the area to repaint, view pixels: the normalised view rectangle
    // inflated by 10.
    virtual Rect GetBounds(int originX, int originY, int zoom) const;
    // 6: the focus frame and the eight selection handles.
    virtual void DrawHandles(Canvas& canvas, int originX, int originY, int zoom);
    // 7: TRUE when the view point lies in the normalised view rectangle
    // (right and bottom excluded).
    virtual bool HitTest(int x, int y, int originX, int originY, int zoom) const;
    // 8: moves both corners by model pixels; returns dx.
    virtual int Move(int dx, int dy);
    // 9: finds the handle under the view point; sets handleIndex and dragCode
    // (8 and 8 when none is hit).
    virtual bool HitHandle(int x, int y, int originX, int originY, int zoom);
    // 10: sets the coordinates named by dragCode to the model point; FALSE
    // when dragCode is 8.
    virtual bool DragHandle(int x, int y);
    // 11: forgets the outline record; FALSE.
    virtual bool EndDrag();
    // 12: opens the kind's property dialog; TRUE when the user confirmed it.
    virtual bool Edit(ObjectDialogs& dialogs);
    // 13: a new object of the same kind with the same values.
    virtual std::unique_ptr<Shap> Clone() const;
    // 14: adds the object to an SWF movie: origin is the exported area's
    // top-left in movie pixels, depth the first depth it may occupy,
    // frameOffset the frame of the movie's first frame. Returns the number of
    // depths it took from `depth` on (the caller's next object starts after
    // them); the base adds nothing and takes 1.
    virtual int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset);
    // Takes the shape of `before`, an earlier clone of this object: the
    // corners and whatever else the kind's handles move.
    virtual void TakeShapeOf(const Shap& before);
    // For a resized movie: multiplies the corner points by the factors, cut
    // toward zero. Kinds with more geometry or a font scale those too.
    virtual void Scale(double sx, double sy);

    // Copies every field but the snapshot into another object.
    void CopyBaseTo(Shap& other) const;

    // A number no other object of this process has had or will have (a clone
    // or an object read again gets a new one); records that outlive an object
    // refer to it by this number, never by its address.
    uint64_t objectId() const { return m_objectId; }

    // The view rectangle of the corner points, normalised.
    Rect ViewRect(int originX, int originY, int zoom) const;
    // trunc(origin + v × zoom / 100), held within ±2^29.
    static int32_t ToView(int32_t origin, int32_t v, int zoom);
    // Object coordinates are read within ±kMaxCoordinate: a damaged file's
    // far-off values would overflow view pixels at the largest zoom and the
    // movie's twips.
    static constexpr int32_t kMaxCoordinate = 1 << 19;
    static int32_t ReadCoordinate(Archive& ar);
    // Line widths (view pixels) are held within ±kMaxLineWidth when read or
    // typed: the dialogs offer 1 to 6, and a damaged file's far larger width
    // made outlining a shape take minutes.
    static constexpr int32_t kMaxLineWidth = 1000;
    static int32_t HeldLineWidth(int64_t width);

    // The movie frame of a time in an exported movie (TimeToFrame with the
    // document's start time and play speed; start 0 and speed 1 without a
    // document): an object is placed in the frame of its start and removed
    // one after the frame of its end.
    static int32_t MovieFrameOf(int32_t t, const glimpser* document, int32_t frameOffset);

    uint8_t type = 0;
    int32_t startTime = 0;
    int32_t endTime = 0;
    uint32_t fillColor = 0xFFFFFFFF;
    uint32_t lineColor = 0x000000FF;
    uint32_t textColor = 0x000000FF;
    int32_t lineWidth = 1;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t outlineX1 = 0, outlineY1 = 0;
    int32_t outlineX2 = kNoOutline, outlineY2 = kNoOutline;
    int32_t visible = 1;
    int32_t streaming = 0;
    int32_t scene = SCENE_MOVIE;
    int32_t dragCode = 8;
    int32_t handleIndex = 8;
    int32_t mark = 0;
    std::array<int32_t, 5> snapshot { kNoSnapshot, kNoSnapshot, kNoSnapshot, kNoSnapshot, kNoSnapshot };

protected:
    const uint64_t m_objectId;
    // Fills the eight 6 × 6 selection handles around the view rectangle.
    static void FillHandleSquares(Canvas& canvas, const Rect& view);
    // Outline mode: erases the recorded outline (when one is recorded),
    // records the current corners and draws them, both through
    // DrawOutlineShape, which inverts the pixels it touches.
    void DrawOutlineFeedback(Canvas& canvas, int originX, int originY, int zoom);
    // The kind's outline through the two corners in view pixels, drawn with
    // the canvas's inverting calls; the base draws the rectangle.
    virtual void DrawOutlineShape(Canvas& canvas, Point first, Point second);
};

// The closed outline of the rectangle (right and bottom inclusive, as the
// corners of a polygon) in inverted, dotted 1-pixel lines.
void DrawFocusFrame(Canvas& canvas, int left, int top, int right, int bottom);

} // namespace kv
