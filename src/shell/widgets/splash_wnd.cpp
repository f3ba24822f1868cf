/*
 * Puts a picture over the main frame for a short while. ShowSplashWindow() loads the picture,
 * makes the window and a CSplashHot that belongs to it, and calls Start(). The window filters its
 * parent's events to stay centred, while CSplashHot filters the whole application's to catch
 * clicks elsewhere. Timer and clicks alike end in close(), and closeEvent() undoes what Start()
 * set up.
 */
#include "shell/widgets/splash_wnd.h"

#include "platform/app_services.h"
#include "shell/frame_picture.h"
#include "shell/frame_rules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kv {

QPointer<CSplashWnd> g_pSplashWnd;

CSplashWnd::CSplashWnd(const QPixmap& picture, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_picture(picture)
{
    setObjectName(QStringLiteral("CSplashWnd"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The picture never takes the keyboard: a key pressed while it shows,
    // or just after a click took it away, goes to the frame, with no
    // hand-over between two windows for it to fall into.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
}

void CSplashWnd::Start()
{
    resize(m_picture.size());
    Centre();
    // The frame may still be placed after the splash appears: follow it.
    if (QWidget* parent = parentWidget())
        parent->installEventFilter(this);
    show();
    raise();
    m_timer.start(kTimerMs, this);
}

void CSplashWnd::Centre()
{
    QWidget* parent = parentWidget();
    const QRect over = parent ? parent->frameGeometry() : QRect();
    move(CentredTopLeft(over, m_picture.size()));
}

// Sees the parent's events before the parent does and lets them pass, as the base class returns
// false.
bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && isVisible()
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize
            || event->type() == QEvent::Show))
        Centre();
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void CSplashWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        close();
}

void CSplashWnd::timerEvent(QTimerEvent*)
{
    close();
}

// Closing does not delete the object, so the timer, the pixmap and the filter on the parent are
// let go here rather than left to the destructor.
void CSplashWnd::closeEvent(QCloseEvent* event)
{
    m_timer.stop();
    m_picture = QPixmap();
    if (QWidget* parent = parentWidget())
        parent->removeEventFilter(this);
    QWidget::closeEvent(event);
}

CSplashHot::CSplashHot(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

// Is called from this object's own eventFilter(), so the deletion is put off to the event loop.
// The filter goes at once, so no further press gets here in the meantime.
void CSplashHot::Leave()
{
    if (g_pSplashWnd)
        g_pSplashWnd->close();
    qApp->removeEventFilter(this);
    deleteLater();
}

bool CSplashHot::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton)
            Leave();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::RightButton || button == Qt::MiddleButton)
            Leave();
    }
    // False lets the event go on, so the click that closes the splash still does its normal work.
    return false;
}

void ShowSplashWindow(QWidget* parent, const std::filesystem::path& picture)
{
    const QImage image = LoadFramePicture(picture);
    // Tested before the old splash is closed: an unreadable picture leaves one that is showing
    // alone.
    if (image.isNull())
        return;
    if (g_pSplashWnd)
        g_pSplashWnd->close();
    g_pSplashWnd = new CSplashWnd(QPixmap::fromImage(image), parent);
    // As a child of the splash it goes with it at the latest. A close by the timer leaves it in
    // place until the next click.
    new CSplashHot(g_pSplashWnd);
    g_pSplashWnd->Start();
}

void ShowSplashWindow(QWidget* parent)
{
    ShowSplashWindow(parent, appServices().GetProgramFolder() / "splash.jpg");
}

} // namespace kv
