// SImage: a picture on the timeline (kind 14). It points to a shared picture
// item of its container, found again by file name after loading, copying or
// splitting; the item is not part of the picture's record.
#pragma once

#include "objects/shap.h"

#include <string>

namespace kv {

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
    // A still picture: its item's SWF bitmap (PrepareExport), scaled to the
    // corners and moved to them from the origin, placed at `depth` in the
    // movie frame of the start and removed one frame after the frame of the
    // end (MovieFrameOf). With the defines-bitmap flag 1 the bitmap's
    // definition goes into the place frame. Nothing without an item or a
    // bitmap. True.
    bool AddToMovie(
        int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset) override;

    SImageItem* item = nullptr;
    std::string fileName;
    // Set by the export: 1 on the earliest-starting picture of each file.
    int32_t definesBitmap = 0;
};

} // namespace kv
