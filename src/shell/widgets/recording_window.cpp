#include "shell/widgets/recording_window.h"

#include "core/util/msglog.h"
#include "platform/app_services.h"
#include "platform/desktop_session.h"
#include "platform/tick_clock.h"
#include "platform/wayland/sway_ipc.h"
#include "shell/recording/recording_window_place.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace kv {

namespace {

constexpr int kLookMs = 250;

// Through XWayland on a Wayland desktop (shell/app/qt_platform.h) the window
// goes past the window manager: a tiling desktop centres every X window it
// manages and gives it the focus, whatever the window asks, which puts it
// over the recorded area and takes the keys from the recorded program. A
// window of no manager stands where it asks, above the others, and the
// desktop gives a tool window of that kind no focus.
Qt::WindowFlags RecordingWindowFlags()
{
    Qt::WindowFlags flags
        = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    if (desktopSession() == DesktopSessionType::Wayland
        && QGuiApplication::platformName() == QLatin1String("xcb"))
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

Rect rectOf(const QRect& r)
{
    return Rect::fromSize(r.x(), r.y(), r.width(), r.height());
}

} // namespace

RecordingWindow::RecordingWindow(Sources sources, Actions actions)
    : QWidget(nullptr, RecordingWindowFlags())
    , m_sources(std::move(sources))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A desktop may draw a shadow around an opaque window past its manager
    // (mutter does), which would reach into the area beside it and into the
    // recording; it draws none around a window with an alpha channel. The
    // frame fills the window.
    const bool ownBackground = windowFlags().testFlag(Qt::X11BypassWindowManagerHint);
    if (ownBackground)
        setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(TranslatedQ("Kelvaro recording"));
    setObjectName(QStringLiteral("recordingWindow"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = m_frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    frame->setAutoFillBackground(ownBackground);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);

    m_state = new QLabel(frame);
    QFont bold = m_state->font();
    bold.setBold(true);
    m_state->setFont(bold);
    layout->addWidget(m_state);
    m_hotkeys = new QLabel(frame);
    m_hotkeys->setWordWrap(true);
    layout->addWidget(m_hotkeys);

    // The bottom row, a quarter of the width each: the time and the three
    // buttons. The strip is this row alone.
    auto* row = new QHBoxLayout;
    m_time = new QLabel(frame);
    m_time->setObjectName(QStringLiteral("recordingTime"));
    m_time->setFont(bold);
    m_time->setAlignment(Qt::AlignCenter);
    row->addWidget(m_time, 1);
    auto button = [&](const char* name, std::function<void()> action) {
        auto* b = new QPushButton(frame);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b, 1);
        connect(b, &QPushButton::clicked, this, [this, action = std::move(action)] {
            if (action)
                action();
            Sync();
            Keep();
        });
        return b;
    };
    m_start = button("recordStart", std::move(actions.start));
    m_pause = button("recordPause", std::move(actions.pauseOrResume));
    m_stop = button("recordStop", std::move(actions.stop));
    m_start->setText(TranslatedQ("Start"));
    m_stop->setText(TranslatedQ("Stop"));
    layout->addLayout(row);

    connect(&m_timer, &QTimer::timeout, this, &RecordingWindow::Sync);
    m_timer.start(kLookMs);
    // Natively on sway the window goes where sway puts it and takes the
    // focus, unless sway is told otherwise.
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        m_keeper = SwayWindowKeeper::fromEnvironment();
}

RecordingWindow::~RecordingWindow() = default;

void RecordingWindow::Sync()
{
    const RecordingPhase phase = m_sources.phase ? m_sources.phase() : RecordingPhase::Hidden;
    const bool changed = m_model.Observe(phase, GetTickCount());
    if (phase == RecordingPhase::Hidden) {
        if (isVisible()) {
            hide();
            msglog_add("recording window: hidden\n");
        }
        return;
    }
    if (changed || !isVisible())
        ShowPhase();
    ShowTime();
    if (!isVisible()) {
        Place();
        show();
        raise();
        KeepPlace();
    }
    // sway may give the window the keyboard again after it was handed back
    // (as the desktop's move of it, begun by a click on it, goes on), and
    // raises another program's floating window over it as the user clicks
    // that: the keyboard goes back, and the window above, at every look.
    Keep();
}

