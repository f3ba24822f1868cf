// A frame marker of the Graphics row dragged: the frame moves (the later
// ones with it), and unless Ctrl was held at the press, the first pointer
// sample at or after it and the objects that start at or after it follow by
// the same amount. The drag, press to release, is one undo step. A step that the frame's lower bound holds
// back carries nothing; the next free step carries the whole difference.
#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "views/row_editing/row_gesture.h"
#include "views/row_editing/timeline_moves.h"

namespace kv {

namespace {

class FrameGesture final : public RowGesture {
public:
    FrameGesture(glimpser& document, int frame, int64_t pressTime, bool ctrl)
        : m_step(&document, "Move Frame")
        , m_doc(document)
        , m_frame(frame)
        , m_ctrl(ctrl)
        , m_lastTime(pressTime)
    {
        const int64_t time = document.frames[size_t(frame)]->time;
        m_partner = FindPointAtOrAfter(document, time);
        if (m_partner >= 0)
            m_partnerOffset = int64_t(std::next(document.track.samples.begin(), m_partner)->time) - time;
        m_shifted = CollectObjectsFrom(document, time);
    }

    bool Drag(int64_t t) override
    {
        const bool free = MoveFrame(m_doc, size_t(m_frame), t);
        if (m_ctrl || m_partner < 0 || !free)
            return true;
        MoveCursorPoint(m_doc, size_t(m_partner), t + m_partnerOffset);
        ShiftObjects(m_shifted, t - m_lastTime, m_doc.start_time);
        m_lastTime = t;
        return true;
    }
    bool MovesTimeline() const override { return true; }
    bool RebuildsClickSounds() const override { return m_partner >= 0 && !m_ctrl; }

private:
    ObjectEditScope m_step;
    glimpser& m_doc;
    int m_frame;
    bool m_ctrl;
    int64_t m_lastTime;
    int m_partner = -1;
    int64_t m_partnerOffset = 0;
    std::vector<Shap*> m_shifted;
};

} // namespace

std::unique_ptr<RowGesture> MakeFrameGesture(glimpser& document, int frame, int64_t pressTime, bool ctrl)
{
    if (frame < 0 || size_t(frame) >= document.frames.size())
        return nullptr;
    return std::make_unique<FrameGesture>(document, frame, pressTime, ctrl);
}

} // namespace kv
