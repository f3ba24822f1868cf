/*
 * Lays the recorded frames over each other in order and notes which older frames each one hides
 * completely, so that the frames visible at an index can be rebuilt later. Build feeds the blocks
 * through a tiled tracker, which reports a frame once its last visible piece is gone, and stores
 * additions, removals and full lists at intervals. Entry starts from a full list and replays the
 * changes after it; EntryFrames and entryArea build on Entry. The set differences in both Build
 * and Entry need ascending lists.
 */
#include "views/frame_index.h"

#include "core/document/glimpser.h"
#include "export/occlusion_tracker.h"

#include <algorithm>

namespace kv {

namespace {

// The tracker compares owners only; a frame's owner is its index + 1.
const void* ownerOf(int i)
{
    // Without the + 1, frame 0 would become a null pointer, which AddBlock skips as no owner.
    return reinterpret_cast<const void*>(uintptr_t(i) + 1);
}
int indexOf(const void* owner)
{
    return int(reinterpret_cast<uintptr_t>(owner) - 1);
}

uint64_t areaOf(const Rect& r)
{
    return r.isEmpty() ? 0 : uint64_t(r.width()) * uint64_t(r.height());
}

constexpr int kTile = 64;

// The capture area cut into square tiles, each with its own tracker, so that
// a block meets only the few pieces near it. A frame shows while it keeps a
// piece in any tile.
struct TiledTracker {
    Rect area;
    int columns = 0;
    int rows = 0;
    std::vector<OcclusionTracker> tiles;
    std::vector<int32_t> lastOwner; // per tile, the newest frame added to it
    std::vector<int32_t> tileCount; // per frame, the tiles it shows in

    TiledTracker(const Rect& capture, size_t frames)
        : area(capture)
    {
        if (!capture.isEmpty()) {
            // Rounded up so that a partial tile at the edge counts: 1920 x 1080 gives 30 columns
            // and 17 rows. An empty area gets no tiles.
            columns = (capture.width() + kTile - 1) / kTile;
            rows = (capture.height() + kTile - 1) / kTile;
        }
        tiles.resize(size_t(columns) * size_t(rows));
        lastOwner.assign(tiles.size(), -1);
        tileCount.assign(frames, 0);
    }

    // Adds a block of frame i; the frames that lost their last piece go to hidden.
    void AddBlock(const Rect& rect, int i, std::vector<int32_t>& hidden)
    {
        const Rect r = rect.intersected(area);
        if (r.isEmpty())
            return;
        const int c0 = (r.left - area.left) / kTile;
        // The right edge is exclusive, hence the - 1: a block from 64 to 128 lies in column 1
        // alone and not also in column 2.
        const int c1 = (r.right - 1 - area.left) / kTile;
        const int r0 = (r.top - area.top) / kTile;
        const int r1 = (r.bottom - 1 - area.top) / kTile;
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col) {
                const size_t t = size_t(row) * size_t(columns) + size_t(col);
                const Rect tile
                    = Rect::fromSize(area.left + col * kTile, area.top + row * kTile, kTile, kTile);
                OcclusionTracker& tracker = tiles[t];
                tracker.AddBlock(r.intersected(tile), ownerOf(i));
                // Several blocks of one frame may meet the same tile, but the tile counts once for
                // the frame. This works because a frame's blocks are all added before the next
                // frame's.
                if (lastOwner[t] != i) {
                    lastOwner[t] = i;
                    ++tileCount[size_t(i)];
                }
                OcclusionTracker::Position pos = tracker.GetFirstHidden();
                while (pos != 0) {
                    const void* owner = tracker.GetNextHidden(pos);
                    if (!owner)
                        continue;
                    const int o = indexOf(owner);
                    // A frame seen in four tiles is hidden only when the fourth one reports it
                    // gone.
                    if (--tileCount[size_t(o)] == 0)
                        hidden.push_back(o);
                }
            }
    }

    bool shows(int i) const { return tileCount[size_t(i)] > 0; }

    // Compares summed areas instead of testing pixels, which holds only while the pieces within a
    // tile do not overlap.
    bool coversArea() const
    {
        uint64_t covered = 0;
        for (const OcclusionTracker& t : tiles)
            for (const OcclusionPiece& piece : t.pieces())
                covered += areaOf(piece.rect);
        return covered >= areaOf(area);
    }
};

} // namespace

void FrameIndex::Clear()
{
    m_relTime.clear();
    m_added.clear();
    // The leading 0 here and in m_areaPrefix makes both lists one longer than the frame list, so
    // elements i and i + 1 bound frame i without a special case for the first or last.
    m_removedStart.assign(1, 0);
    m_removed.clear();
    m_checkpoints.clear();
    m_areaPrefix.assign(1, 0);
    m_sampleGaps.clear();
    m_coveredFrom = 0;
}

