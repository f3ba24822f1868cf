// FrameIndex: for every recorded frame, which frames still show at least in
// part once frames 0 to i have been laid over each other (entry i, the
// document's FrameDrawList). Drawing the blocks of entry i's frames in order
// (oldest first) gives the recorded screen at frame i.
//
// Storage: a full entry every kCheckpointSpacing frames and, per frame, what
// changed since the frame before (the frame itself added, the frames it hid
// removed), so that an hour of recording costs a few megabytes instead of a
// list per frame. Entries are materialised on request.
//
// Also kept: each frame's time and each cursor sample's time relative to the
// movie start, each sample's gap to the sample before (the first one's from
// the movie start), the block area of each frame (the cost of drawing it) and
// the first frame from which the recording has covered the whole capture
// area.
//
// Frames are referred to by their index in the document's frame list. The
// index does not own or hold the frames; it must be rebuilt when the frame
// list changes. Not synchronised: one thread at a time.
#pragma once

#include "platform/geom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class glimpser;
class rect_item;

class FrameIndex {
public:
    static constexpr int kCheckpointSpacing = 256;

    // Builds the index of the document's frames and cursor samples. A frame
    // with no blocks (switched off) adds nothing.
    void Build(const glimpser& document);
    void Clear();

    int count() const { return int(m_relTime.size()); }
    bool empty() const { return m_relTime.empty(); }

    // Entry i: the indices of the frames visible at frame i, ascending (frames
    // are in time order, so this is oldest first). Empty for an index out of
    // range.
    std::vector<int32_t> Entry(int i) const;
    // Entry i as the document's frames, for the movie operations that take a
    // FrameDrawList entry. The pointers are the document's.
    std::vector<const rect_item*> EntryFrames(const glimpser& document, int i) const;

    // Frame i's time minus the movie start, ms.
    uint32_t relativeTime(int i) const { return m_relTime[size_t(i)]; }
    // The gaps of the cursor samples in list order, ms.
    const std::vector<uint32_t>& sampleGaps() const { return m_sampleGaps; }
    // Pixels the blocks of frames first..last (inclusive) paint.
    uint64_t paintedArea(int first, int last) const;
    // Pixels the blocks of entry i's frames paint.
    uint64_t entryArea(int i) const;
    // The first frame from which every pixel of the capture area has been
    // painted (a conservative answer: a checkpoint); count() when never.
    int fullyCoveredFrom() const { return m_coveredFrom; }

    // Bytes the index holds, for the benchmarks.
    size_t memoryBytes() const;

private:
    // Per frame: whether it shows (it had a visible block) and where its
    // removals start in m_removed; removals of frame i are
    // m_removed[m_removedStart[i] .. m_removedStart[i + 1]).
    std::vector<uint32_t> m_relTime;
    std::vector<uint8_t> m_added;
    std::vector<uint32_t> m_removedStart;
    std::vector<int32_t> m_removed;
    std::vector<std::vector<int32_t>> m_checkpoints; // entry k × spacing
    std::vector<uint64_t> m_areaPrefix; // painted area of frames 0..i-1
    std::vector<uint32_t> m_sampleGaps;
    int m_coveredFrom = 0;
};

} // namespace kv
