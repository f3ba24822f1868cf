/*
 * Keeps an editing view's place in a recording and repaints the screen image to match it. Seek is
 * the hub: it turns a position into an absolute time, looks up the frame and sample in force in
 * two time lists, and hands over to the drawing step, which either paints forward from the shown
 * entry or draws a whole index entry. Those lists, the index and the sample pointers are derived
 * from the borrowed document, so they must be rebuilt after it is edited and before anything is
 * looked up. Stepping, range cuts and hit tests only read this state.
 */
#include "views/view_core.h"

#include "core/document/glimpser.h"
#include "export/occlusion_tracker.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "views/time_cursor.h"

#include <algorithm>
#include <unordered_map>

namespace kv {

bool ViewCore::Attach(glimpser* document)
{
    // A null document is refused before Detach, so the document already attached stays in place.
    if (!document)
        return false;
    Detach();
    m_doc = document;
    m_position = 0;
    m_zoom = 100;
    showTrack = document->track.visible != 0;
    showCursor = true;
    showBlocks = false;
    trackEditable = true;
    playSound = true;
    pickedSample = pickedPrevious = pickedNext = -1;
    if (!m_screen.Create(document->capture_rect, document->background_colour))
        return false;
    m_screen.MakePalette(*document);

    // The order matters: UpdateEndTime reads the frame times RebuildIndex fills, and Seek looks up
    // both time lists.
    RebuildIndex();
    UpdateEndTime();
    Seek(0);
    return true;
}

// Drops everything derived from the document, including the sample pointers into it. Zoom, scene
// and the display switches keep their values.
void ViewCore::Detach()
{
    m_doc = nullptr;
    m_index.Clear();
    m_screen.Release();
    m_frameTimes.clear();
    m_sampleTimes.clear();
    m_samples.clear();
    m_frame = m_sample = -1;
    m_shownEntry = -1;
    m_position = 0;
    pickedSample = pickedPrevious = pickedNext = -1;
}

void ViewCore::RebuildIndex()
{
    m_index.Build(*m_doc);
    m_frameTimes.clear();
    m_frameTimes.reserve(m_doc->frames.size());
    for (const auto& f : m_doc->frames)
        m_frameTimes.push_back(f->time);
    // Entry numbers of the old index may mean other frames now, so the next draw must start from a
    // whole entry instead of painting forward.
    m_shownEntry = -1;
}

// Needed for edits that keep the number of frames and samples: Seek compares only the counts and
// would go on using the old times.
void ViewCore::TimelineEdited()
{
    if (!m_doc)
        return;
    RebuildIndex();
    UpdateEndTime();
    Seek(m_position);
}

bool ViewCore::Seek(uint32_t t)
{
    if (!m_doc)
        return false;
    // Frames added or removed behind the view's back: never walk a stale index.
    if (m_doc->frames.size() != m_frameTimes.size())
        RebuildIndex();
    if (m_doc->track.samples.size() != m_samples.size())
        UpdateEndTime();
    m_position = t;
    const uint32_t T = m_doc->start_time + t;
    m_frame = TimeCursor::InForce(m_frameTimes, T);
    m_sample = TimeCursor::InForce(m_sampleTimes, T);
    pickedSample = pickedPrevious = pickedNext = -1;
    // Read after a possible rebuild, which resets it to -1, so drawing the same entry number again
    // still counts as a redraw.
    const int before = m_shownEntry;
    ShowFrameDrawEntry();
    return m_shownEntry != before;
}

// Before the first frame nothing is drawn and the shown entry stays as it was.
void ViewCore::ShowFrameDrawEntry()
{
    if (m_frame < 0 || !m_screen.exists())
        return;
    const int i = std::min(m_frame, m_index.count() - 1);
    if (i == m_shownEntry)
        return;
    const auto& frames = m_doc->frames;
    std::vector<int32_t> entry = m_index.Entry(i);
    uint64_t entryArea = 0;
    for (int32_t f : entry)
        entryArea += m_index.paintedArea(f, f);
    // A short step forward paints the frames in between over what is shown,
    // which gives the same picture as drawing the whole entry.
    bool whole = true;
    // Going from entry 10 to 12 paints frames 11 and 12 if their area together is less than the
    // summed area of entry 12's frames. A step back, or a first draw with -1 shown, takes the
    // other branch. The draw call stands before "&& whole" so that one failed frame does not stop
    // the later ones from being painted.
    if (m_shownEntry >= 0 && i > m_shownEntry && m_index.paintedArea(m_shownEntry + 1, i) < entryArea) {
        for (int f = m_shownEntry + 1; f <= i; ++f)
            whole = m_screen.DrawFrameBlocks(*frames[size_t(f)]) && whole;
    } else {
        // Parts no frame up to i painted show the background, not what a
        // later time left there.
        if (i < m_index.fullyCoveredFrom())
            m_screen.Fill(m_doc->background_colour);
        if (!DrawVisibleParts(entry)) {
            // A block that does not decode: draw the frames whole, oldest
            // first, so that what it would have covered still shows.
            for (int32_t f : entry)
                whole = m_screen.DrawFrameBlocks(*frames[size_t(f)]) && whole;
        }
    }
    // Set even when a block failed, so seeking within the same entry does not decode and report it
    // again.
    m_shownEntry = i;
    // Opening the file reads only the blocks' headers: damage inside a
    // block's packed data shows first here.
    if (!whole)
        m_doc->report_unreadable_block();
}

bool ViewCore::DrawVisibleParts(const std::vector<int32_t>& entry)
{
    // Only what still shows of each block is drawn: the entry's blocks laid
    // over each other in order leave these pieces visible.
    const auto& frames = m_doc->frames;
    // One number per frame and block. It travels through the tracker as a pointer that is never
    // dereferenced; the added 1 keeps block 0 of frame 0 from becoming a null owner and is taken
    // off again below.
    auto key = [](int32_t f, int b) { return int64_t(f) * rect_item::kSlots + b; };
    OcclusionTracker tracker;
    for (int32_t f : entry) {
        const rect_item& frame = *frames[size_t(f)];
        for (int b = 0; b < frame.count && b < rect_item::kMaxBlocks; ++b)
            if (!frame.rects[size_t(b)].isEmpty())
                tracker.AddBlock(
                    frame.rects[size_t(b)], reinterpret_cast<const void*>(uintptr_t(key(f, b) + 1)));
    }
    std::unordered_map<int64_t, std::vector<Rect>> parts;
    for (const OcclusionPiece& piece : tracker.pieces())
        parts[int64_t(reinterpret_cast<uintptr_t>(piece.owner)) - 1].push_back(piece.rect);
    // A block with no visible piece is missing from the map and is not drawn. On failure, pieces
    // already drawn stay on the screen image, and the caller paints the whole frames over them.
    for (int32_t f : entry) {
        const rect_item& frame = *frames[size_t(f)];
        for (int b = 0; b < frame.count && b < rect_item::kMaxBlocks; ++b) {
            auto it = parts.find(key(f, b));
            if (it != parts.end() && !m_screen.DrawBlockParts(frame, b, it->second))
                return false;
        }
    }
    return true;
}

uint32_t ViewCore::StepForwardTarget() const
{
    if (!m_doc)
        return 0;
    const uint32_t T = m_doc->start_time + m_position;
    return TimeCursor::StepForward(m_frameTimes, m_sampleTimes, T, m_doc->end_time) - m_doc->start_time;
}

uint32_t ViewCore::StepBackwardTarget() const
{
    if (!m_doc)
        return 0;
    const uint32_t T = m_doc->start_time + m_position;
    return TimeCursor::StepBackward(m_frameTimes, m_sampleTimes, T, m_doc->start_time) - m_doc->start_time;
}

std::optional<uint32_t> ViewCore::EndTarget() const
{
    if (!m_doc || m_frameTimes.empty() || m_sampleTimes.empty())
        return std::nullopt;
    return m_endTime - m_doc->start_time;
}

// An index of -1 (none in force) counts as the start too.
bool ViewCore::IsAtStart() const
{
    return m_doc && m_frame <= 0 && m_sample <= 0;
}

// An empty list counts as at its end: with no samples, m_sample is -1 and the size less one is
// also -1.
bool ViewCore::IsAtEnd() const
{
    return m_doc && m_frame == int(m_frameTimes.size()) - 1 && m_sample == int(m_sampleTimes.size()) - 1;
}

// The pointers refer to the document's own samples, so they hold only until that list changes. The
// frame times must be current, as the end time is worked out from both lists.
void ViewCore::UpdateEndTime()
{
    if (!m_doc)
        return;
    m_sampleTimes.clear();
    m_samples.clear();
    for (const mouse_item& s : m_doc->track.samples) {
        m_samples.push_back(&s);
        m_sampleTimes.push_back(s.time);
    }
    m_endTime = TimeCursor::EndTime(m_frameTimes, m_sampleTimes, m_doc->end_time);
}

const rect_item* ViewCore::currentFrameItem() const
{
    if (!m_doc || m_frame < 0 || size_t(m_frame) >= m_doc->frames.size())
        return nullptr;
    return m_doc->frames[size_t(m_frame)].get();
}

const mouse_item* ViewCore::sample(int i) const
{
    return i >= 0 && size_t(i) < m_samples.size() ? m_samples[size_t(i)] : nullptr;
}

// With a movie start of 0 and frames at 0, 100, 200 and 300 ms, a cut from 100 to 200 gives c = 1
// and e = 3. A cut from 100 to 300 gives e = 4, past the last frame, and stays invalid.
ViewCore::RangeCut ViewCore::TimeRangeCut(uint32_t from, uint32_t to) const
{
    RangeCut cut;
    if (!m_doc)
        return cut;
    const auto c = std::lower_bound(m_frameTimes.begin(), m_frameTimes.end(), m_doc->start_time + from)
        - m_frameTimes.begin();
    const auto e = std::upper_bound(m_frameTimes.begin(), m_frameTimes.end(), m_doc->start_time + to)
        - m_frameTimes.begin();
    if (e < m_index.count() && c < e) {
        cut.first = m_index.EntryFrames(*m_doc, int(c));
        cut.last = m_index.EntryFrames(*m_doc, int(e));
        cut.valid = true;
    }
    return cut;
}

void ViewCore::InvalidateObjectSnapshots()
{
    ProjectObjects* objects = m_doc ? projectObjectsOf(*m_doc) : nullptr;
    if (!objects)
        return;
    for (auto& s : objects->Shapes().objects)
        s->snapshot[0] = Shap::kNoSnapshot;
}

std::vector<Shap*> ViewCore::VisibleObjects() const
{
    std::vector<Shap*> drawn;
    if (!m_doc)
        return drawn;
    ProjectObjects* objects = projectObjectsOf(*m_doc);
    if (!objects)
        return drawn;
    // Summed in 64 bits so that a late start time plus the position cannot wrap. Both ends of an
    // object's time span are inclusive.
    const int64_t T = int64_t(m_doc->start_time) + m_position;
    const auto& list = objects->Shapes().objects;
    // The document's list holds the top layer first, so walking it backwards yields the drawing
    // order.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Shap* s = it->get();
        if (s->startTime <= T && T <= s->endTime && s->visible && s->scene == scene)
            drawn.push_back(s);
    }
    return drawn;
}

