#include "export/export_swf_bitmaps.h"

#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "core/util/movie_frame.h"
#include "core/util/swf_callback.h"
#include "export/occlusion_tracker.h"
#include "export/playbar.h"
#include "export/stage_script.h"
#include "export/swf_compress.h"
#include "export/timeline_actions.h"
#include "objects/project_objects.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_movie_split.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_playbar_tags.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <new>
#include <unistd.h>

namespace kv {

namespace {

// Calls into the progress display; its failures never end the export.
template <class F> void Report(swf_callback* progress, F f)
{
    if (!progress)
        return;
    try {
        f(*progress);
    } catch (...) {
    }
}

// A block's shape runs from its first corner to one twip short of its
// second (the rectangle's edges add that twip back), so that its edges lie
// on pixel boundaries: an anti-aliasing player then blends no edge pixel
// with the picture underneath.
int32_t ToTwips(int32_t pixel, int32_t origin)
{
    return int32_t((int64_t(pixel) - origin) * 20);
}

// What the driver keeps while it builds one movie.
struct SwfExportState {
    HFStage stage;
    OcclusionTracker tracker;
    std::vector<std::unique_ptr<HFObject>> owned;
    int32_t firstDepth = 0;
    int32_t nextDepth = 0;
    int32_t depthLimit = 65000;
    std::map<int32_t, HFObject*> shown; // the blocks on stage by depth
    uint32_t frameOffset = 0;
    double timeScale = 1.0;
    Point origin;
    uint32_t start = 0;
    int progressCounter = 0;
    int64_t lastBlockFrame = -1;
    bool playbar = false;
    HFActionStop stopAction;

