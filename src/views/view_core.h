// ViewCore: the editing view's document state without a window: the attached
// project, its frame index, the screen image at the play position, the frame
// and cursor sample in force, zoom, scene and the display switches. The
// widget (CCamView) forwards to it and paints what it composes; tests drive
// it directly.
//
// Times: position and every argument named "t" are ms from the movie start;
// frame and sample times in the document are absolute.
// The core borrows the document; the project window owns it. GUI thread only
// (the play thread of in-view playback will share it under the compose lock).
#pragma once

#include "views/frame_index.h"
#include "views/screen_image.h"
#include "views/view_transform.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace kv {

class glimpser;
class rect_item;
struct mouse_item;
class Shap;

enum ViewScene : int { kSceneMovie = 0, kSceneLoading = 1, kSceneCrop = 2 };

class ViewCore {
public:
    // Attaches the document: position 0, zoom 100, scene kept, the switches
    // reset, screen image filled with the background colour, palette, frame
    // index and end time made, and the first frame shown. False for no
    // document, or one whose capture area is larger than 9000 pixels either
    // way: the core then holds the document without a screen image.
    bool Attach(glimpser* document);
    void Detach();

    glimpser* document() const { return m_doc; }
    // A document is attached and its screen image exists.
    bool IsReady() const { return m_doc && m_screen.exists(); }

    // Shows time t: the frame and sample in force, and the screen image
    // redrawn only when the frame index entry changes. True when the screen
    // image was redrawn. A recorded block that does not decode leaves the
    // picture before it and is reported once to the user
    // (glimpser::report_unreadable_block).
    bool Seek(uint32_t t);
    uint32_t position() const { return m_position; }
    // Forgets which entry is shown, so that the next Seek redraws.
    void ForgetShownEntry() { m_shownEntry = -1; }
    // The document's frames or pointer samples were edited in place (times
    // moved, a frame switched off or on): the frame index and the time lists
    // are made again and the position is shown anew.
    void TimelineEdited();

    // Targets of the stepping commands, ms from the movie start.
    uint32_t StepForwardTarget() const;
    uint32_t StepBackwardTarget() const;
    // The end position GoToEnd moves to; nothing when the document has no
    // frames or no cursor samples (the position then stays where it is).
    std::optional<uint32_t> EndTarget() const;
    // The frame and sample in force are the first (last) of their lists.
    bool IsAtStart() const;
    bool IsAtEnd() const;
    void UpdateEndTime();
    uint32_t endTime() const { return m_endTime; } // absolute ms

    // Current frame and sample (indices into the document's lists; -1 none).
    int currentFrame() const { return m_frame; }
    int currentSample() const { return m_sample; }
    const rect_item* currentFrameItem() const;
    const mouse_item* sample(int i) const;
    int sampleCount() const { return int(m_samples.size()); }
    uint32_t sampleTime(int i) const { return m_sampleTimes[size_t(i)]; }
    int shownEntry() const { return m_shownEntry; }

    // The frame index entries c and e of a time-range cut (from and to in ms
    // from the movie start): c is the first frame at or after from, e the first
    // after to. Both null lists unless e is a frame and c < e.
    struct RangeCut {
        std::vector<const rect_item*> first;
        std::vector<const rect_item*> last;
        bool valid = false;
    };
    RangeCut TimeRangeCut(uint32_t from, uint32_t to) const;

    // Makes every object of the document rebuild its cached drawing at its
    // next draw (after the back buffer was remade).
    void InvalidateObjectSnapshots();

    // The objects drawn at the position in the view's scene, bottom layer
    // first (the order they are drawn in).
    std::vector<Shap*> VisibleObjects() const;
    // The top-most object at the position in the view's scene whose body
    // holds the client point.
    Shap* HitTestObject(Point client, Point origin) const;
    // The cursor sample whose 7 × 7 square holds the client point, among the
    // samples from the current one to 2 s after it, with its neighbours.
    struct SampleHit {
        int index = -1;
        int previous = -1;
        int next = -1;
    };
    SampleHit HitTestCursorPoint(Point client, Point origin) const;

    int zoom() const { return m_zoom; }
    // Zoom 1 to 999; anything else is ignored (false).
    bool SetZoom(int z);
    ViewTransform transform(Point scroll) const;

    const ScreenImage& screen() const { return m_screen; }
    ScreenImage& screen() { return m_screen; }
    const FrameIndex& index() const { return m_index; }

    // Switches of the view.
    int scene = kSceneMovie;
    bool showTrack = false;
    bool showCursor = true;
    bool showBlocks = false;
    bool trackEditable = true;
    bool playSound = true;
    int pickedSample = -1;
    int pickedPrevious = -1;
    int pickedNext = -1;

private:
    void ShowFrameDrawEntry();
    void RebuildIndex();
    // Draws the parts of the entry's blocks that still show; false when a
    // block does not decode.
    bool DrawVisibleParts(const std::vector<int32_t>& entry);

    glimpser* m_doc = nullptr;
    FrameIndex m_index;
    ScreenImage m_screen;
    std::vector<uint32_t> m_frameTimes; // absolute
    std::vector<uint32_t> m_sampleTimes; // absolute
    std::vector<const mouse_item*> m_samples;
    uint32_t m_position = 0;
    uint32_t m_endTime = 0;
    int m_frame = -1;
    int m_sample = -1;
    int m_shownEntry = -1;
    int m_zoom = 100;
};

} // namespace kv