Shap* ViewCore::HitTestObject(Point client, Point origin) const
{
    std::vector<Shap*> drawn = VisibleObjects();
    // Walks the drawing order from its end, so the object painted last is tested first.
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
        if ((*it)->HitTest(client.x, client.y, origin.x, origin.y, m_zoom))
            return *it;
    return nullptr;
}

ViewCore::SampleHit ViewCore::HitTestCursorPoint(Point client, Point origin) const
{
    SampleHit hit;
    if (m_sample < 0 || !showTrack)
        return hit;
    // The current sample must exist before its time is read. With it at 5000 ms, samples up to and
    // including 7000 ms can be hit.
    const uint32_t limit = m_sampleTimes[size_t(m_sample)] + 2000;
    auto map = [&](int v, int o) { return Shap::ToView(o, v, m_zoom); };
    // The earliest matching sample wins where squares overlap. Its neighbours come from the full
    // list, so they may lie outside the searched span.
    for (int i = m_sample; i < int(m_samples.size()) && m_sampleTimes[size_t(i)] <= limit; ++i) {
        const mouse_item& s = *m_samples[size_t(i)];
        const Rect r { map(s.x - 3, origin.x), map(s.y - 3, origin.y), map(s.x + 3, origin.x),
            map(s.y + 3, origin.y) };
        if (r.contains(client)) {
            hit.index = i;
            hit.previous = i > 0 ? i - 1 : -1;
            hit.next = i + 1 < int(m_samples.size()) ? i + 1 : -1;
            return hit;
        }
    }
    return hit;
}

bool ViewCore::SetZoom(int z)
{
    if (!ViewTransform::ValidZoom(z))
        return false;
    m_zoom = z;
    return true;
}

ViewTransform ViewCore::transform(Point scroll) const
{
    ViewTransform t;
    if (m_doc) {
        t.capture = m_doc->capture_rect;
        // A document with an empty canvas rectangle uses the capture area as its movie area.
        t.movie = m_doc->canvas_rect.isEmpty() ? m_doc->capture_rect : m_doc->canvas_rect;
    }
    t.zoom = m_zoom;
    t.scroll = scroll;
    return t;
}

} // namespace kv
