/*
 * A frameless window over the whole desktop shows a still picture of the screen and lets the user
 * draw an area on it. SnapshotAndShow starts a round with m_state 0; a press outside the existing
 * area's controls sets 1 and draws a rubber band from m_anchor to m_corner, and the release sets
 * 2, where AreaControl holds the area and its handles can be dragged. Accept ends the round and
 * hands the corners to the callback. The window is hidden and not destroyed, so it can be shown
 * again.
 */
#include "dialogs/widgets/capture/capture_rect_wnd.h"

#include "core/util/fill_text.h"
#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/wayland/sway_ipc.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace kv {

namespace {

QRect toQRect(const Rect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

// Every screen of the desktop, not the first alone.
QRect DesktopRect()
{
    std::vector<Rect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        screens.push_back(Rect::fromSize(g.x(), g.y(), g.width(), g.height()));
    }
    return toQRect(OverlayRectOf(screens));
}

Qt::CursorShape shapeOf(AreaControl::Pointer pointer)
{
    switch (pointer) {
    case AreaControl::Pointer::SizeNwSe:
        return Qt::SizeFDiagCursor;
    case AreaControl::Pointer::SizeNeSw:
        return Qt::SizeBDiagCursor;
    case AreaControl::Pointer::SizeNs:
        return Qt::SizeVerCursor;
    case AreaControl::Pointer::SizeWe:
        return Qt::SizeHorCursor;
    case AreaControl::Pointer::Move:
        return Qt::SizeAllCursor;
    case AreaControl::Pointer::Hand:
        return Qt::PointingHandCursor;
    case AreaControl::Pointer::Cross:
        break;
    }
    // Reached for Cross and for any value outside the enum.
    return Qt::CrossCursor;
}

} // namespace

CCaptureRectWnd::CCaptureRectWnd(std::function<void(int, int, int, int)> areaChosen, QWidget* owner)
    : QWidget(owner,
        Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint)
    , m_areaChosen(std::move(areaChosen))
{
    setObjectName(QStringLiteral("CCaptureRectWnd"));
    setWindowTitle(QStringLiteral("Select an area"));
    // Qt does not clear the background with this set, so paintEvent has to fill the whole widget,
    // which it does with black or with the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves come only while a button is held, and the cursor would not change
    // when it passes over a handle.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    m_labelFormat = TranslatedQ("(%d,%d) - (%d,%d) (width = %d,height = %d)");
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("QLabel { background: white; color: black; }"));
    m_label->setGeometry(10, 14, 350, 16);
    m_label->hide();
    m_ok = new QPushButton(TranslatedQ("&OK"), this);
    m_ok->setObjectName(QStringLiteral("areaOk"));
    m_ok->setDefault(true);
    m_ok->setGeometry(380, 10, 48, 28);
    m_ok->hide();
    connect(m_ok, &QPushButton::clicked, this, &CCaptureRectWnd::Accept);
    const QRect desktop = DesktopRect();
    // QRect::right() is left + width - 1, so 1 is added to get the far edge: a 1920 by 1080
    // desktop at (0,0) gives 0, 0, 1920, 1080. Until something is drawn, the area is the whole
    // desktop.
    m_area.SetArea(desktop.left(), desktop.top(), desktop.right() + 1, desktop.bottom() + 1);
    // The user draws in the overlay: it keeps the keyboard.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        m_keeper = SwayWindowKeeper::fromEnvironment(SwayWindowKeeper::Focus::Leave);
}

CCaptureRectWnd::~CCaptureRectWnd() = default;

void CCaptureRectWnd::PlaceOnSway()
{
    // There is a keeper only on Wayland, and only when the environment yields one; elsewhere
    // setGeometry alone places the window.
    if (!m_keeper)
        return;
    const QPoint at = geometry().topLeft();
    // The window is named by its title, so the title set in the constructor matters here. The
    // callback only logs and captures nothing, so it does not need the overlay to be alive.
    m_keeper->Place(windowTitle().toStdString(), at.x(), at.y(), [](const SwayWindowKeeper::Result& result) {
        msglog_add("area tool: sway %s: %s\n",
            result.outcome == SwayWindowKeeper::Outcome::Done ? "placed it" : "did not place it",
            result.what.c_str());
    });
}

void CCaptureRectWnd::SnapshotAndShow(QImage picture)
{
    // The desktop starts at (0, 0) on X11, so the overlay's own pixels are
    // screen pixels. The root window holds every screen: one grab of it. A
    // picture given (a Wayland desktop's, through its screen cast) is shown
    // instead.
    const QRect all = DesktopRect();
    m_screenshot = picture.isNull() ? QGuiApplication::primaryScreen()
                                          ->grabWindow(0, all.x(), all.y(), all.width(), all.height())
                                          .toImage()
                                    : std::move(picture);
    setGeometry(all);
    m_ok->hide();
    m_label->hide();
    // The drawing state starts over, but m_area keeps its last corners, which Accept hands back if
    // nothing new is drawn.
    m_state = 0;
    // (-12,-12) marks a corner that has not moved yet; paintEvent draws no band for it, and the
    // release takes the anchor instead.
    m_corner = { -12, -12 };
    show();
    raise();
    activateWindow();
    // Without a window manager's focus the keyboard still comes here, for Esc.
    grabKeyboard();
    update();
    PlaceOnSway();
}

void CCaptureRectWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_screenshot.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else {
        // The picture covers the desktop, whatever its pixels: a scaled
        // desktop's screen cast has more of them than the desktop has
        // logical pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_screenshot);
    }
    if (m_state == 2) {
        // Dragging a handle past the opposite side can swap the corners, so they are sorted before
        // anything is painted.
        const Rect area = m_area.normalized();
        const QRect r = toQRect(area);
        painter.fillRect(r, QColor(255, 0, 0, 80));
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen draws one pixel beyond the given width, so the rectangle is made smaller
        // by one: an area 100 wide from x = 10 gets its border on 10 and 109, inside the area.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        const QColor highlight = palette().color(QPalette::Highlight);
        for (const Rect& handle : AreaControl::HandleRects(area))
            painter.fillRect(toQRect(handle), highlight);
    }
    // The band is drawn while the user draws and again while it blinks after the release, for
    // which m_anchor and m_corner keep their values.
    if ((m_state == 1 || m_bandShown) && m_corner != QPoint(-12, -12)) {
        painter.setPen(QPen(QColor(0, 128, 255), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(std::min(m_anchor.x(), m_corner.x()), std::min(m_anchor.y(), m_corner.y()),
            std::abs(m_corner.x() - m_anchor.x()), std::abs(m_corner.y() - m_anchor.y()));
    }
}

void CCaptureRectWnd::ShowLabel(int x1, int y1, int x2, int y2)
{
    // The corners are shown as drawn and the size without a sign: (300,200) to (100,50) gives a
    // width of 200 and a height of 150.
    m_label->setText(FillText(m_labelFormat, { x1, y1, x2, y2, std::abs(x2 - x1), std::abs(y2 - y1) }));
}

void CCaptureRectWnd::PlaceOkButton()
{
    m_ok->setGeometry(toQRect(AreaControl::OkButtonRect(m_area.normalized())));
    m_ok->show();
    m_ok->raise();
    m_label->show();
}

void CCaptureRectWnd::UpdatePointer(QPoint at)
{
    setCursor(shapeOf(m_area.ChooseCursor(at.x(), at.y())));
}

void CCaptureRectWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    m_handleDrag = false;
    // The area's own controls are tried first, so a press they claim moves or sizes the area and
    // does not start a new one. The OK button is hidden until the release puts it at the new
    // place.
    if (m_area.HitTest(p.x(), p.y())) {
        m_handleDrag = true;
        m_ok->hide();
        return;
    }
    // A blink still running from the last area would go on switching m_bandShown during the new
    // drawing.
    m_blinker.Stop();
    m_bandShown = false;
    m_anchor = p;
    m_corner = { -12, -12 };
    m_state = 1;
    update();
}

void CCaptureRectWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // DragTo returns true only when it took the move for a drag; the label then follows the
    // changed corners.
    if (m_area.DragTo(p.x(), p.y())) {
        const auto [x1, y1, x2, y2] = m_area.GetArea();
        ShowLabel(x1, y1, x2, y2);
        update();
    }
    if (m_state == 1 && (event->buttons() & Qt::LeftButton)) {
        m_corner = p;
        ShowLabel(m_anchor.x(), m_anchor.y(), p.x(), p.y());
        m_label->show();
        update();
    }
    UpdatePointer(p);
}

void CCaptureRectWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (m_state == 1) {
        m_state = 2;
        // A press and release without a move draws from the anchor to itself.
        const QPoint corner = m_corner == QPoint(-12, -12) ? m_anchor : m_corner;
        // A new area is stored with sorted corners, so the direction of the drawing is lost here;
        // a later handle drag works on these sorted values.
        m_area.SetArea(std::min(m_anchor.x(), corner.x()), std::min(m_anchor.y(), corner.y()),
            std::max(m_anchor.x(), corner.x()), std::max(m_anchor.y(), corner.y()));
        const auto [x1, y1, x2, y2] = m_area.GetArea();
        ShowLabel(x1, y1, x2, y2);
        PlaceOkButton();
        m_bandShown = true;
        m_blinker.Start(kRubberBandBlink, [this](bool shown) {
            m_bandShown = shown;
            update();
        });
        update();
    }
    if (m_handleDrag) {
        PlaceOkButton();
        m_handleDrag = false;
    }
    // Called on each left release, after a drawing as well as after a handle drag, so no drag
    // stays open in m_area.
    m_area.EndDrag(p.x(), p.y());
}

void CCaptureRectWnd::keyReleaseEvent(QKeyEvent* event)
{
    // Esc goes the same way as OK, so the current area is handed back here too.
    if (event->key() == Qt::Key_Escape)
        Accept();
    QWidget::keyReleaseEvent(event);
}

void CCaptureRectWnd::Accept()
{
    m_blinker.Stop();
    m_bandShown = false;
    // The keyboard is released and the window hidden before the callback runs, so whatever the
    // callback shows is neither covered by the overlay nor cut off from the keys.
    releaseKeyboard();
    hide();
    const auto [x1, y1, x2, y2] = m_area.GetArea();
    if (m_areaChosen)
        m_areaChosen(x1, y1, x2, y2);
}

} // namespace kv
