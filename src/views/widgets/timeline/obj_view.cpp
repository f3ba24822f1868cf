/*
 * Shows one small window with the picture of an annotation object, and keeps a single tip for the
 * whole program. ShowObjectTip records the wanted object in g_current, sizes and places the
 * window, and arms its timer together with a TipHotArea that watches the application's events.
 * When the timer ends the window appears and paintEvent draws the object into an off-screen
 * bitmap. HideObjectTip undoes all of this, whether the tip is still waiting or already visible,
 * and can be called when there is none.
 */
#include "views/widgets/timeline/obj_view.h"

#include "core/render/art2d.h"
#include "objects/shap.h"
#include "platform/app_services.h"
#include "platform/canvas.h"
#include "platform/dib.h"
#include "views/timeline/object_tip_layout.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace kv {

namespace {

bool g_tipsOn = true;
QPointer<CObjView> g_tip;
// Set from the request on, so also while the window still waits for its delay. It is only compared
// with and set, never drawn from; the window holds its own pointer.
Shap* g_current = nullptr;

// Hides the tip when the pointer leaves its area or a button is pressed
// anywhere in the program.
class TipHotArea : public QObject {
public:
    explicit TipHotArea(const Rect& area)
        : m_area(area)
    {
        // A filter on the application object sees the events of every widget in the GUI thread, so
        // the pointer is followed outside the tree and the tip too.
        qApp->installEventFilter(this);
    }
    ~TipHotArea() override { Stop(); }
    void Stop()
    {
        // g_hot is a static and may be destroyed after the application object, when qApp is null.
        if (qApp)
            qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            // The area is in screen pixels, so the global position is used and not the one
            // relative to the receiving widget.
            const QPoint p = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (!m_area.contains(Point { p.x(), p.y() }))
                HideObjectTip();
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            if (event->type() == QEvent::MouseButtonPress
                || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                HideObjectTip();
            break;
        default:
            break;
        }
        // The event is only watched; returning true would keep it from the widget it is meant for.
        return false;
    }

private:
    Rect m_area;
};

std::unique_ptr<TipHotArea> g_hot;

} // namespace

CObjView::CObjView(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("objectTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt does not clear the background with this attribute, so paintEvent has to fill the whole
    // window, as its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the tip never shows before its delay.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        setGeometry(m_display.left, m_display.top, m_display.width(), m_display.height());
        show();
        raise();
    });
}

void CObjView::Arm(const Rect& display)
{
    m_display = display;
    move(display.left, display.top);
    resize(display.width(), display.height());
    // Starting a running timer begins the full delay again.
    m_timer.start(kObjectTipDelayMs);
}

void CObjView::Disarm()
{
    // Stopping the timer first means a tip that is still waiting cannot appear later.
    m_timer.stop();
    hide();
}

void CObjView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& pal = QApplication::palette();
    p.fillRect(rect(), pal.color(QPalette::ToolTipBase));
    if (!m_object)
        return;
    // The object, drawn at zoom 100 % with its top-left at (10, 10).
    const int w = width(), h = height();
    // If the bitmap cannot be made, the picture is left out and the frame and text are still
    // drawn.
    if (auto dib = Dib::create(w, h, 24)) {
        const QColor bk = pal.color(QPalette::ToolTipBase);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dib->setPixel(x, y, uint32_t(bk.rgb() & 0xFFFFFF));
        CArt2D art;
        art.Attach(nullptr, dib->bits(), w, h, dib->stride());
        // The current CArt2D is shared state: the one found here is put back after the drawing,
        // because art lives only in this block and is bound to this bitmap's pixels.
        CArt2D* previous = CArt2D::Current();
        CArt2D::SetCurrent(&art);
        Canvas canvas(*dib);
        const Point origin = ObjectTipOrigin(*m_object);
        m_object->Draw(canvas, origin.x, origin.y, 100, DRAW_FULL, m_object->startTime);
        CArt2D::SetCurrent(previous);
        art.Detach();
        QImage picture(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            // The alpha byte is set so that each pixel is opaque: 0x123456 becomes 0xFF123456.
            for (int x = 0; x < w; ++x)
                line[x] = 0xFF000000u | dib->pixel(x, y);
        }
        p.drawImage(0, 0, picture);
    }
    p.setPen(pal.color(QPalette::ToolTipText));
    // A one-pixel pen covers one pixel more than the rectangle's size, so the width and height are
    // cut by 1 to keep the right and bottom edges inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(16);
    bold.setBold(true);
    QFont plain = bold;
    plain.setBold(false);
    const QString first = TranslatedQ("Double Click:");
    p.setPen(Qt::black);
    p.setFont(bold);
    const int w1 = p.fontMetrics().horizontalAdvance(first);
    // drawText takes the baseline, so the ascent is added to put the top of the text at h - 26.
    // With a first part 90 pixels wide, it spans 16 to 106 and the second part starts at 110.
    p.drawText(16, h - 26 + p.fontMetrics().ascent(), first);
    p.setFont(plain);
    p.drawText(w1 + 20, h - 26 + p.fontMetrics().ascent(),
        TranslatedQ("Jump to the frame that show the start of the object"));
}

void CObjView::mousePressEvent(QMouseEvent* event)
{
    HideObjectTip();
    QWidget::mousePressEvent(event);
}

void ShowObjectTip(int x, int y, Shap* object, const Rect& hot)
{
    if (!g_tipsOn || !object || object == g_current)
        return;
    if (g_current)
        HideObjectTip();
    // Set after the hiding above, which clears it.
    g_current = object;
    // The window is made once and reused. It is a child of the active window, and the QPointer
    // turns null if that window deletes it, so the next request makes a new one.
    if (!g_tip)
        g_tip = new CObjView(QApplication::activeWindow());
    const Rect bounds = object->GetBounds(0, 0, 100);
    const Size size { bounds.width(), bounds.height() + kObjectTipTextBand };
    QScreen* screen = QApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1 << 15, 1 << 15);
    g_tip->SetObject(object);
    g_tip->Arm(PlaceObjectTip({ x, y }, size, { screenSize.width(), screenSize.height() }));
    g_hot = std::make_unique<TipHotArea>(hot);
}

void HideObjectTip()
{
    if (g_tip) {
        g_tip->Disarm();
        g_tip->SetObject(nullptr);
    }
    g_current = nullptr;
    // The area may be the caller of this function: let it go after the event.
    if (g_hot) {
        // The deletion waits for the event loop, so the filter is taken off now and gets no more
        // events until then.
        g_hot->Stop();
        g_hot.release()->deleteLater();
    }
}

bool IsObjectTipsOn()
{
    return g_tipsOn;
}

void SetObjectTipsOn(bool on)
{
    if (!on)
        HideObjectTip();
    g_tipsOn = on;
}

void DestroyObjectTip()
{
    // Hiding first also removes the event filter and clears g_current. After the delete the
    // QPointer is null, so ObjectTipWindow returns null.
    HideObjectTip();
    delete g_tip.data();
}

CObjView* ObjectTipWindow()
{
    return g_tip.data();
}

} // namespace kv
