/*
 * Takes the program's own windows off the screen, runs a callback once they are gone and brings
 * them back on PutBack() or destruction. Start() chooses the way by platform: sway's on Wayland,
 * WindowsAside on X11, and on others the callback runs at once with nothing moved. Success,
 * failure and the time limit all end in Finish(), which empties m_then so that one Start() runs
 * its callback at most once. The windows stay aside after that until PutBack().
 */
#include "dialogs/widgets/capture/own_windows_aside.h"

#include "core/util/msglog.h"
#include "platform/wayland/sway_windows_aside.h"
#include "platform/windows_aside.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <utility>
#include <vector>

namespace kv {

namespace {

// The window manager unmaps a frame at once, and the programs under it draw
// what it covered soon after; this is a guard against one that never does.
constexpr int kLimitMs = 3000;

} // namespace

OwnWindowsAside::OwnWindowsAside(QObject* parent)
    : QObject(parent)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(kLimitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        msglog_add("the program's windows did not leave the screen within %d ms\n", kLimitMs);
        Finish();
    });
}

OwnWindowsAside::~OwnWindowsAside()
{
    PutBack();
}

// The callback may run before this returns: when the windows are aside already, when they cannot
// be moved, or when the first Check() finds them gone.
void OwnWindowsAside::Start(std::function<void()> then)
{
    if (aside()) {
        then();
        return;
    }
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        m_then = std::move(then);
        if (!StartOnSway())
            Finish();
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        then();
        return;
    }
    std::vector<ScreenWindowId> shown;
    // Widgets without a window handle are passed over, because winId() would create a native
    // window for them.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowHandle())
            shown.push_back(ScreenWindowId(widget->winId()));
    m_aside = WindowsAside::open(shown);
    if (!m_aside) {
        then();
        return;
    }
    // Stored before Check(), which does nothing without it. The direct call at the end catches
    // windows that went before the notifier was listening.
    m_then = std::move(then);
    m_notifier = new QSocketNotifier(m_aside->fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &OwnWindowsAside::Check);
    m_limit.start();
    Check();
}

bool OwnWindowsAside::StartOnSway()
{
    if (!m_sway)
        m_sway = SwayWindowsAside::fromEnvironment();
    if (!m_sway)
        return false;
    // Set before the answer arrives, so that PutBack() also undoes a request still under way.
    // m_sway itself is kept for the next Start().
    m_swayAside = true;
    m_limit.start();
    // (The answer comes on the aside's thread, which ends before this
    // object does.)
    m_sway->TakeAside([this](std::string whyNot) {
        // Queued, so that the rest runs on this object's thread. A failure is logged and still
        // finishes, so the caller is not left waiting.
        QMetaObject::invokeMethod(
            this,
            [this, whyNot = std::move(whyNot)] {
                if (!whyNot.empty())
                    msglog_add("the program's windows did not leave the screen: %s\n", whyNot.c_str());
                Finish();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void OwnWindowsAside::Check()
{
    if (m_aside && m_then && m_aside->Gone())
        Finish();
}

void OwnWindowsAside::StopWatching()
{
    m_limit.stop();
    // Possibly in the notifier's own signal: it goes once that returns.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
}

void OwnWindowsAside::Finish()
{
    StopWatching();
    // m_then is emptied before the call, so the callback may itself call PutBack() or Start(), and
    // a second Finish() finds nothing to run.
    if (std::function<void()> then = std::exchange(m_then, nullptr))
        then();
}

// A callback still waiting is dropped without being run. The notifier is stopped before m_aside
// goes, because it watches that object's descriptor. Calling this with nothing aside does nothing,
// as the sway flag is cleared on first use.
void OwnWindowsAside::PutBack()
{
    StopWatching();
    m_then = nullptr;
    m_aside.reset();
    if (std::exchange(m_swayAside, false))
        m_sway->PutBack([](std::string whyNot) {
            if (!whyNot.empty())
                msglog_add("the program's windows did not come back: %s\n", whyNot.c_str());
        });
}

} // namespace kv
