// SDim: a note (kind 15), a speech-bubble callout: a body rectangle with
// text and a pointer from one side of the body to a free tip point. It comes
// straight (noteKind 0, sharp corners) or rounded (noteKind 1, corners of
// radius 16). The note renders anti-aliased through the current renderer
// from coverage shapes it caches per zoom and origin, writes its record into
// the project file, and exports as one filled and outlined shape plus one
// static text per word set in a glyph font of its own characters.
//
// Colours: fillColor is the bubble's interior, lineColor its outline,
// lineWidth the outline width (pixels, not scaled by the zoom), textColor
// the text's colour.
#pragma once

#include "core/render/art_path.h"
#include "objects/shap.h"
#include "platform/logfont.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kv {

class SDim : public Shap {
public:
    // Kind 15, tip (0, 0), margins 10, the defaults of the profile prefix "dim".
    SDim(int32_t start, int32_t end);

    bool IsUnchanged() const override;
    void TakeSnapshot() override;
    // The common record, then the note kind, the tip, the text, the font's
    // LOGFONT and the alignment byte (read only from version 8 on).
    bool Serialize(Archive& ar, int version) override;
    // DRAW_FULL: the callout filled and outlined, then the text inside the
    // body's margins (font scaled with the zoom); DRAW_OUTLINE: the inverted
    // straight callout outline (kinds 0 to 3).
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    // Frees the cached shapes and the font.
    void ReleaseResources() override;
    // The base bounds grown to take in the tip, 10 pixels round it.
    Rect GetBounds(int originX, int originY, int zoom) const override;
    // The callout's selection outline, the eight body handles and the tip handle.
    void DrawHandles(Canvas& canvas, int originX, int originY, int zoom) override;
    // On the cached shapes of the last rendered draw (pointer included); a
    // note never rendered is never hit.
    bool HitTest(int x, int y, int originX, int originY, int zoom) const override;
    int Move(int dx, int dy) override;
    // The body handles, then the tip handle (drag code 9).
    bool HitHandle(int x, int y, int originX, int originY, int zoom) override;
    // Codes 0 to 8 as the base; 9 moves the tip. Always true.
    bool DragHandle(int x, int y) override;
    void TakeShapeOf(const Shap& before) override;
    bool Edit(ObjectDialogs& dialogs) override;
    std::unique_ptr<Shap> Clone() const override;
    // The callout shape at depth, then one static text per word; placed in
    // the movie frame of the start and removed one after the frame of the
    // end. Returns 1 + the number of words.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    int32_t tipX = 0, tipY = 0;
    int32_t outlineTipX = 0, outlineTipY = 0;
    int32_t noteKind = 0;
    std::string text;
    std::optional<LogFont> font;
    double textScale = 1.0; // set by AddToMovie
    uint8_t align = 0;
    float marginX = 10.0f, marginY = 10.0f;
    int32_t snapshotKind = kNoSnapshot;
    int32_t cacheOriginX = 0, cacheOriginY = 0;
    double cacheZoom = 0;
    int32_t snapshotTipX = kNoSnapshot, snapshotTipY = kNoSnapshot;
    RenderedPath fillShape;
    RenderedPath outlineShape;

private:
    void BuildShapes(double z, int originX, int originY);
    void DrawCalloutOutline(Canvas& canvas, int x1, int y1, int x2, int y2, int tipX, int tipY);
};

} // namespace kv
