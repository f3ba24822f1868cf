// A pointer sample of the Mouse row dragged: the sample moves (the later ones
// with it), and unless Ctrl was held at the press, the first frame at or
// after it and the objects that start at or after it follow by the same
// amount. The release rebuilds the generated click sounds. The drag, press to
// release, is one undo step.
#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "views/row_editing/row_gesture.h"
#include "views/row_editing/timeline_moves.h"

namespace kv {

namespace {

class CursorPointGesture final : public RowGesture {
public:
    CursorPointGesture(glimpser& document, int sample, int64_t pressTime, bool ctrl)
        : m_step(&document, "Move Point")
        , m_doc(document)
        , m_sample(sample)
        , m_ctrl(ctrl)
        , m_lastTime(pressTime)
    {
        const int64_t time = std::next(document.track.samples.begin(), sample)->time;
        m_partner = FindFrameAtOrAfter(document, time);
        if (m_partner >= 0)
            m_partnerOffset = int64_t(document.frames[size_t(m_partner)]->time) - time;
        m_shifted = CollectObjectsFrom(document, time);
    }

    bool Drag(int64_t t) override
    {
        const bool free = MoveCursorPoint(m_doc, size_t(m_sample), t);
        if (m_ctrl || m_partner < 0 || !free)
            return true;
        MoveFrame(m_doc, size_t(m_partner), t + m_partnerOffset);
        ShiftObjects(m_shifted, t - m_lastTime, m_doc.start_time);
        m_lastTime = t;
        return true;
    }
    bool MovesTimeline() const override { return true; }
    bool RebuildsClickSounds() const override { return true; }

private:
    ObjectEditScope m_step;
    glimpser& m_doc;
    int m_sample;
    bool m_ctrl;
    int64_t m_lastTime;
    int m_partner = -1;
    int64_t m_partnerOffset = 0;
    std::vector<Shap*> m_shifted;
};

} // namespace

std::unique_ptr<RowGesture> MakeCursorPointGesture(
    glimpser& document, int sample, int64_t pressTime, bool ctrl)
{
    if (sample < 0 || size_t(sample) >= document.track.samples.size())
        return nullptr;
    return std::make_unique<CursorPointGesture>(document, sample, pressTime, ctrl);
}

} // namespace kv