void RecordingWindow::KeepPlace()
{
    if (!m_keeper || !isVisible())
        return;
    // (Where we asked it to be: a native Wayland window does not learn
    // where it is.) sway is asked on the keeper's thread.
    m_keeper->Place(windowTitle().toStdString(), m_placedAt.x(), m_placedAt.y(),
        [](const SwayWindowKeeper::Result& result) {
            msglog_add("recording window: sway %s: %s\n",
                result.outcome == SwayWindowKeeper::Outcome::Done ? "placed it" : "did not place it",
                result.what.c_str());
        });
}

void RecordingWindow::Keep()
{
    if (!m_keeper || !isVisible())
        return;
    m_keeper->Keep(windowTitle().toStdString(), [](const SwayWindowKeeper::Result& result) {
        if (result.outcome == SwayWindowKeeper::Outcome::Failed)
            msglog_add("recording window: sway did not keep it: %s\n", result.what.c_str());
        else if (result.outcome == SwayWindowKeeper::Outcome::Done)
            msglog_add("recording window: sway: %s\n", result.what.c_str());
    });
}

void RecordingWindow::ShowPhase()
{
    m_state->setText(TranslatedQ(m_model.stateText()));
    const bool live = m_model.phase() == RecordingPhase::Recording;
    m_state->setStyleSheet(live ? QStringLiteral("color: #C00000") : QString());
    m_start->setEnabled(m_model.canStart());
    m_pause->setEnabled(m_model.canPause());
    m_pause->setText(TranslatedQ(m_model.pauseText()));
    m_stop->setEnabled(m_model.canStop());
    m_hotkeys->setText(m_sources.hotkeys ? m_sources.hotkeys() : QString());
}

void RecordingWindow::ShowTime()
{
    m_time->setText(QString::fromStdString(elapsedText(m_model.elapsedMs(GetTickCount()))));
}

void RecordingWindow::Place()
{
    std::vector<Rect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.push_back(rectOf(primary->availableGeometry()));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens.push_back(rectOf(screen->availableGeometry()));
    // The two sizes: everything, and the strip of time and buttons. The
    // hotkeys' line wraps within the width the rest needs, or 300 pixels.
    auto showAll = [this](bool all) {
        m_state->setVisible(all);
        m_hotkeys->setVisible(all);
        // The window is hidden: nothing tells the layouts on its own.
        m_frame->layout()->invalidate();
        m_frame->updateGeometry();
        layout()->invalidate();
        layout()->activate();
    };
    // The frame fills the window.
    showAll(false);
    const QSize compact = m_frame->sizeHint();
    const int fullWidth = std::max(compact.width(), 300);
    showAll(true);
    const int fullHeight = m_frame->heightForWidth(fullWidth);
    const QSize full(fullWidth, fullHeight > 0 ? fullHeight : m_frame->sizeHint().height());
    const Rect area = m_sources.area ? m_sources.area() : Rect {};
    const RecordingWindowPlace place = PlaceRecordingWindow(
        screens, area, { full.width(), full.height() }, { compact.width(), compact.height() });
    m_compact = place.compact;
    showAll(!m_compact);
    // A fixed size: a tiling desktop floats such a window instead of giving
    // it half the screen (over the recorded program).
    setFixedSize(place.rect.width(), place.rect.height());
    setGeometry(place.rect.left, place.rect.top, place.rect.width(), place.rect.height());
    m_placedAt = QPoint(place.rect.left, place.rect.top);
    msglog_add("recording window: shown at %d,%d %dx%d%s%s\n", place.rect.left, place.rect.top,
        place.rect.width(), place.rect.height(), m_compact ? ", compact" : "",
        place.insideArea ? ", inside the recorded area" : "");
}

void RecordingWindow::mousePressEvent(QMouseEvent* event)
{
    m_dragFrom = event->position().toPoint();
    // A Wayland window cannot move itself: the desktop moves it, following
    // the pointer, while the button is held.
    m_desktopMoves = event->button() == Qt::LeftButton
        && QGuiApplication::platformName() != QLatin1String("xcb") && windowHandle()
        && windowHandle()->startSystemMove();
}

void RecordingWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Natively on sway a click anywhere on the window (a drag by its clock
    // too) gives it the keyboard, which belongs to the recorded program.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Keep();
}

void RecordingWindow::mouseMoveEvent(QMouseEvent* event)
{
    if ((event->buttons() & Qt::LeftButton) && !m_desktopMoves)
        move(event->globalPosition().toPoint() - m_dragFrom);
}

} // namespace kv
