#include "views/frame_index.h"

#include "core/document/glimpser.h"
#include "export/occlusion_tracker.h"

#include <algorithm>

namespace kv {

namespace {

// The tracker compares owners only; a frame's owner is its index + 1.
const void* ownerOf(int i)
{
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

bool coversCapture(const OcclusionTracker& tracker, const Rect& capture)
{
    uint64_t covered = 0;
    for (const OcclusionPiece& piece : tracker.pieces())
        covered += areaOf(piece.rect.intersected(capture));
    return covered >= areaOf(capture);
}

} // namespace

void FrameIndex::Clear()
{
    m_relTime.clear();
    m_added.clear();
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

    OcclusionTracker tracker;
    std::vector<int32_t> visible; // the running entry, ascending
    std::vector<int32_t> hidden;
    for (size_t fi = 0; fi < n; ++fi) {
        const int i = int(fi);
        const rect_item& frame = *document.frames[fi];
        m_relTime.push_back(frame.time - document.start_time);

        uint64_t area = 0;
        bool added = false;
        for (int b = 0; b < frame.count && b < rect_item::kMaxBlocks; ++b) {
            const Rect& r = frame.rects[size_t(b)];
            area += areaOf(r);
            if (r.isEmpty())
                continue;
            tracker.AddBlock(r, ownerOf(i));
            added = true;
        }
        m_areaPrefix.push_back(m_areaPrefix.back() + area);

        hidden.clear();
        OcclusionTracker::Position pos = tracker.GetFirstHidden();
        while (pos != 0) {
            const void* owner = tracker.GetNextHidden(pos);
            if (owner)
                hidden.push_back(indexOf(owner));
        }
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

        if (i % kCheckpointSpacing == 0) {
            m_checkpoints.push_back(visible);
            if (m_coveredFrom == int(n) && (emptyCapture || coversCapture(tracker, capture)))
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
    size_t bytes = m_relTime.capacity() * sizeof(uint32_t) + m_added.capacity()
        + m_removedStart.capacity() * sizeof(uint32_t) + m_removed.capacity() * sizeof(int32_t)
        + m_areaPrefix.capacity() * sizeof(uint64_t) + m_sampleGaps.capacity() * sizeof(uint32_t);
    for (const auto& c : m_checkpoints)
        bytes += c.capacity() * sizeof(int32_t) + sizeof(c);
    return bytes;
}

} // namespace kv
