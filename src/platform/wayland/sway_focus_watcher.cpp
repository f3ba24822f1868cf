/*
 * Follows sway's window events on a thread of its own and keeps the id of the window of another
 * process that gained the focus last. The thread connects, subscribes and then loops over
 * messages, passing window events through the parser into one atomic number, which readers load
 * without a lock. The mutex guards the ending flag and the borrowed connection pointer, through
 * which the destructor interrupts a long wait.
 */
#include "platform/wayland/sway_focus_watcher.h"

#include "platform/wayland/sway_ipc.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <utility>

namespace kv {

std::optional<int64_t> SwayFocusedWindowOf(std::string_view eventJson, int64_t pid)
{
    const QJsonObject event
        = QJsonDocument::fromJson(QByteArray(eventJson.data(), qsizetype(eventJson.size()))).object();
    if (event.value(QStringLiteral("change")).toString() != QLatin1String("focus"))
        return std::nullopt;
    const QJsonObject window = event.value(QStringLiteral("container")).toObject();
    // A missing pid would read as 0 and pass for another process, so both keys must be there.
    if (!window.contains(QStringLiteral("pid")) || !window.contains(QStringLiteral("id"))
        || window.value(QStringLiteral("pid")).toInteger() == pid)
        return std::nullopt;
    return window.value(QStringLiteral("id")).toInteger();
}

SwayFocusWatcher* SwayFocusWatcher::ofProcess()
{
    // Decided once: where the first call finds SWAYSOCK unset or empty, later calls give null too.
    static const std::unique_ptr<SwayFocusWatcher> watcher = []() -> std::unique_ptr<SwayFocusWatcher> {
        const char* socket = std::getenv("SWAYSOCK");
        if (!socket || !*socket)
            return nullptr;
        return std::make_unique<SwayFocusWatcher>(socket, int64_t(getpid()));
    }();
    return watcher.get();
}

SwayFocusWatcher::SwayFocusWatcher(std::string socket, int64_t pid)
{
    m_thread
        = std::thread([this, socket = std::move(socket), pid]() mutable { Watch(std::move(socket), pid); });
}

SwayFocusWatcher::~SwayFocusWatcher()
{
    {
        // The thread publishes m_ipc under this lock too, so it either sees the flag or has its
        // connection shut down. The join stays outside, since the thread takes the lock on its way
        // out.
        std::lock_guard guard(m_lock);
        m_ending = true;
        if (m_ipc)
            m_ipc->hangUp();
    }
    m_thread.join();
}

std::optional<int64_t> SwayFocusWatcher::lastOtherWindow() const
{
    const int64_t last = m_last.load();
    return last < 0 ? std::nullopt : std::optional<int64_t>(last);
}

void SwayFocusWatcher::Watch(std::string socket, int64_t pid)
{
    std::string why;
    const std::unique_ptr<SwayIpc> ipc = SwayIpc::connect(socket, &why);
    const std::optional<std::string> answer
        = ipc ? ipc->request(SwayIpcType::Subscribe, R"(["window"])", &why) : std::nullopt;
    // Without it the keeper goes by sway's tree alone.
    if (!answer
        || !QJsonDocument::fromJson(QByteArray::fromStdString(*answer))
                .object()
                .value(QStringLiteral("success"))
                .toBool())
        return;
    {
        std::lock_guard guard(m_lock);
        if (m_ending)
            return;
        m_ipc = ipc.get();
    }
    for (;;) {
        uint32_t type = 0;
        // The wait is long: the destructor hangs up to end it.
        const std::optional<std::string> message = ipc->awaitMessage(std::chrono::seconds(5), &type, &why);
        {
            std::lock_guard guard(m_lock);
            if (m_ending) {
                m_ipc = nullptr;
                return;
            }
        }
        // An empty reason means only that the wait passed without a message; a filled one ends the
        // watch. m_ipc is cleared before ipc is destroyed, so that the destructor cannot hang up a
        // dead object.
        if (!message && !why.empty()) {
            std::lock_guard guard(m_lock);
            m_ipc = nullptr;
            return;
        }
        if (message && type == kSwayWindowEvent)
            if (const std::optional<int64_t> window = SwayFocusedWindowOf(*message, pid))
                m_last.store(*window);
    }
}

} // namespace kv
