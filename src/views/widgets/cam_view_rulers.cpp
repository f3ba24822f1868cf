// The editing view's side of the project window's rulers.
#include "views/widgets/cam_view.h"
#include "views/widgets/rulers.h"

namespace kv {

void CCamView::SetRulers(CRuber* horizontal, CRuber* vertical)
{
    m_horzRuler = horizontal;
    m_vertRuler = vertical;
    UpdateRulerMarkers(m_lastMouse);
}

void CCamView::UpdateRulerMarkers(Point pointer)
{
    // The horizontal ruler starts 16 pixels left of the view (above the
    // vertical one), the vertical one level with the view's top; with the
    // view's 16-pixel margin the value 0 falls on the movie's corner.
    const Point scroll = GetScrollPosition();
    if (m_horzRuler) {
        m_horzRuler->SetZoom(GetZoom());
        m_horzRuler->SetMarker(scroll.x - 32, pointer.x + 16);
    }
    if (m_vertRuler) {
        m_vertRuler->SetZoom(GetZoom());
        m_vertRuler->SetMarker(scroll.y - 16, pointer.y);
    }
}

} // namespace kv
