/*
 * Builds a movie whose recording is one video stream. ExportSwfVideo hands RunSwfExport a callback
 * that creates the stream, gives it the lowest depth still free, adds it to the stage and then
 * lets AddVideoFrames fill it. That function walks the recorded frames in order, paints their
 * blocks through DrawBlocks and closes one video frame per movie frame reached. The steps before
 * and after the callback belong to RunSwfExport.
 */
#include "export/screen_video_movie.h"

#include "core/document/frame_picture.h"
#include "core/document/glimpser.h"
#include "core/util/swf_callback.h"
#include "export/swf_export_state.h"
#include "export/timeline_actions.h"
#include "swf/swf_movie_split.h"
#include "swf/swf_playbar_frames.h"
#include "swf/video/hf_video.h"

#include <algorithm>
#include <new>

namespace kv {

namespace {

// The stream, moved to where the capture rectangle lies on the stage.
class PlacedVideo : public HFVideo {
public:
    PlacedVideo(int32_t x, int32_t y)
        : m_x(x)
        , m_y(y)
    {
    }
    bool HasMatrix() const override { return m_x != 0 || m_y != 0; }
    std::optional<SWFMatrix> GetMatrix() const override
    {
        return SWFMatrix(false, 0x10000, 0x10000, false, 0, 0, m_x, m_y);
    }

private:
    int32_t m_x, m_y;
};

// Draws the frame's blocks into the stream's picture; false when one did not
// decode (the picture before stays in its place).
bool DrawBlocks(HFVideo& video, const rect_item& recorded, Point captureOrigin)
{
    // A block that fails is passed over so that the others of the frame are still painted. The
    // result covers the whole frame, so two bad blocks count as one damaged frame.
    bool all = true;
    for (int i = 0; i < recorded.count && i < rect_item::kMaxBlocks; ++i) {
        SurfacePtr picture = decode_block(recorded, i);
        if (!picture) {
            all = false;
            continue;
        }
        const Rect& r = recorded.rects[size_t(i)];
        // Block rectangles share the capture rectangle's coordinates: with the capture's left edge
        // at 100, a block at 130 is drawn at 30.
        video.DrawImage(*picture, r.left - captureOrigin.x, r.top - captureOrigin.y);
    }
    return all;
}

// Movie frame (without the offset) of a recorded frame.
uint32_t VideoFrameOf(const SwfExportState& s, uint32_t time)
{
    return TimeToFrame(time, s.start, s.timeScale, 0);
}

void AddVideoFrames(SwfExportState& s, HFVideo& video, glimpser& project, Point captureOrigin)
{
    const auto& frames = project.frames;
    size_t i = 0;
    bool first = true;
    while (i < frames.size()) {
        if (ProgressCancelled(s.progress))
            return;
        const rect_item& recorded = *frames[i++];
        s.Step();
        uint32_t f = 0;
        // The first recorded frame goes to movie frame 0 whatever its time, so the stream has a
        // picture from the start.
        if (!first) {
            if (recorded.time < s.start)
                continue;
            f = VideoFrameOf(s, recorded.time);
        }
        first = false;
        s.damagedFrames += DrawBlocks(video, recorded, captureOrigin) ? 0 : 1;
        // Later recorded frames of the same movie frame join this video frame.
        while (i < frames.size() && VideoFrameOf(s, frames[i]->time) <= f)
            s.damagedFrames += DrawBlocks(video, *frames[i++], captureOrigin) ? 0 : 1;
        video.AddFrame(s.stage.GetFrame(f + s.frameOffset));
    }
}

} // namespace

ExportResult ExportSwfVideo(const std::filesystem::path& output, glimpser& project, swf_callback* progress,
    const SwfBitmapsOptions& options)
{
    return RunSwfExport(output, project, progress, options, 1, [&](SwfExportState& s) {
        if (!s.playbar)
            s.firstDepth = s.nextDepth = 1;
        const Point capture = project.capture_rect.topLeft();
        // Pixels become twips, 20 to the pixel: a capture 10 pixels right of the canvas edge gives
        // x = 200. The subtraction runs in 64 bits so that it cannot overflow.
        auto video = std::make_unique<PlacedVideo>(
            int32_t((int64_t(capture.x) - s.origin.x) * 20), int32_t((int64_t(capture.y) - s.origin.y) * 20));
        video->Init(project.capture_rect.width(), project.capture_rect.height(), 32, 32);
        video->depth = s.nextDepth++;
        s.stage.GetFrame(s.frameOffset).AddObject(*video);
        AddVideoFrames(s, *video, project, capture);
        if (ProgressCancelled(progress))
            return;
        video->GetStreamTag();
    });
}

} // namespace kv
