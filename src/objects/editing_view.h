// What objects need of the editing view and its timeline. The view layer
// implements these interfaces and installs the active ones; tests install
// fakes. GUI thread only.
#pragma once

#include "platform/geom.h"

#include <cstdint>

namespace kv {

class glimpser;

// The active editing view.
class EditingView {
public:
    virtual ~EditingView() = default;

    // The project document the view shows; null when none.
    virtual glimpser* document() const = 0;
    // Zoom in percent (100 = 1:1).
    virtual int GetZoom() const = 0;
    // The offset of the movie area inside the recorded screen image, view pixels.
    virtual Point GetMovieOffset() const = 0;
    virtual Point GetScrollPosition() const = 0;
    // The view point of the last left-button release or double click.
    virtual Point lastMousePoint() const = 0;
};

// The timeline's flag strip and object rows.
class TimelineStrip {
public:
    virtual ~TimelineStrip() = default;

    // The play position, ms from the movie's start.
    virtual uint32_t GetPosition() const = 0;
    // Moves the play position (ms from the movie's start); with seekView the
    // active editing view shows that time.
    virtual void SetPosition(uint32_t t, bool seekView) { (void)t, (void)seekView; }
    // The selected time range in ascending order; false when none is shown.
    virtual bool GetSelectedRange(uint32_t& low, uint32_t& high) const
    {
        (void)low, (void)high;
        return false;
    }
    // Redraws the timeline's object rows (after an object's times or name changed).
    virtual void RedrawObjectRows() = 0;
};

// The active view and strip, or null when no project window is active.
EditingView* CurrentEditingView();
TimelineStrip* CurrentTimelineStrip();
// Installs them (not owned); null when none is active.
void SetCurrentEditingView(EditingView* view);
void SetCurrentTimelineStrip(TimelineStrip* strip);

} // namespace kv
