/*
 * Checks that the index gives, for a frame number, the frames that still show at least one pixel
 * once that frame is laid down. The first test builds synthetic recordings and compares the index
 * with bruteForceEntries, a slow pixel painting that shares no code with it. The second uses a
 * hand-made document small enough to work out by eye, and also checks relative times, sample gaps
 * and the lookup of the frames themselves.
 */
#include "views/frame_index.h"

#include "view_test_recording.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using kv::FrameIndex;
using kv::Rect;

// Entry i by painting owners into a pixel map of the capture area: the frames that still own a
// pixel once frames 0..i are laid down.
std::vector<std::vector<int32_t>> bruteForceEntries(const kv::glimpser& doc)
{
    const Rect area = doc.capture_rect; // what lies outside is never shown
    // One owner per pixel of the capture area, stored row by row; -1 means that no frame has
    // painted it yet.
    std::vector<int> owner(size_t(area.width()) * size_t(area.height()), -1);
    std::vector<int> pixelsOf(doc.frames.size(), 0);
    std::set<int32_t> visible;
    std::vector<std::vector<int32_t>> entries;
    for (size_t i = 0; i < doc.frames.size(); ++i) {
        const kv::rect_item& f = *doc.frames[i];
        for (int b = 0; b < f.count; ++b) {
            const Rect r = f.rects[size_t(b)].intersected(area);
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    int& o = owner[size_t(y - area.top) * size_t(area.width()) + size_t(x - area.left)];
                    // The old owner gives up the pixel before frame i takes it. If blocks of frame
                    // i overlap, o is i itself: its count drops and rises again, so no pixel is
                    // counted twice.
                    if (o >= 0 && --pixelsOf[size_t(o)] == 0)
                        visible.erase(o);
                    o = int(i);
                    if (pixelsOf[i]++ == 0)
                        visible.insert(o);
                }
        }
        // The set keeps the frame numbers ascending. A frame with no blocks still gets an entry, a
        // repeat of the one before, so entry numbers stay equal to frame numbers.
        entries.emplace_back(visible.begin(), visible.end());
    }
    return entries;
}

TEST(FrameIndex, EntriesListTheFramesStillVisibleAcrossCheckpoints)
{
    struct Case {
        uint32_t seed;
        int frames;
        int maxSide;
        int switchedOffEvery;
        bool fullFirst;
    };
    const Case cases[] = {
        { 1, 600, 40, 0, true }, // many small blocks, past two checkpoints
        { 2, 300, 90, 7, true }, // large blocks hiding many, switched-off frames
        { 3, 520, 30, 5, false }, // no full first frame
    };
    for (const Case& c : cases) {
        kvtest::SyntheticOptions o;
        o.capture = { 10, 20, 130, 110 };
        o.frames = c.frames;
        o.seed = c.seed;
        o.maxSide = c.maxSide;
        o.switchedOffEvery = c.switchedOffEvery;
        o.fullFirstFrame = c.fullFirst;
        auto doc = kvtest::syntheticRecording(o);
        FrameIndex index;
        index.Build(*doc);
        const auto expected = bruteForceEntries(*doc);
        ASSERT_EQ(index.count(), c.frames);
        for (int i = 0; i < c.frames; ++i)
            ASSERT_EQ(index.Entry(i), expected[size_t(i)]) << "seed " << c.seed << " entry " << i;
        // A number just outside 0 to count - 1 yields an empty list.
        EXPECT_TRUE(index.Entry(-1).empty());
        EXPECT_TRUE(index.Entry(c.frames).empty());
    }
}

TEST(FrameIndex, CoveredFramesLeaveLaterEntriesAndTimesAreRelative)
{
    kv::glimpser doc;
    doc.capture_rect = { 0, 0, 100, 100 };
    doc.start_time = 5000;
    auto add = [&](uint32_t t, std::vector<Rect> rects) {
        auto f = std::make_unique<kv::rect_item>();
        f->time = t;
        f->count = uint8_t(rects.size());
        for (size_t b = 0; b < rects.size(); ++b)
            f->rects[b] = rects[b];
        doc.frames.push_back(std::move(f));
    };
    add(5000, { { 0, 0, 100, 100 } });
    add(5100, { { 10, 10, 30, 30 } });
    add(5300, { { 5, 5, 40, 40 } }); // covers frame 1 completely
    add(5400, {}); // switched off: adds nothing
    add(5500, { { 0, 0, 100, 100 } }); // covers everything
    for (uint32_t t : { 5050u, 5250u, 5900u }) {
        kv::mouse_item m;
        m.time = t;
        doc.track.samples.push_back(m);
    }
    FrameIndex index;
    index.Build(doc);
    EXPECT_EQ(index.Entry(1), (std::vector<int32_t> { 0, 1 }));
    EXPECT_EQ(index.Entry(2), (std::vector<int32_t> { 0, 2 }));
    EXPECT_EQ(index.Entry(3), (std::vector<int32_t> { 0, 2 }));
    EXPECT_EQ(index.Entry(4), (std::vector<int32_t> { 4 }));
    EXPECT_EQ(index.relativeTime(2), 300u);
    // The first gap runs from start_time: 5050 - 5000 = 50, then 5250 - 5050 = 200 and 5900 - 5250
    // = 650.
    EXPECT_EQ(index.sampleGaps(), (std::vector<uint32_t> { 50, 200, 650 }));
    EXPECT_EQ(index.fullyCoveredFrom(), 0);
    // Entry 2 is { 0, 2 }, so the second pointer must be the document's own frame 2, not a copy.
    const auto frames = index.EntryFrames(doc, 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], doc.frames[2].get());
}

} // namespace
