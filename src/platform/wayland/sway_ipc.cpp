#include "platform/wayland/sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace kv {

namespace {

constexpr std::string_view kMagic = "i3-ipc";

using Deadline = std::chrono::steady_clock::time_point;

// Waits until fd is ready for events (POLLIN or POLLOUT), at most until the
// deadline; false when it passed.
bool waitFor(int fd, short events, Deadline deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p { fd, events, 0 };
        const int n = ::poll(&p, 1, int(left.count()) + 1);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

void appendWord(std::string& bytes, uint32_t value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

uint32_t wordAt(std::string_view bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The socket is non-blocking: each waits for it until the deadline.
bool writeAll(int fd, std::string_view bytes, Deadline deadline)
{
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool readAll(int fd, std::string& into, size_t count, Deadline deadline)
{
    into.resize(count);
    size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, into.data() + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLIN, deadline))
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

} // namespace

std::string SwayIpcMessage(SwayIpcType type, std::string_view payload)
{
    std::string bytes(kMagic);
    appendWord(bytes, uint32_t(payload.size()));
    appendWord(bytes, uint32_t(type));
    bytes.append(payload);
    return bytes;
}

std::optional<SwayIpcHeader> ParseSwayIpcHeader(std::string_view bytes)
{
    if (bytes.size() < kSwayIpcHeaderSize || bytes.substr(0, kMagic.size()) != kMagic)
        return std::nullopt;
    return SwayIpcHeader { wordAt(bytes, kMagic.size()), wordAt(bytes, kMagic.size() + 4) };
}

std::unique_ptr<SwayIpc> SwayIpc::connect(
    const std::string& path, std::string* why, std::chrono::milliseconds limit)
{
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        *why = "no usable socket path \"" + path + "\"";
        return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *why = std::string("no socket: ") + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<SwayIpc> ipc(new SwayIpc(fd, deadline));
    // A listener whose queue is full refuses for now: tried again until
    // the deadline.
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        *why = "cannot connect to " + path + ": " + std::strerror(error);
        return nullptr;
    }
    return ipc;
}

SwayIpc::~SwayIpc()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::string> SwayIpc::request(SwayIpcType type, std::string_view payload, std::string* why)
{
    if (!writeAll(m_fd, SwayIpcMessage(type, payload), m_deadline)) {
        *why = std::string("sending failed: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::string header;
    if (!readAll(m_fd, header, kSwayIpcHeaderSize, m_deadline)) {
        *why = "no answer in time";
        return std::nullopt;
    }
    const std::optional<SwayIpcHeader> parsed = ParseSwayIpcHeader(header);
    if (!parsed || parsed->type != uint32_t(type)) {
        *why = "an answer of another kind";
        return std::nullopt;
    }
    if (parsed->length > kLongestAnswer) {
        *why = "an answer of " + std::to_string(parsed->length) + " bytes";
        return std::nullopt;
    }
    std::string answer;
    if (!readAll(m_fd, answer, parsed->length, m_deadline)) {
        *why = "the answer was cut short or late";
        return std::nullopt;
    }
    return answer;
}

SwayFocus SwayFocusOf(std::string_view treeJson, int64_t pid, const std::string& title)
{
    const QJsonDocument tree
        = QJsonDocument::fromJson(QByteArray(treeJson.data(), qsizetype(treeJson.size())));
    const QString name = QString::fromStdString(title);
    auto isOurs = [&](const QJsonObject& node) {
        return node.value(QStringLiteral("pid")).toInteger(-1) == pid
            && node.value(QStringLiteral("name")).toString() == name;
    };
    auto children = [](const QJsonObject& node) {
        QJsonArray all = node.value(QStringLiteral("nodes")).toArray();
        for (const QJsonValue& c : node.value(QStringLiteral("floating_nodes")).toArray())
            all.append(c);
        return all;
    };
    auto childById = [&](const QJsonObject& node, int64_t id) {
        for (const QJsonValue& c : children(node))
            if (c.toObject().value(QStringLiteral("id")).toInteger() == id)
                return c.toObject();
        return QJsonObject();
    };
    // A container's most recently focused window, down through its
    // split containers.
    std::function<std::optional<int64_t>(const QJsonObject&)> lastFocused = [&](const QJsonObject& node) {
        if (node.contains(QStringLiteral("pid")))
            return std::optional<int64_t>(node.value(QStringLiteral("id")).toInteger());
        for (const QJsonValue& id : node.value(QStringLiteral("focus")).toArray())
            if (auto found = lastFocused(childById(node, id.toInteger())))
                return found;
        return std::optional<int64_t>();
    };
    SwayFocus focus;
    std::function<bool(const QJsonObject&, const QJsonObject&)> walk = [&](const QJsonObject& node,
                                                                           const QJsonObject& workspace) {
        const QJsonObject& space
            = node.value(QStringLiteral("type")).toString() == QLatin1String("workspace") ? node : workspace;
        if (isOurs(node)) {
            const int64_t ours = node.value(QStringLiteral("id")).toInteger();
            focus.window = ours;
            focus.windowFocused = node.value(QStringLiteral("focused")).toBool();
            for (const QJsonValue& id : space.value(QStringLiteral("focus")).toArray()) {
                if (id.toInteger() == ours)
                    continue;
                if ((focus.before = lastFocused(childById(space, id.toInteger()))))
                    break;
            }
            return true;
        }
        for (const QJsonValue& c : children(node))
            if (walk(c.toObject(), space))
                return true;
        return false;
    };
    walk(tree.object(), QJsonObject());
    return focus;
}

std::unique_ptr<SwayWindowKeeper> SwayWindowKeeper::fromEnvironment()
{
    const char* socket = std::getenv("SWAYSOCK");
    if (!socket || !*socket)
        return nullptr;
    return std::make_unique<SwayWindowKeeper>(socket);
}

SwayWindowKeeper::SwayWindowKeeper(std::string socket)
    : m_socket(std::move(socket))
{
    m_thread = std::thread([this] {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] { return m_ending || m_place || m_focus; });
            if (m_ending)
                return;
            // A placement hands the focus back too.
            std::function<void()> job
                = m_place ? std::exchange(m_place, nullptr) : std::exchange(m_focus, nullptr);
            if (job == nullptr)
                continue;
            guard.unlock();
            job();
            guard.lock();
        }
    });
}

SwayWindowKeeper::~SwayWindowKeeper()
{
    {
        std::lock_guard guard(m_lock);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SwayWindowKeeper::Ask(std::function<void()>& slot, std::function<void()> job)
{
    {
        std::lock_guard guard(m_lock);
        slot = std::move(job);
    }
    m_wake.notify_all();
}

void SwayWindowKeeper::Place(const std::string& title, int x, int y, Done done)
{
    Ask(m_place, [this, title, x, y, done = std::move(done)] {
        Result result = PlaceNow(title, x, y);
        if (done)
            done(std::move(result));
    });
}

void SwayWindowKeeper::GiveFocusBack(const std::string& title, Done done)
{
    Ask(m_focus, [this, title, done = std::move(done)] {
        Result result = GiveFocusBackNow(title);
        if (done)
            done(std::move(result));
    });
}

SwayWindowKeeper::Result SwayWindowKeeper::PlaceNow(const std::string& title, int x, int y)
{
    return Run(title, "move absolute position " + std::to_string(x) + " " + std::to_string(y));
}

SwayWindowKeeper::Result SwayWindowKeeper::GiveFocusBackNow(const std::string& title)
{
    return Run(title, {});
}

SwayWindowKeeper::Result SwayWindowKeeper::Run(const std::string& title, const std::string& command)
{
    std::string why;
    const std::unique_ptr<SwayIpc> ipc = SwayIpc::connect(m_socket, &why);
    if (!ipc)
        return { Outcome::Failed, why };
    const std::optional<std::string> tree = ipc->request(SwayIpcType::GetTree, {}, &why);
    if (!tree)
        return { Outcome::Failed, "the window tree: " + why };
    const SwayFocus focus = SwayFocusOf(*tree, int64_t(getpid()), title);
    if (!focus.window)
        return { Outcome::NotShownYet, "sway does not show the window yet" };
    std::string commands;
    if (!command.empty())
        commands = "[con_id=" + std::to_string(*focus.window) + "] " + command;
    if (focus.windowFocused && focus.before)
        commands += (commands.empty() ? "" : "; ") + std::string("[con_id=") + std::to_string(*focus.before)
            + "] focus";
    if (commands.empty())
        return { Outcome::NothingToDo, "nothing to do" };
    const std::optional<std::string> answer = ipc->request(SwayIpcType::RunCommand, commands, &why);
    if (!answer)
        return { Outcome::Failed, commands + ": " + why };
    for (const QJsonValue& each : QJsonDocument::fromJson(QByteArray::fromStdString(*answer)).array())
        if (!each.toObject().value(QStringLiteral("success")).toBool())
            return { Outcome::Failed, commands + ": " + *answer };
    return { Outcome::Done, commands };
}

} // namespace kv