    uint32_t FrameOf(uint32_t time) const { return TimeToFrame(time, start, timeScale, frameOffset); }
};

// The bitmap object of one recorded block, or null for a block the movie
// cannot carry (the image pass leaves only blocks it could not decode so).
std::unique_ptr<HFBitmap_ex> MakeBlock(const rect_item& frame, int i, Point origin)
{
    const Rect& r = frame.rects[size_t(i)];
    const std::vector<uint8_t>& data = frame.data[size_t(i)];
    const int32_t x0 = ToTwips(r.left, origin.x), y0 = ToTwips(r.top, origin.y);
    const int32_t x1 = ToTwips(r.right, origin.x) - 1, y1 = ToTwips(r.bottom, origin.y) - 1;
    if (r.isEmpty() || data.empty())
        return nullptr;
    if (frame.kinds[size_t(i)] == BLOCK_JPEG)
        return std::make_unique<HFBitmap_ex>(
            x0, y0, x1, y1, r.width(), r.height(), data.data(), uint32_t(data.size()));
    if (frame.kinds[size_t(i)] != BLOCK_PACKED)
        return nullptr;
    const auto h = PackedImageHeader::read(data);
    if (!h || h->method == PACK_LZO || (h->depth != 8 && h->depth != 16 && h->depth != 32))
        return nullptr;
    const int format = h->depth == 8 ? 3 : h->depth == 16 ? 4 : 5;
    // An 8-bit picture with a transparent entry carries 4-byte palette entries.
    const bool alpha = h->depth == 8 && h->red_mask == 1 && h->green_mask == 2 && h->blue_mask == 3;
    const std::span<const uint8_t> stream(
        data.data() + PackedImageHeader::kSize, data.size() - PackedImageHeader::kRecordOverhead);
    return std::make_unique<HFBitmap_ex>(
        x0, y0, x1, y1, format, h->width, h->height, h->palette_count, alpha, stream);
}

// Places the blocks on stage again from the first depth on, keeping their order.
void RenumberShownBlocks(SwfExportState& s, HFStageFrame& frame)
{
    if (s.firstDepth + int64_t(s.shown.size()) >= s.depthLimit)
        throw SWFError("The movie shows more pictures at once than it has layers for.");
    for (auto& [depth, object] : s.shown)
        frame.RemoveObject(*object);
    std::map<int32_t, HFObject*> renumbered;
    int32_t depth = s.firstDepth;
    for (auto& [old, object] : s.shown) {
        object->depth = depth;
        object->Place(frame, s.stage);
        renumbered[depth++] = object;
    }
    s.shown = std::move(renumbered);
    s.nextDepth = depth;
}

void AddRecordedBlocks(SwfExportState& s, glimpser& project, swf_callback* progress)
{
    bool first = true;
    for (const auto& framePtr : project.frames) {
        if (ProgressCancelled(progress))
            return;
        const rect_item& recorded = *framePtr;
        Report(progress, [&](swf_callback& p) { p.SetPos(s.progressCounter); });
        ++s.progressCounter;
        uint32_t f;
        if (first)
            f = s.frameOffset;
        else if (recorded.time < project.start_time)
            continue;
        else
            f = s.FrameOf(recorded.time);
        first = false;

        HFStageFrame& frame = s.stage.GetFrame(f);
        frame.SetBackgroundColor(project.background_colour.value);
        for (int i = 0; i < recorded.count && i < rect_item::kMaxBlocks; ++i) {
            std::unique_ptr<HFBitmap_ex> block = MakeBlock(recorded, i, s.origin);
            if (!block)
                continue;
            const Rect r = recorded.rects[size_t(i)].translated(-s.origin.x, -s.origin.y);
            if (s.nextDepth >= s.depthLimit)
                RenumberShownBlocks(s, frame);
            block->depth = s.nextDepth++;
            frame.AddObject(*block);
            s.shown[block->depth] = block.get();
            s.tracker.AddBlock(r, block.get());
            s.owned.push_back(std::move(block));
        }
        if (int64_t(f) != s.lastBlockFrame) {
            for (auto pos = s.tracker.GetFirstHidden(); pos != 0;) {
                auto* hidden = static_cast<HFObject*>(const_cast<void*>(s.tracker.GetNextHidden(pos)));
                if (!hidden)
                    continue;
                frame.RemoveObject(*hidden);
                s.shown.erase(hidden->depth);
            }
        }
        s.lastBlockFrame = f;
    }
}

void AddTimelineMarkers(SwfExportState& s, glimpser& project)
{
    for (uint32_t t : project.stop_flags)
        s.stage.GetFrame(s.FrameOf(t)).AddAction(s.stopAction);
    ProjectObjects* objects = projectObjectsOf(project);
    if (!objects)
        return;
    for (const auto& marker : objects->Markers()) {
        const uint32_t t = uint32_t(std::max<int32_t>(marker->time, 0));
        if (marker->kind == ACTION_EVENTS) {
            AddTimelineActions(*marker, s.stage.GetFrame(s.FrameOf(t)), s.playbar);
        } else if (marker->kind == ACTION_STOPFLAG) {
            s.stage.GetFrame(s.FrameOf(t)).AddAction(s.stopAction);
        }
    }
}

// A new empty file beside target for the uncompressed movie; removed by the
// owner's destructor.
struct ScratchFile {
    std::filesystem::path path;
    explicit ScratchFile(const std::filesystem::path& target)
    {
        if (FileResult r = CreateScratchFileBeside(target, path); !r)
            throw SWFError(r.error);
    }
    ~ScratchFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

FileResult WriteStage(HFStage& stage, const std::filesystem::path& output, bool compress)
{
    if (!compress)
        return stage.WriteMovie(output);
    ScratchFile scratch(output);
    if (FileResult r = stage.WriteMovie(scratch.path); !r)
        return r;
    return CompressSwfFile(output, scratch.path);
}

} // namespace

ExportResult ExportSwfBitmaps(const std::filesystem::path& output, glimpser& project, swf_callback* progress,
    const SwfBitmapsOptions& options)
{
    if (FileResult r = CanCreateFile(output); !r)
        return { ExportStatus::Failed, r.error };
    try {
        const size_t objectCount = project.objects ? project.objects->objectCount() : 0;
        Report(progress, [&](swf_callback& p) {
            p.SetRange(int(2 * project.frames.size() + project.track.samples.size() + objectCount));
        });

        SwfExportState s;
        s.stage.rate = 10;
        s.stage.version = 7;
        s.timeScale = TimeScaleOf(project.play_speed);
        s.origin = project.canvas_rect.topLeft();
        s.start = project.start_time;
        s.depthLimit = std::min<int32_t>(options.depthLimit, kClipDepth);

        // Frame 0: the background, the stage script, then the bar, which must
        // come before any definition (it owns character ids 1 to 256).
        HFStageFrame& frame0 = s.stage.GetFrame(0);
        frame0.SetBackgroundColor(project.background_colour.value);
        HFActionStageScript stageScript = StageScriptFor(project, s.timeScale, 0);
        frame0.AddAction(stageScript);
        s.playbar = options.playbarFolder.empty() ? AddPlaybar(s.stage, project)
                                                  : AddPlaybar(s.stage, project, options.playbarFolder);
        s.frameOffset = StageFrameOffset(s.playbar);
        s.firstDepth = s.nextDepth = GetPlaybarFirstFreeId(s.playbar ? project.control_bar_style : 0);
        if (!s.playbar) {
            s.stage.width = int32_t(int64_t(project.canvas_rect.width()) * 20);
            s.stage.height = int32_t(int64_t(project.canvas_rect.height()) * 20);
        }

        AddRecordedBlocks(s, project, progress);
        if (ProgressCancelled(progress))
            return { ExportStatus::Cancelled, {} };
        AddTimelineMarkers(s, project);

        s.stage.SetSplitOptions(0, SplitFrameOffset(s.playbar));
        if (ProgressCancelled(progress))
            return { ExportStatus::Cancelled, {} };
        if (FileResult r = WriteStage(s.stage, output, options.compress); !r)
            return { ExportStatus::Failed, r.error };
        Report(progress, [](swf_callback& p) { p.Done(); });
        return { ExportStatus::Written, {}, s.playbar ? int(project.control_bar_style) : 0 };
    } catch (const std::bad_alloc&) {
        return { ExportStatus::Failed, "There is not enough memory to build the movie." };
    } catch (const std::exception& e) {
        return { ExportStatus::Failed, e.what() };
    }
}

} // namespace kv
