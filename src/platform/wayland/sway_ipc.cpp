/*
 * Talks to sway over its IPC socket and uses that to place a window of this process and to hand
 * the focus back to another program's window. The lower half frames messages and moves them over a
 * non-blocking socket against a deadline. Above it, a keeper's thread takes jobs from two slots,
 * and a job runs one exchange: connect, read the window tree, reduce it to a SwayFocus, turn that
 * into a command string and send it. The tree reading and the command building touch no socket, so
 * their results follow from their arguments alone.
 */
#include "platform/wayland/sway_ipc.h"

#include "platform/wayland/sway_focus_watcher.h"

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
    // The time left is worked out anew after an interrupted poll, so signals cannot stretch the
    // wait.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p { fd, events, 0 };
        // The cast cuts fractions off, so one is added: with 2.7 ms left, left is 2 and poll waits
        // up to 3.
        const int n = ::poll(&p, 1, int(left.count()) + 1);
        if (n < 0 && errno == EINTR)
            continue;
        // A hang-up or socket error also counts as ready; the send or read that follows then
        // reports it.
        return n > 0;
    }
}

// Whether two of sway's rects ({x, y, width, height}) share a pixel.
bool overlaps(const QJsonObject& a, const QJsonObject& b)
{
    auto at = [](const QJsonObject& r, const char* key) { return r.value(QLatin1String(key)).toInt(); };
    // Edges that only touch do not count: with a at x 0, width 100, and b at x 100, the test 100 <
    // 0 + 100 fails. A missing key reads as 0.
    return at(a, "x") < at(b, "x") + at(b, "width") && at(b, "x") < at(a, "x") + at(a, "width")
        && at(a, "y") < at(b, "y") + at(b, "height") && at(b, "y") < at(a, "y") + at(a, "height");
}

