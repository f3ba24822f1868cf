// An object's (or a sound's) time bar dragged: the body moves the object in
// time with its duration kept, never before the movie start; the end handle
// moves its end, at least 100 ms after its start. Both follow the pointer's
// travel since the press, so a grab beside the exact end does not jump. The
// drag, press to release, is one undo step.
#include "core/document/glimpser.h"
#include "objects/object_edit_scope.h"
#include "objects/shap.h"
#include "views/row_editing/row_gesture.h"
#include "views/row_editing/timeline_moves.h"

namespace kv {

namespace {

class ObjectBarGesture final : public RowGesture {
public:
    ObjectBarGesture(glimpser& document, Shap& object, bool endHandle, int64_t pressTime)
        : m_step(&document, endHandle ? "Stretch" : "Move")
        , m_object(object)
        , m_movieStart(document.start_time)
        , m_endHandle(endHandle)
        , m_offset(int64_t(endHandle ? object.endTime : object.startTime) - pressTime)
    {
    }

    bool Drag(int64_t t) override
    {
        const int32_t start = m_object.startTime, end = m_object.endTime;
        if (m_endHandle)
            StretchObjectEnd(m_object, t + m_offset);
        else
            MoveObjectBar(m_object, t + m_offset, m_movieStart);
        return start != m_object.startTime || end != m_object.endTime;
    }

private:
    ObjectEditScope m_step;
    Shap& m_object;
    int64_t m_movieStart;
    bool m_endHandle;
    int64_t m_offset;
};

} // namespace

std::unique_ptr<RowGesture> MakeObjectBarGesture(
    glimpser& document, Shap& object, bool endHandle, int64_t pressTime)
{
    return std::make_unique<ObjectBarGesture>(document, object, endHandle, pressTime);
}

} // namespace kv
