// What the timeline needs of the active editing view: its document, seeking,
// the modified mark and the selection it shares with the object rows. The
// project window hands the timeline an implementation over its view (see
// cam_view_port.h); tests hand it fakes. GUI thread only.
#pragma once

#include <cstdint>

namespace kv {

class Shap;
class glimpser;

class TimelineViewPort {
public:
    virtual ~TimelineViewPort() = default;
    // The view's document; null when it shows none.
    virtual glimpser* Document() const = 0;
    // Shows the recording at t ms from the movie's start.
    virtual void Seek(uint32_t t) = 0;
    virtual void SetModified(bool modified) = 0;
    // The selection: a click on a row without Ctrl empties the view's
    // multi-selection and focuses the row's object (null for the Mouse and
    // Graphics rows); with Ctrl it adds the object to the multi-selection.
    virtual void ClearMultiSelection() { }
    virtual void SetFocusObject(Shap* object) { (void)object; }
    virtual void AddToSelection(Shap* object) { (void)object; }
    // A drag on the rows changed objects' times or, with framesMoved, the
    // frames and pointer samples: the view shows the play position anew.
    virtual void TimelineEdited(bool framesMoved) { (void)framesMoved; }
    // The Mouse row's boxes: the pointer track locked against dragging in the
    // view, and the recorded pointer shown.
    virtual void SetTrackLocked(bool locked) { (void)locked; }
    virtual void SetCursorTrackVisible(bool visible) { (void)visible; }
};

} // namespace kv