void appendWord(std::string& bytes, uint32_t value)
{
    // The protocol's numbers are in the machine's own byte order, so the bytes go out as they lie
    // in memory.
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

uint32_t wordAt(std::string_view bytes, size_t at)
{
    // Copied rather than read through a pointer, since the words start at offset 6 and need not be
    // aligned. The caller makes sure that four bytes lie at that offset.
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The socket is non-blocking: each waits for it until the deadline.
bool writeAll(int fd, std::string_view bytes, Deadline deadline)
{
    while (!bytes.empty()) {
        // send() may take only part of the bytes, and the loop goes on with the rest. MSG_NOSIGNAL
        // turns a closed peer into an error instead of a SIGPIPE, which would by default end the
        // process.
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
    // Sized up front and filled in place, so after a failure the string has its full length but
    // not its full content. A count of 0 succeeds without reading, as an empty payload needs.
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
        // 0 is the end of the stream: the peer closed, or hangUp() shut the socket down.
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
    // The length counts the payload alone: the 10 bytes of ["window"] give 10 here and a message
    // of 6 + 4 + 4 + 10 = 24 bytes.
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
    // One deadline covers the connecting and the requests that follow on this connection, until
    // awaitMessage() sets a new one.
    const Deadline deadline = std::chrono::steady_clock::now() + limit;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, since the terminating null must fit; the copy
    // below takes size() + 1 bytes.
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
    // From here the object owns the descriptor, so the failing returns below close it.
    std::unique_ptr<SwayIpc> ipc(new SwayIpc(fd, deadline));
    // A listener whose queue is full refuses for now: tried again until
    // the deadline.
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Saved at once, because later calls may overwrite errno before the message is built.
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
    // One exchange at a time: the answer is taken to be the next message on the stream. After a
    // failure the stream may stand in the middle of a message, and the callers here drop the
    // connection.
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
    // sway answers with the type of the request, so another type means the stream is not where it
    // should be.
    if (!parsed || parsed->type != uint32_t(type)) {
        *why = "an answer of another kind";
        return std::nullopt;
    }
    // Checked before reading, because readAll() allocates the full length first and the field
    // could claim up to 4 GiB.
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

std::optional<std::string> SwayIpc::awaitMessage(
    std::chrono::milliseconds wait, uint32_t* type, std::string* why)
{
    // Callers tell a quiet connection from a broken one by this string: none with an empty reason
    // is a wait that ran out, none with a reason is a failure.
    why->clear();
    if (!waitFor(m_fd, POLLIN, std::chrono::steady_clock::now() + wait))
        return std::nullopt;
    // The connection's first deadline may be long past by now. Once the first bytes are there, the
    // whole message gets a fresh limit of its own.
    m_deadline = std::chrono::steady_clock::now() + kExchangeLimit;
    std::string header;
    if (!readAll(m_fd, header, kSwayIpcHeaderSize, m_deadline)) {
        *why = "the connection ended";
        return std::nullopt;
    }
    const std::optional<SwayIpcHeader> parsed = ParseSwayIpcHeader(header);
    if (!parsed || parsed->length > kLongestAnswer) {
        *why = "a message of another kind";
        return std::nullopt;
    }
    std::string payload;
    if (!readAll(m_fd, payload, parsed->length, m_deadline)) {
        *why = "a message cut short or late";
        return std::nullopt;
    }
    *type = parsed->type;
    return payload;
}

// Ends the reading thread's wait from another thread. The socket is shut down, not closed: poll
// wakes and reads meet the end of the stream, while the descriptor's number stays taken until the
// destructor closes it.
void SwayIpc::hangUp()
{
    ::shutdown(m_fd, SHUT_RDWR);
}

// sway answers with one result for each command it ran. An answer that is empty or not a JSON
// array counts as failure, since it confirms nothing.
bool SwayCommandsSucceeded(std::string_view answer)
{
    const QJsonArray results
        = QJsonDocument::fromJson(QByteArray(answer.data(), qsizetype(answer.size()))).array();
    for (const QJsonValue& each : results)
        if (!each.toObject().value(QStringLiteral("success")).toBool())
            return false;
    return !results.isEmpty();
}

// Finds our window by pid and title and works out which window should get the focus back, and how
// ours lies among its workspace's floating windows. The last window the watcher saw comes first;
// without it the workspace's own focus order decides. A tree without our window, or one that does
// not parse, leaves focus.window empty.
SwayFocus SwayFocusOf(
    std::string_view treeJson, int64_t pid, const std::string& title, std::optional<int64_t> lastOther)
{
    const QJsonDocument tree
        = QJsonDocument::fromJson(QByteArray(treeJson.data(), qsizetype(treeJson.size())));
    const QString name = QString::fromStdString(title);
    auto isOurs = [&](const QJsonObject& node) {
        return node.value(QStringLiteral("pid")).toInteger(-1) == pid
            && node.value(QStringLiteral("name")).toString() == name;
    };
    // Tiled and floating children sit in separate arrays, and a search has to cover both.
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
        // An empty object has neither pid nor focus list, so lastFocused() finds nothing in it and
        // tries the next id.
        return QJsonObject();
    };
    // A container's most recently focused window, down through its
    // split containers.
    std::function<std::optional<int64_t>(const QJsonObject&)> lastFocused = [&](const QJsonObject& node) {
        // Only windows carry a pid; other nodes are containers to descend into.
        if (node.contains(QStringLiteral("pid")))
            return std::optional<int64_t>(node.value(QStringLiteral("id")).toInteger());
        // sway lists the children's ids most recently focused first, so the first that leads to a
        // window wins and empty containers are passed over.
        for (const QJsonValue& id : node.value(QStringLiteral("focus")).toArray())
            if (auto found = lastFocused(childById(node, id.toInteger())))
                return found;
        return std::optional<int64_t>();
    };
    // Whether the container is window `id` or holds it.
    std::function<bool(const QJsonObject&, int64_t)> holds = [&](const QJsonObject& node, int64_t id) {
        if (node.value(QStringLiteral("id")).toInteger() == id)
            return true;
        for (const QJsonValue& c : children(node))
            if (holds(c.toObject(), id))
                return true;
        return false;
    };
    // Whether the tree still holds `lastOther`, another program's window,
    // out of the scratchpad (focused, it would come out).
    std::function<bool(const QJsonObject&)> holdsLastOther = [&](const QJsonObject& node) {
        if (node.value(QStringLiteral("type")).toString() == QLatin1String("workspace")
            && node.value(QStringLiteral("name")).toString().startsWith(QLatin1String("__")))
            return false;
        if (node.value(QStringLiteral("id")).toInteger() == *lastOther)
            return node.contains(QStringLiteral("pid"))
                && node.value(QStringLiteral("pid")).toInteger() != pid;
        for (const QJsonValue& c : children(node))
            if (holdsLastOther(c.toObject()))
                return true;
        return false;
    };
    // The window may have closed since the watcher heard of it, and a focus command for it would
    // fail. Dropping it here lets the workspace's order choose instead.
    if (lastOther && !holdsLastOther(tree.object()))
        lastOther.reset();
    SwayFocus focus;
    std::function<bool(const QJsonObject&, const QJsonObject&)> walk = [&](const QJsonObject& node,
                                                                           const QJsonObject& workspace) {
        // The nearest workspace on the way down is handed along, as its focus order and floating
        // list are needed once our window turns up.
        const QJsonObject& space
            = node.value(QStringLiteral("type")).toString() == QLatin1String("workspace") ? node : workspace;
        if (isOurs(node)) {
            const int64_t ours = node.value(QStringLiteral("id")).toInteger();
            focus.window = ours;
            focus.windowFocused = node.value(QStringLiteral("focused")).toBool();
            focus.before = lastOther;
            for (const QJsonValue& id : space.value(QStringLiteral("focus")).toArray()) {
                if (focus.before)
                    break;
                if (id.toInteger() == ours)
                    continue;
                // Example: a workspace with the focus order ours, 12, 9, where 12 is an empty
                // container, passes over both and gives window 9.
                if ((focus.before = lastFocused(childById(space, id.toInteger()))))
                    break;
            }
            const QJsonObject at = node.value(QStringLiteral("rect")).toObject();
            focus.x = at.value(QStringLiteral("x")).toInt();
            focus.y = at.value(QStringLiteral("y")).toInt();
            // The workspace's floating windows, bottom to top.
            bool above = false;
            // With the list A, ours, B, all overlapping, A lies below and does not cover ours,
            // while B comes after it and sets covered. beforeOverlaps is set on either side,
            // because focusing that window can bring it above ours.
            for (const QJsonValue& each : space.value(QStringLiteral("floating_nodes")).toArray()) {
                const QJsonObject other = each.toObject();
                if (other.value(QStringLiteral("id")).toInteger() == ours) {
                    focus.floating = above = true;
                    continue;
                }
                if (!overlaps(other.value(QStringLiteral("rect")).toObject(), at))
                    continue;
                if (above)
                    focus.covered = true;
                if (focus.before && holds(other, *focus.before))
                    focus.beforeOverlaps = true;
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

std::unique_ptr<SwayWindowKeeper> SwayWindowKeeper::fromEnvironment(Focus focus)
{
    const char* socket = std::getenv("SWAYSOCK");
    if (!socket || !*socket)
        return nullptr;
    return std::make_unique<SwayWindowKeeper>(socket, focus, SwayFocusWatcher::ofProcess());
}

SwayWindowKeeper::SwayWindowKeeper(std::string socket, Focus focus, const SwayFocusWatcher* watcher)
    : m_socket(std::move(socket))
    , m_focusRule(focus)
    , m_watcher(watcher)
{
    // Started in the constructor's body, when the members the thread uses are initialised.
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
            // Jobs run unlocked: they talk to sway for a while, Ask() must not wait for that, and
            // a placement's retry takes this lock itself. The slot was emptied first, so a request
            // made meanwhile stays there for the next round.
            guard.unlock();
            job();
            guard.lock();
        }
    });
}

SwayWindowKeeper::~SwayWindowKeeper()
{
    {
        // A job under way is waited for, though its pause between tries ends at once. Jobs still
        // in their slots are dropped, and their callbacks are not called.
        std::lock_guard guard(m_lock);
        m_ending = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// A slot holds one job: a newer request replaces one that has not started, whose callback then is
// not called. Wakes the idle thread as well as a placement pausing between tries.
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
    // The job and its callback run on the keeper's thread, so the arguments are copied into it.
    Ask(m_place, [this, title, x, y, done = std::move(done)] {
        Result result = PlaceNow(title, x, y);
        // sway shows a window a moment after it maps: asked again meanwhile,
        // until the keeper ends or is asked to place it elsewhere.
        for (int tries = 1; result.outcome == Outcome::NotShownYet && tries < kPlaceTries; ++tries) {
            {
                std::unique_lock guard(m_lock);
                // The wait ends early for a newer placement or the end; done then still gets the
                // NotShownYet result. The first try counts towards kPlaceTries.
                if (m_wake.wait_for(guard, kPlaceRetry, [this] { return m_ending || m_place; }))
                    break;
            }
            result = PlaceNow(title, x, y);
        }
        if (done)
            done(std::move(result));
    });
}

void SwayWindowKeeper::Keep(const std::string& title, Done done)
{
    Ask(m_focus, [this, title, done = std::move(done)] {
        Result result = KeepNow(title);
        if (done)
            done(std::move(result));
    });
}

SwayWindowKeeper::Result SwayWindowKeeper::PlaceNow(const std::string& title, int x, int y)
{
    return Run(title, std::pair(x, y));
}

SwayWindowKeeper::Result SwayWindowKeeper::KeepNow(const std::string& title)
{
    return Run(title, std::nullopt);
}

// Example: our window 7, focused, floating and covered at (100, 40), with window 5 before it and
// no target, gives "[con_id=5] focus; [con_id=7] floating disable, floating enable, move absolute
// position 100 40".
std::string SwayKeeperCommands(const SwayFocus& focus, std::optional<std::pair<int, int>> moveTo)
{
    if (!focus.window)
        return {};
    std::string commands;
    const bool handBack = focus.windowFocused && focus.before;
    if (handBack)
        commands = "[con_id=" + std::to_string(*focus.before) + "] focus";
    // sway has no command that raises a window without focusing it, and the
    // focus belongs to the recorded program; a window floated anew goes on
    // top of its workspace's floating windows, though. sway centres it
    // then: it goes back where it was.
    const bool raise = focus.floating && (focus.covered || (handBack && focus.beforeOverlaps));
    // A position asked for by the caller takes precedence over the window's old one.
    if (raise && !moveTo)
        moveTo = std::pair(focus.x, focus.y);
    if (!moveTo)
        return commands;
    if (!commands.empty())
        commands += "; ";
    // A semicolon ends the reach of a con_id criterion, while a comma keeps it. So our window is
    // named again here, and the commands after it are joined by commas.
    commands += "[con_id=" + std::to_string(*focus.window) + "] ";
    if (raise)
        commands += "floating disable, floating enable, ";
    // The move comes last, as floating the window anew would undo an earlier one.
    commands
        += "move absolute position " + std::to_string(moveTo->first) + " " + std::to_string(moveTo->second);
    return commands;
}

SwayWindowKeeper::Result SwayWindowKeeper::Run(
    const std::string& title, std::optional<std::pair<int, int>> moveTo)
{
    std::string why;
    const std::unique_ptr<SwayIpc> ipc = SwayIpc::connect(m_socket, &why);
    if (!ipc)
        return { Outcome::Failed, why };
    const std::optional<std::string> tree = ipc->request(SwayIpcType::GetTree, {}, &why);
    if (!tree)
        return { Outcome::Failed, "the window tree: " + why };
    SwayFocus focus = SwayFocusOf(
        *tree, int64_t(getpid()), title, m_watcher ? m_watcher->lastOtherWindow() : std::nullopt);
    // Treated as unfocused, our window causes no focus command, yet it is still moved or raised
    // where it is covered.
    if (m_focusRule == Focus::Leave)
        focus.windowFocused = false;
    // Tested before the commands are built, since they would be empty here too and the result
    // would read NothingToDo, which Place() does not try again.
    if (!focus.window)
        return { Outcome::NotShownYet, "sway does not show the window yet" };
    const std::string commands = SwayKeeperCommands(focus, moveTo);
    if (commands.empty())
        return { Outcome::NothingToDo, "nothing to do" };
    const std::optional<std::string> answer = ipc->request(SwayIpcType::RunCommand, commands, &why);
    if (!answer)
        return { Outcome::Failed, commands + ": " + why };
    // An answer that arrived in good order can still report a refused command, for instance when a
    // window closed after the tree was read.
    if (!SwayCommandsSucceeded(*answer))
        return { Outcome::Failed, commands + ": " + *answer };
    return { Outcome::Done, commands };
}

} // namespace kv
