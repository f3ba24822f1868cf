/*
 * Stacks the strip over the rows, links the two and moves both from project to project. SetProject
 * hands them the same view before the position is set, and ReleaseProject empties the rows and
 * clears both views. Two globals are tied to the widget: the host pointer and the current strip.
 */
#include "views/widgets/timeline/time_line_view.h"

#include "views/timeline/timeline_view_port.h"
#include "views/widgets/timeline/frame_title_tip.h"
#include "views/widgets/timeline/obj_view.h"
#include "views/widgets/timeline/object_tree.h"

#include <QPainter>
#include <QVBoxLayout>

namespace kv {

namespace {
CTimeLineView* g_host = nullptr;
} // namespace

CTimeLineView::CTimeLineView(QWidget* parent)
    : QWidget(parent)
    , m_strip(new CFrameTitleTip(this))
    , m_rows(new CObjectTree(this))
{
    setObjectName(QStringLiteral("timeLineView"));
    auto* layout = new QVBoxLayout(this);
    // The margin leaves free the one pixel in which paintEvent draws its frame.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_strip);
    layout->addWidget(m_rows, 1);
    m_strip->SetRows(m_rows);
    m_rows->SetStrip(m_strip);
    setMinimumHeight(24 + 60);
    // The first live instance becomes the host; a later one does not replace it.
    if (!g_host)
        g_host = this;
}

CTimeLineView::~CTimeLineView()
{
    if (g_host == this)
        g_host = nullptr;
    // Another strip may be current by now, so this widget withdraws just its own.
    if (CurrentTimelineStrip() == m_strip)
        SetCurrentTimelineStrip(nullptr);
    DestroyObjectTip();
}

void CTimeLineView::SetProject(TimelineViewPort* view, uint32_t position)
{
    m_strip->SetViewPort(view);
    m_rows->SetViewPort(view);
    m_rows->SetDocument(view ? view->Document() : nullptr);
    m_strip->SetPosition(position, true);
    SetCurrentTimelineStrip(m_strip);
}

void CTimeLineView::ReleaseProject()
{
    if (CurrentTimelineStrip() == m_strip)
        SetCurrentTimelineStrip(nullptr);
    m_rows->RemoveAllRows();
    m_strip->SetViewPort(nullptr);
    m_rows->SetViewPort(nullptr);
    m_strip->update();
}

void CTimeLineView::paintEvent(QPaintEvent*)
{
    // A one-pixel frame in the dark face around the strip and the rows.
    const QColor face = palette().color(QPalette::Button);
    QPainter p(this);
    p.setPen(QColor(face.red() * 70 / 100, face.green() * 70 / 100, face.blue() * 70 / 100));
    // The pen draws the right and bottom edges one pixel further out, hence the shrinking by one.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

CTimeLineView* TimelineHost()
{
    return g_host;
}

} // namespace kv
