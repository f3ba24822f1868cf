// SDim2: a colourful note (kind 22, "Colorful note"): a box of rich text (RTF)
// on a note skin, with an optional arrow that points from one side of the box
// at a spot of the recording. The note names its skin by the skin's .dim file
// name and finds it in the skin library (noteSkins()). It keeps a finished
// premultiplied 32-bit picture of itself (frame, arrow and text) and draws
// that over the recording, rebuilding it only when something it shows
// changed. The user drags the arrow tip round the box to move and flip the
// arrow; the export adds the picture to the movie as one lossless bitmap.
//
// The box is the corner points normalised; the picture is placed by the zoom
// but not scaled by it. The line colour tints the skin's dark tones and the
// fill colour its light ones (white fill and black line: untinted). A note
// whose skin is missing shows its text plainly in its box.
//
// GUI thread only; the export works on a clone, which renders at once.
#pragma once

#include "objects/shap.h"
#include "platform/dib.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DimBg;

class SDim2 : public Shap {
public:
    // Where the parts of the note picture lie, from the last rendering or drag.
    struct Geometry {
        Point offset; // picture's top-left relative to the box's top-left
        Point tip; // arrow tip in the picture
        Rect frame; // frame box in the picture
        Rect picture; // (0, 0, width, height)
        int32_t spanStart = 0, spanLength = 0; // the arrow along its side
        friend bool operator==(const Geometry&, const Geometry&) = default;
    };

    // Kind 22, no text, no skin, bottom side, mode 1, position 0.
    SDim2(int32_t start, int32_t end);

    // The base test, and the skin name, side, mode, position and the three
    // colours as at the snapshot; the text is not compared (the dialog marks
    // the note changed instead).
    bool IsUnchanged() const override;
    void TakeSnapshot() override;
    // The common record, then int32 reserved, int32 n and n RTF bytes, the skin
    // name (int32 length and bytes), side, position and mode.
    bool Serialize(Archive& ar, int version) override;
    // DRAW_FULL: the note picture (rebuilt when changed) blended at the box;
    // DRAW_OUTLINE: the inverted outline with its arrow notch.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    void ReleaseResources() override;
    // The base bounds, the arrow side's edge moved out by the arrow's reach.
    Rect GetBounds(int originX, int originY, int zoom) const override;
    // The outline grown by 3, the eight handles and, with an arrow, the tip handle.
    void DrawHandles(Canvas& canvas, int originX, int originY, int zoom) override;
    // The base handles, then the arrow tip (drag code 9).
    bool HitHandle(int x, int y, int originX, int originY, int zoom) override;
    // Codes 0 to 7 resize the box, never below the skin's smallest box; code 9
    // moves the arrow round the box and leans it the way it is dragged.
    bool DragHandle(int x, int y) override;
    void TakeShapeOf(const Shap& before) override;
    // The colourful-note dialog; true when confirmed.
    bool Edit(ObjectDialogs& dialogs) override;
    std::unique_ptr<Shap> Clone() const override;
    // The picture as one lossless bitmap with alpha at the box, shown from the
    // frame of the start to the frame after the end. 1.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    // Rebuilds the picture and the geometry.
    void RenderNote();
    // The geometry for the normalised box, as the picture will have it.
    Geometry ComputeGeometry() const;
    // The outline of a view rectangle with the arrow notch of the geometry:
    // 9 points clockwise from the top-left for sides 0 to 3, else 5.
    static int BuildOutline(const Rect& r, int side, const Geometry& g, std::array<Point, 9>& points);
    // Where a point lies against a rectangle: 0 above-left, 1 above, 2
    // above-right, 3 left, 4 inside, 5 right, 6 below-left, 7 below, 8
    // below-right; a point on the top or left edge counts as outside it, one on
    // the right or bottom edge too.
    static int ClassifyPoint(const Rect& box, int x, int y);
    // Sets alpha 255 over the rectangle (picture rows top down); nothing when
    // it does not lie wholly inside the bitmap.
    static void ForceOpaqueRect(Dib& bitmap, int left, int top, int width, int height);

    std::vector<uint8_t> rtfData;
    int32_t reserved = 0;
    std::string skinName;
    std::unique_ptr<Dib> noteImage;
    int32_t lastOriginX = 0, lastOriginY = 0;
    double lastZoom = 0;
    std::string snapshotSkinName;
    uint8_t snapshotValid = 1;
    DimBg* skin = nullptr; // the library's, not owned
    int32_t arrowSide = 0, snapshotSide = kNoSnapshot;
    int32_t arrowMode = 1, snapshotMode = kNoSnapshot;
    int32_t arrowPos = 0, snapshotPos = kNoSnapshot;
    std::array<uint32_t, 3> snapshotColours {};
    Geometry geometry;
    // The geometry, side, mode and position of the outline last drawn.
    struct OutlineCopy {
        Geometry geometry;
        int32_t side = 0, mode = 0, pos = 0;
    } outlineCopy;
    int32_t lastMouseX = -99, lastMouseY = -99;
    int32_t savedArrowMode = 1;
    int32_t savedArrowSide = 0;

private:
    Rect NormalisedBox() const;
    void DrawNoteOutline(Canvas& canvas, const Rect& view, int side, const Geometry& g);
};

} // namespace kv
