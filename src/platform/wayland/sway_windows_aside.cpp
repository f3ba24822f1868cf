/*
 * Moves this process's windows to another sway workspace and back by sending lists of commands to
 * sway's socket. SwayAsideCommandsOf writes both lists from one walk of the window tree, so the
 * way back is known before anything moves. TakeAside and PutBack merely queue jobs, which one
 * worker thread runs in order. The state between them is m_putBack, touched by those jobs alone
 * and so kept without the lock; while it holds text, windows may be aside.
 */
#include "platform/wayland/sway_windows_aside.h"

#include "platform/wayland/sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kv {

namespace {

// A workspace's name as a quoted argument of a sway command.
std::string quoted(const QString& name)
{
    // Backslashes go before quotes and backslashes, so that a name cannot end the argument early:
    // a"b is sent as "a\"b".
    std::string text = "\"";
    for (const char c : name.toStdString()) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"";
}

void append(std::string& commands, const std::string& command)
{
    // A semicolon ends the reach of a [con_id=...] criterion, so each command joined here must
    // bring its own.
    commands += (commands.empty() ? "" : "; ") + command;
}

} // namespace

SwayAsideCommands SwayAsideCommandsOf(std::string_view treeJson, int64_t pid, std::string_view aside)
{
    const QJsonDocument tree
        = QJsonDocument::fromJson(QByteArray(treeJson.data(), qsizetype(treeJson.size())));
    SwayAsideCommands commands;
    std::string focus;
    const std::string toAside
        = " move container to workspace " + quoted(QString::fromUtf8(aside.data(), qsizetype(aside.size())));
    // A window floats where it lies in its workspace's floating list itself.
    std::function<void(const QJsonObject&, const QString&, bool)> walk = [&](const QJsonObject& node,
                                                                             const QString& workspace,
                                                                             bool floating) {
        const bool isWorkspace = node.value(QStringLiteral("type")).toString() == QLatin1String("workspace");
        // The name is handed down from the workspace to what lies in it. Above any workspace it is
        // empty, and such nodes are not matched below.
        const QString space = isWorkspace ? node.value(QStringLiteral("name")).toString() : workspace;
        // The scratchpad's windows are not on the screen.
        if (space.startsWith(QLatin1String("__")))
            return;
        if (node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("pid")).toInteger() == pid
            && !space.isEmpty()) {
            const std::string con
                = "[con_id=" + std::to_string(node.value(QStringLiteral("id")).toInteger()) + "]";
            append(commands.takeAside, con + toAside);
            std::string back = con + " move container to workspace " + quoted(space);
            if (floating) {
                // The comma, unlike a semicolon, keeps the criterion, so the position applies to
                // the same window. A rect at x 200, y 150 adds ", move absolute position 200 150".
                const QJsonObject at = node.value(QStringLiteral("rect")).toObject();
                back += ", move absolute position " + std::to_string(at.value(QStringLiteral("x")).toInt())
                    + " " + std::to_string(at.value(QStringLiteral("y")).toInt());
            }
            append(commands.putBack, back);
            // Held back and appended after the walk, so that the focus is set once all the windows
            // have been moved back.
            if (node.value(QStringLiteral("focused")).toBool())
                focus = con + " focus";
        }
        for (const QJsonValue& c : node.value(QStringLiteral("nodes")).toArray())
            walk(c.toObject(), space, false);
        for (const QJsonValue& c : node.value(QStringLiteral("floating_nodes")).toArray())
            walk(c.toObject(), space, isWorkspace);
    };
    // JSON that cannot be parsed gives an empty object, and so two empty lists.
    walk(tree.object(), QString(), false);
    if (!focus.empty())
        append(commands.putBack, focus);
    return commands;
}

std::unique_ptr<SwayWindowsAside> SwayWindowsAside::fromEnvironment()
{
    const char* socket = std::getenv("SWAYSOCK");
    if (!socket || !*socket)
        return nullptr;
    return std::make_unique<SwayWindowsAside>(socket);
}

SwayWindowsAside::SwayWindowsAside(std::string socket)
    : m_socket(std::move(socket))
{
    m_thread = std::thread([this] {
        std::unique_lock guard(m_lock);
        for (;;) {
            // The wait ends with no jobs only when the object is ending, so jobs queued before
            // that are still run.
            m_wake.wait(guard, [this] { return m_ending || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            std::function<void()> job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Jobs run unlocked: Post does not wait for a slow exchange with sway, and a done
            // callback may itself queue a job without a deadlock.
            guard.unlock();
            job();
            guard.lock();
        }
    });
}

SwayWindowsAside::~SwayWindowsAside()
{
    // Queued before m_ending is set, so the worker runs it before it leaves. A done callback must
    // not destroy this object, since the worker would then join itself.
    PutBack();
    {
        std::lock_guard guard(m_lock);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SwayWindowsAside::Post(std::function<void()> job)
{
    {
        std::lock_guard guard(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void SwayWindowsAside::TakeAside(std::function<void(std::string whyNot)> done)
{
    Post([this, done = std::move(done)] {
        std::string why;
        auto finish = [&](std::string whyNot) {
            if (done)
                done(std::move(whyNot));
        };
        // Already aside: a second walk would record the aside workspace as the windows' home and
        // lose the real one, so this reports success and changes nothing.
        if (!m_putBack.empty())
            return finish({});
        const std::unique_ptr<SwayIpc> ipc = SwayIpc::connect(m_socket, &why);
        if (!ipc)
            return finish(why);
        const std::optional<std::string> tree = ipc->request(SwayIpcType::GetTree, {}, &why);
        if (!tree)
            return finish("the window tree: " + why);
        SwayAsideCommands commands = SwayAsideCommandsOf(*tree, int64_t(getpid()), kSwayAsideWorkspace);
        // No window to move counts as success, and m_putBack stays empty.
        if (commands.takeAside.empty())
            return finish({});
        // Whatever sway did of it, what it took comes back.
        m_putBack = std::move(commands.putBack);
        const std::optional<std::string> answer
            = ipc->request(SwayIpcType::RunCommand, commands.takeAside, &why);
        if (!answer)
            return finish(commands.takeAside + ": " + why);
        // sway answered but refused something. m_putBack is kept, so a later PutBack still returns
        // the windows that did move.
        if (!SwayCommandsSucceeded(*answer))
            return finish(commands.takeAside + ": " + *answer);
        finish({});
    });
}

void SwayWindowsAside::PutBack(std::function<void(std::string whyNot)> done)
{
    Post([this, done = std::move(done)] {
        // Emptied before sway is asked, so the list is sent at most once: a later PutBack, the
        // destructor's included, finds nothing to do.
        const std::string commands = std::exchange(m_putBack, {});
        std::string why;
        if (!commands.empty()) {
            const std::unique_ptr<SwayIpc> ipc = SwayIpc::connect(m_socket, &why);
            // Without a connection there is no answer, and why already holds the reason from
            // connect.
            const std::optional<std::string> answer
                = ipc ? ipc->request(SwayIpcType::RunCommand, commands, &why) : std::nullopt;
            if (answer && !SwayCommandsSucceeded(*answer))
                why = *answer;
            if (!why.empty())
                why = commands + ": " + why;
        }
        if (done)
            done(why);
    });
}

} // namespace kv
