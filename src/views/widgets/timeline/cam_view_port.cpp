#include "views/widgets/timeline/cam_view_port.h"

#include "views/widgets/cam_view.h"

namespace kv {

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

} // namespace kv
