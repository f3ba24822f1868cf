#include "dialogs/widgets/capture/own_windows_aside.h"

#include "core/util/msglog.h"
#include "platform/windows_aside.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <utility>
#include <vector>

namespace kv {

namespace {

// The window manager unmaps a frame at once; this is a guard against one
// that never answers.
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

void OwnWindowsAside::Start(std::function<void()> then)
{
    if (m_aside || QGuiApplication::platformName() != QLatin1String("xcb")) {
        then();
        return;
    }
    std::vector<ScreenWindowId> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowHandle())
            shown.push_back(ScreenWindowId(widget->winId()));
    m_aside = WindowsAside::open(shown);
    if (!m_aside) {
        then();
        return;
    }
    m_then = std::move(then);
    m_notifier = new QSocketNotifier(m_aside->fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &OwnWindowsAside::Check);
    m_limit.start();
    Check();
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
    if (std::function<void()> then = std::exchange(m_then, nullptr))
        then();
}

void OwnWindowsAside::PutBack()
{
    StopWatching();
    m_then = nullptr;
    m_aside.reset();
}

} // namespace kv
