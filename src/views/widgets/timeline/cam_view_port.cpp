/*
 * Forwards the timeline's requests to the editing view it refers to, with the focus and selection
 * calls going on to the view's editor. It keeps no state besides that reference, so the view has
 * to outlive it.
 */
#include "views/widgets/timeline/cam_view_port.h"

#include "views/widgets/cam_view.h"

namespace kv {

// Asks the view on each call; no document pointer is cached here.
glimpser* CamViewPort::Document() const
{
    return m_view.GetDocument();
}

void CamViewPort::Seek(uint32_t t)
{
    m_view.Seek(t);
}

void CamViewPort::SetModified(bool modified)
{
    m_view.SetModified(modified);
}

void CamViewPort::ClearMultiSelection()
{
    m_view.ClearMultiSelection();
}

void CamViewPort::SetFocusObject(Shap* object)
{
    m_view.editor().SetFocusObject(object, false);
}

void CamViewPort::AddToSelection(Shap* object)
{
    m_view.editor().AddToSelection(object);
}

} // namespace kv

namespace kv {

void CamViewPort::TimelineEdited(bool framesMoved)
{
    m_view.TimelineEdited(framesMoved);
}

void CamViewPort::SetTrackLocked(bool locked)
{
    m_view.SetTrackLocked(locked);
}

void CamViewPort::SetCursorTrackVisible(bool visible)
{
    m_view.SetCursorTrackVisible(visible);
}

} // namespace kv
