#include "objects/s_image.h"

#include "core/document/glimpser.h"
#include "core/util/movie_frame.h"
#include "objects/object_dialogs.h"
#include "objects/s_image_item.h"
#include "platform/archive.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

SImage::SImage(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_IMAGE;
}

bool SImage::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    ar.io(fileName);
    return true;
}

void SImage::Draw(Canvas& canvas, int originX, int originY, int zoom, int mode, int32_t timeMs)
{
    if (mode == DRAW_OUTLINE) {
        DrawOutlineFeedback(canvas, originX, originY, zoom);
        return;
    }
    if (!item || !item->HasPicture())
        return;
    if (uint32_t(timeMs) < uint32_t(startTime) || uint32_t(timeMs) > uint32_t(endTime))
        return;
    item->SetFrameByTime(uint32_t(timeMs) - uint32_t(startTime));
    const int32_t X1 = ToView(originX, x1, zoom), Y1 = ToView(originY, y1, zoom);
    const int32_t X2 = ToView(originX, x2, zoom), Y2 = ToView(originY, y2, zoom);
    item->Draw(canvas, X1, Y1, X2 - X1, Y2 - Y1);
}

void SImage::ReleaseResources()
{
    if (item)
        --item->useCount;
    item = nullptr;
}

bool SImage::Edit(ObjectDialogs& dialogs)
{
    ImageDialogValues values;
    values.fileName = fileName;
    values.item = item;
    if (!dialogs.RunImageDialog(values))
        return false;
    fileName = values.fileName;
    item = values.item;
    return true;
}

std::unique_ptr<Shap> SImage::Clone() const
{
    auto copy = std::make_unique<SImage>(0, 0);
    CopyBaseTo(*copy);
    copy->fileName = fileName;
    return copy;
}

namespace {

// A bitmap shared by several pictures is defined once, by the picture the
// export marked (the one that starts first), in the frame where that picture
// starts: the earliest frame that shows it. The others place the character
// the marked one defines, under the shape id the bitmap reserved.
void ShareDefinition(HFBitmap_ex& bitmap, bool definesHere, HFStageFrame& firstFrame)
{
    if (definesHere) {
        bitmap.defined = false;
        bitmap.defineOnly = true;
        firstFrame.AddObject(bitmap);
        bitmap.defineOnly = false;
    } else if (!bitmap.defined) {
        bitmap.defined = true;
        bitmap.characterId = bitmap.ShapeId();
    }
}

} // namespace

int SImage::AddToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    if (!item)
        return 1;
    const Size size = item->GetSize();
    if (size.cx <= 0 || size.cy <= 0)
        return 1;
    if (item->exportBitmap) {
        HFBitmap_ex& bitmap = *item->exportBitmap;
        PositionBitmap(bitmap, originX, originY, 0, 0);
        bitmap.depth = depth;
        HFStageFrame& first = stage.GetFrame(uint32_t(MovieFrameOf(startTime, document, frameOffset)));
        ShareDefinition(bitmap, definesBitmap == 1, first);
        first.AddObject(bitmap);
        stage.GetFrame(uint32_t(MovieFrameOf(endTime, document, frameOffset)) + 1).RemoveObject(bitmap);
        return 1;
    }
    if (item->gif && !item->frameBitmaps.empty() && item->frameBitmaps.size() == item->gif->frames().size()
        && startTime < endTime)
        return AddAnimationToMovie(originX, originY, stage, document, depth, frameOffset);
    return 1;
}

void SImage::PositionBitmap(HFBitmap_ex& bitmap, int originX, int originY, int32_t left, int32_t top) const
{
    const Size size = item->GetSize();
    const int64_t width = std::abs(int64_t(x2) - x1), height = std::abs(int64_t(y2) - y1);
    bitmap.scaleX = int32_t(width * 65536 / size.cx);
    bitmap.scaleY = int32_t(height * 65536 / size.cy);
    // A GIF frame's offset in the picture scales with the picture.
    bitmap.translateX = int32_t((int64_t(x1) - originX) * 20 - 2 + int64_t(left) * 20 * width / size.cx);
    bitmap.translateY = int32_t((int64_t(y1) - originY) * 20 - 2 + int64_t(top) * 20 * height / size.cy);
}

int SImage::AddAnimationToMovie(
    int originX, int originY, HFStage& stage, glimpser* document, int depth, int frameOffset)
{
    const auto& frames = item->gif->frames();
    const size_t n = frames.size();
    const bool overlay = item->gif->overlay() != 0;
    const int64_t span = int64_t(endTime) - startTime;
    // Movie frame of a time relative to the start, and the first such time in
    // a movie frame.
    auto frameAt = [&](int64_t ms) {
        return MovieFrameOf(int32_t(std::min<int64_t>(startTime + ms, INT32_MAX)), document, frameOffset);
    };
    const double msPerFrame = 100.0 / TimeScaleOf(document ? document->play_speed : 1.0);
    const int64_t documentStart = document ? int64_t(int32_t(document->start_time)) : 0;
    auto firstTimeIn = [&](int32_t u, int64_t after) {
        int64_t ms = int64_t(std::ceil(double(u - frameOffset) * msPerFrame)) + documentStart - startTime;
        ms = std::max(ms, after + 1);
        while (ms < span && frameAt(ms) < u)
            ++ms;
        while (ms - 1 > after && frameAt(ms - 1) >= u)
            --ms;
        return ms;
    };

    // Every frame is defined where the picture starts, also those a short
    // picture never reaches and a later picture of the same GIF shows.
    HFStageFrame& first = stage.GetFrame(uint32_t(frameAt(0)));
    for (const auto& bitmap : item->frameBitmaps)
        ShareDefinition(*bitmap, definesBitmap == 1, first);

    int64_t elapsed = 0;
    int32_t last = -1;
    int nextDepth = depth;
    HFBitmap_ex* previous = nullptr; // the frame on show, removed when the next one comes
    HFBitmap_ex* background = nullptr; // frame 0 when frames draw over the ones before
    const HFBitmap_ex* placedLast = nullptr;
    for (int cycle = 0; elapsed < span; ++cycle) {
        for (size_t k = 0; k < n && elapsed < span; ++k) {
            HFBitmap_ex& bitmap = *item->frameBitmaps[k];
            PositionBitmap(bitmap, originX, originY, frames[k].left, frames[k].top);
            int32_t u = frameAt(elapsed);
            if (u <= last)
                u = last + 1; // two GIF frames never share a movie frame
            HFStageFrame& frame = stage.GetFrame(uint32_t(u));
            const bool isBackground = !overlay && k == 0;
            if (previous && (!isBackground || cycle > 0)) {
                frame.RemoveObject(*previous);
                previous = nullptr;
            }
            if (!isBackground || cycle == 0) {
                if (placedLast != &bitmap)
                    bitmap.depth = nextDepth++;
                frame.AddObject(bitmap);
                placedLast = &bitmap;
                (isBackground ? background : previous) = &bitmap;
            }
            elapsed += int64_t(frames[k].delay) * 10 + 10;
            if (frameAt(elapsed) <= u)
                elapsed = firstTimeIn(u + 1, elapsed);
            last = u;
        }
        if (n == 1)
            break; // a single frame stays on show to the end
    }
    // Gone one frame after the frame of the end, as every object.
    const int32_t end = std::max(MovieFrameOf(endTime, document, frameOffset), last) + 1;
    HFStageFrame& frame = stage.GetFrame(uint32_t(end));
    if (previous)
        frame.RemoveObject(*previous);
    if (background)
        frame.RemoveObject(*background);
    return nextDepth - depth;
}

} // namespace kv
