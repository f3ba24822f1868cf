#include "views/widgets/cam_view.h"

#include <QPainter>

namespace kv {

CCamView::CCamView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
}

CCamView::~CCamView() = default;

bool CCamView::SetDocument(glimpser* document)
{
    m_document = document;
    m_modified = false;
    m_active = true;
    m_zoom = 100;
    viewport()->update();
    return document != nullptr;
}

void CCamView::ReleaseDocument()
{
    m_document = nullptr;
    viewport()->update();
}

void CCamView::Seek(uint32_t) { viewport()->update(); }

bool CCamView::SetModified(bool modified)
{
    const bool previous = m_modified;
    m_modified = modified;
    return previous;
}

void CCamView::SetActive(bool active) { m_active = active; }

void CCamView::RedrawNow() { viewport()->repaint(); }

void CCamView::SetZoom(int percent)
{
    if (percent < 1 || percent > 999)
        return;
    m_zoom = percent;
    viewport()->update();
}

void CCamView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
}

} // namespace kv
