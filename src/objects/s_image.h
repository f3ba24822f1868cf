// SImage: a picture on the timeline (kind 14). It points to a shared picture
// item of its container, found again by file name after loading, copying or
// splitting; the item is not part of the picture's record.
#pragma once

#include "objects/shap.h"

#include <cstdint>
#include <string>

namespace kv {

class HFBitmap_ex;
class SImageItem;

class SImage : public Shap {
public:
    SImage(int32_t start, int32_t end);

    // The common record, then the file name.
    bool Serialize(Archive& ar, int version) override;
    // Mode DRAW_FULL: at a time within [start, end], shows the item's frame
    // for the time since the start and draws it into the view rectangle of
    // the corners; DRAW_OUTLINE: the inverted rectangle.
    void Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs) override;
    // Lowers the item's use count and lets go of it.
    void ReleaseResources() override;
    // The picture dialog; on OK the file name (in its own case) and the item.
    bool Edit(ObjectDialogs& dialogs) override;
    // The base fields and the file name; the clone has no item until its new
    // container relinks it.
    std::unique_ptr<Shap> Clone() const override;
    // Places the item's SWF bitmaps (PrepareExport), scaled to the corners
    // and moved to them from the origin, from the movie frame of the start
    // to one frame after the frame of the end (MovieFrameOf). Bitmaps that
    // several pictures share are defined by the one whose defines-bitmap flag
    // is 1, all in the frame where it starts, and only placed by the others
    // (so exactly one picture of each item must carry the flag: the
    // earliest-starting one). Returns the depths it took:
    // - a still picture: one, `depth`;
    // - a GIF (start before end): its frames in turn, each for its duration
    //   (delay × 10 + 10 ms) over the picture's time, looping; each frame in
    //   a movie frame of its own, at the frame's position scaled with the
    //   picture. Each placement takes the next depth. When frames draw over
    //   the ones before (the GIF's overlay flag 0), frame 0 stays on show
    //   below the later frames;
    // - without an item or bitmaps: nothing, and it takes one.
    int AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    SImageItem* item = nullptr;
    std::string fileName;
    // Set by the export: 1 on the earliest-starting picture of each file.
    int32_t definesBitmap = 0;

private:
    // Scale and translation of a bitmap showing the item (or the GIF frame
    // at left, top in it) over the corners; the item has a size.
    void PositionBitmap(HFBitmap_ex& bitmap, int originX, int originY, int32_t left, int32_t top) const;
    int AddAnimationToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset);
};

} // namespace kv