void FrameIndex::Build(const glimpser& document)
{
    Clear();
    const size_t n = document.frames.size();
    m_relTime.reserve(n);
    m_added.reserve(n);
    m_removedStart.reserve(n + 1);
    m_areaPrefix.reserve(n + 1);
    m_coveredFrom = int(n);
    const Rect capture = document.capture_rect;
    const bool emptyCapture = capture.isEmpty();

    TiledTracker tracker(capture, n);
    std::vector<int32_t> visible; // the running entry, ascending
    std::vector<int32_t> hidden;
    for (size_t fi = 0; fi < n; ++fi) {
        const int i = int(fi);
        const rect_item& frame = *document.frames[fi];
        m_relTime.push_back(frame.time - document.start_time);

        uint64_t area = 0;
        hidden.clear();
        for (int b = 0; b < frame.count && b < rect_item::kMaxBlocks; ++b) {
            const Rect& r = frame.rects[size_t(b)];
            // The whole block counts, even where it overlaps another or leaves the capture area,
            // since this measures drawing work.
            area += areaOf(r);
            tracker.AddBlock(r, i, hidden);
        }
        m_areaPrefix.push_back(m_areaPrefix.back() + area);
        // Asked after the frame's last block; a frame whose blocks all miss the capture area is
        // not added.
        const bool added = tracker.shows(i);

        // The tiles report hidden frames in no useful order.
        std::sort(hidden.begin(), hidden.end());
        m_added.push_back(added ? 1 : 0);
        m_removed.insert(m_removed.end(), hidden.begin(), hidden.end());
        m_removedStart.push_back(uint32_t(m_removed.size()));

        if (!hidden.empty()) {
            std::vector<int32_t> kept;
            kept.reserve(visible.size());
            std::set_difference(
                visible.begin(), visible.end(), hidden.begin(), hidden.end(), std::back_inserter(kept));
            visible.swap(kept);
        }
        if (added)
            visible.push_back(i);

        // Stored after the frame's own changes, so the list already includes them. Coverage is
        // summed only here because it walks all tiles: a recording first covered at frame 3 gives
        // 256, and one of 300 frames first covered at 270 gives 300, meaning never.
        if (i % kCheckpointSpacing == 0) {
            m_checkpoints.push_back(visible);
            if (m_coveredFrom == int(n) && (emptyCapture || tracker.coversArea()))
                m_coveredFrom = i;
        }
    }

    // Gaps between cursor samples; the first is measured from the movie start.
    uint32_t previous = document.start_time;
    m_sampleGaps.reserve(document.track.samples.size());
    for (const mouse_item& sample : document.track.samples) {
        m_sampleGaps.push_back(sample.time - previous);
        previous = sample.time;
    }
}

std::vector<int32_t> FrameIndex::Entry(int i) const
{
    if (i < 0 || i >= count())
        return {};
    const int c = i / kCheckpointSpacing;
    std::vector<int32_t> result = m_checkpoints[size_t(c)];
    std::vector<int32_t> removed;
    // Entry 300 starts from checkpoint 1, which is entry 256, and replays frames 257 to 300. The
    // removals can be gathered and taken out together at the end because a hidden frame never
    // comes back.
    for (int j = c * kCheckpointSpacing + 1; j <= i; ++j) {
        removed.insert(removed.end(), m_removed.begin() + m_removedStart[size_t(j)],
            m_removed.begin() + m_removedStart[size_t(j) + 1]);
        if (m_added[size_t(j)])
            result.push_back(j);
    }
    if (removed.empty())
        return result;
    std::sort(removed.begin(), removed.end());
    std::vector<int32_t> kept;
    kept.reserve(result.size());
    std::set_difference(
        result.begin(), result.end(), removed.begin(), removed.end(), std::back_inserter(kept));
    return kept;
}

std::vector<const rect_item*> FrameIndex::EntryFrames(const glimpser& document, int i) const
{
    std::vector<const rect_item*> frames;
    // The bounds check matters when the document passed in has fewer frames than the index was
    // built from.
    for (int32_t f : Entry(i))
        if (size_t(f) < document.frames.size())
            frames.push_back(document.frames[size_t(f)].get());
    return frames;
}

uint64_t FrameIndex::paintedArea(int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    if (first > last)
        return 0;
    // With frame areas 100, 50 and 30 the prefix list is 0, 100, 150, 180, so frames 1 to 2 give
    // 180 - 100 = 80.
    return m_areaPrefix[size_t(last) + 1] - m_areaPrefix[size_t(first)];
}

uint64_t FrameIndex::entryArea(int i) const
{
    uint64_t area = 0;
    for (int32_t f : Entry(i))
        area += paintedArea(f, f);
    return area;
}

size_t FrameIndex::memoryBytes() const
{
    // Capacities, not sizes, since reserved but unused room takes memory too.
    size_t bytes = m_relTime.capacity() * sizeof(uint32_t) + m_added.capacity()
        + m_removedStart.capacity() * sizeof(uint32_t) + m_removed.capacity() * sizeof(int32_t)
        + m_areaPrefix.capacity() * sizeof(uint64_t) + m_sampleGaps.capacity() * sizeof(uint32_t);
    for (const auto& c : m_checkpoints)
        bytes += c.capacity() * sizeof(int32_t) + sizeof(c);
    return bytes;
}

} // namespace kv
