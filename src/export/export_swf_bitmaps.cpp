#include "export/export_swf_bitmaps.h"

#include "core/document/glimpser.h"
#include "core/imaging/packed_image.h"
#include "core/util/movie_frame.h"
#include "core/util/swf_callback.h"
#include "export/swf_export_state.h"
#include "export/timeline_actions.h"
#include "swf/hf/hf_bitmap_ex.h"
#include "swf/hf/hf_placed_copy.h"
#include "swf/swf_error.h"
#include "swf/swf_movie_split.h"
#include "swf/swf_playbar_frames.h"

#include <map>
#include <new>
#include <string_view>
#include <unordered_map>

namespace kv {

namespace {

// A block's shape runs from its first corner to one twip short of its
// second (the rectangle's edges add that twip back), so that its edges lie
// on pixel boundaries: an anti-aliasing player then blends no edge pixel
// with the picture underneath.
int32_t ToTwips(int32_t pixel, int32_t origin)
{
    return int32_t((int64_t(pixel) - origin) * 20);
}

// The bitmap object of one recorded block, or null for a block the movie
// cannot carry: one the image pass emptied or could not give its form;
// `damaged` then says whether the block's data is damaged (the pass has
// checked the blocks in the movie's form).
std::unique_ptr<HFBitmap_ex> MakeBlock(const rect_item& frame, int i, Point origin, bool& damaged)
{
    damaged = false;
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
    if (!h || h->method == PACK_LZO || (h->depth != 8 && h->depth != 16 && h->depth != 32)) {
        damaged = !lossless_unpacks(data);
        return nullptr;
    }
    const int format = h->depth == 8 ? 3 : h->depth == 16 ? 4 : 5;
    // An 8-bit picture with a transparent entry carries 4-byte palette entries.
    const bool alpha = h->depth == 8 && h->red_mask == 1 && h->green_mask == 2 && h->blue_mask == 3;
    const std::span<const uint8_t> stream(
        data.data() + PackedImageHeader::kSize, data.size() - PackedImageHeader::kRecordOverhead);
    return std::make_unique<HFBitmap_ex>(
        x0, y0, x1, y1, format, h->width, h->height, h->palette_count, alpha, stream);
}

// The blocks a movie defined, found again by their bytes: a block equal to
// one of them in kind, size and bytes places that one's picture again.
class DefinedBlocks {
public:
    struct Defined {
        const rect_item* frame;
        int block;
        uint16_t shapeId;
    };

    // The block defined earlier that equals block i of frame, or null.
    const Defined* Find(const rect_item& frame, int i) const
    {
        const auto range = m_defined.equal_range(HashOf(frame, i));
        for (auto it = range.first; it != range.second; ++it)
            if (Same(*it->second.frame, it->second.block, frame, i))
                return &it->second;
        return nullptr;
    }
    void Add(const rect_item& frame, int i, uint16_t shapeId)
    {
        m_defined.emplace(HashOf(frame, i), Defined { &frame, i, shapeId });
    }

private:
    static size_t HashOf(const rect_item& frame, int i)
    {
        const std::vector<uint8_t>& data = frame.data[size_t(i)];
        return std::hash<std::string_view>()(
                   std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))
            ^ frame.kinds[size_t(i)];
    }
    static bool Same(const rect_item& a, int i, const rect_item& b, int j)
    {
        const Rect& ra = a.rects[size_t(i)];
        const Rect& rb = b.rects[size_t(j)];
        return a.kinds[size_t(i)] == b.kinds[size_t(j)] && ra.width() == rb.width()
            && ra.height() == rb.height() && a.data[size_t(i)] == b.data[size_t(j)];
    }

    std::unordered_multimap<size_t, Defined> m_defined;
};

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

void AddRecordedBlocks(SwfExportState& s, glimpser& project, swf_callback* progress, bool reuse)
{
    DefinedBlocks defined;
    bool first = true;
    for (const auto& framePtr : project.frames) {
        if (ProgressCancelled(progress))
            return;
        const rect_item& recorded = *framePtr;
        s.Step();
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
        bool frameDamaged = false;
        for (int i = 0; i < recorded.count && i < rect_item::kMaxBlocks; ++i) {
            std::unique_ptr<HFObject> block;
            const Rect& at = recorded.rects[size_t(i)];
            if (const DefinedBlocks::Defined* earlier = reuse ? defined.Find(recorded, i) : nullptr) {
                const Rect& there = earlier->frame->rects[size_t(earlier->block)];
                block = std::make_unique<HFPlacedCopy>(
                    earlier->shapeId, ToTwips(at.left, there.left), ToTwips(at.top, there.top));
            } else if (bool damaged; auto made = MakeBlock(recorded, i, s.origin, damaged)) {
                defined.Add(recorded, i, made->ShapeId());
                block = std::move(made);
            } else {
                // The blocks before stay on stage in its place.
                frameDamaged = frameDamaged || damaged;
                continue;
            }
            const Rect r = at.translated(-s.origin.x, -s.origin.y);
            if (s.nextDepth >= s.depthLimit)
                RenumberShownBlocks(s, frame);
            block->depth = s.nextDepth++;
            frame.AddObject(*block);
            s.shown[block->depth] = block.get();
            s.tracker.AddBlock(r, block.get());
            s.owned.push_back(std::move(block));
        }
        if (frameDamaged)
            ++s.damagedFrames;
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

} // namespace

ExportResult ExportSwfBitmaps(const std::filesystem::path& output, glimpser& project, swf_callback* progress,
    const SwfBitmapsOptions& options)
{
    return RunSwfExport(output, project, progress, options, 0,
        [&](SwfExportState& s) { AddRecordedBlocks(s, project, progress, options.reuseRepeatedBlocks); });
}

} // namespace kv
