#include "shell/app/single_instance.h"

#include "core/util/msglog.h"
#include "platform/bitmap_headers.h"
#include "platform/profile_register.h"
#include "shell/app/hand_over_request.h"
#include "shell/open_file_request.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace kv {

namespace {

using IdBytes = std::array<uint8_t, 8>;

// The bytes of a local socket's path, without its ending zero.
constexpr qsizetype kMaxSocketPath = 107;
// The add-in options sheet's socket is the instance socket's name with this.
constexpr char kOptionsSuffix[] = "-options";
// A failed accept is tried again after this long.
constexpr int kAcceptRetryMs = 100;
// A starter that says nothing is dropped after this long.
constexpr int kQuietStarterMs = 5000;

// The user put in by a test, or -1: this process's.
std::atomic<int64_t> g_instanceUser = -1;

IdBytes toBytes(const InstanceId& id)
{
    IdBytes bytes;
    writeLe32(bytes.data(), id.process);
    writeLe32(bytes.data() + 4, id.window);
    return bytes;
}

bool isRequest(InstanceServer::Role role, uint32_t message)
{
    if (role == InstanceServer::Role::AddinOptions)
        return message == instance::kAddinRaise;
    return message == instance::kOpenFile || message == instance::kEndSlideShow
        || message == instance::kBeginSlideShow;
}

// The user at the other end of a connected local socket.
std::optional<uid_t> PeerUser(int fd)
{
    ucred cred {};
    socklen_t size = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
        return std::nullopt;
    return cred.uid;
}

enum class SocketFile {
    Missing,
    Trusted, // a socket of the user's that only the user may use
    Foreign, // anything else: someone else's, open to others, or no socket
};

SocketFile CheckSocketFile(const QString& name)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        return errno == ENOENT ? SocketFile::Missing : SocketFile::Foreign;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != InstanceUser() || (st.st_mode & 077) != 0)
        return SocketFile::Foreign;
    return SocketFile::Trusted;
}

// A folder of the user's own in the temporary folder, made when missing;
// empty when the name is taken by anything else.
QString PrivateTemporaryFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/kelvo-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat st { };
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return {};
    return folder;
}

// Listens on a new socket file at name that only the user may use: bound in
// a fresh private folder beside it and moved into place, so that it is never
// open to others, not even for a moment. The socket, or -1.
int ListenAt(const QString& name)
{
    const QByteArray path = QFile::encodeName(name);
    const QByteArray folder = QFile::encodeName(QFileInfo(name).path());
    QByteArray temporary = folder + "/.kvXXXXXX";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray bound = temporary + "/s";
    if (size_t(std::max(path.size(), bound.size())) >= sizeof address.sun_path
        || !::mkdtemp(temporary.data()))
        return -1;
    std::memcpy(address.sun_path, temporary.constData(), size_t(temporary.size()));
    std::memcpy(address.sun_path + temporary.size(), "/s", 3);
    const char* at = address.sun_path;
    // Listening before it is in place: a starter never finds the file
    // without a listener behind it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool listening = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::listen(fd, SOMAXCONN) == 0 && ::chmod(at, 0600) == 0 && ::rename(at, path.constData()) == 0;
    const int error = errno;
    ::unlink(at);
    ::rmdir(temporary.constData());
    if (!listening && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    errno = error;
    return fd;
}

// Reads exactly n bytes, waiting at most timeoutMs in all.
bool readExactly(QLocalSocket& socket, uint8_t* out, qint64 n, int timeoutMs)
{
    qint64 got = 0;
    while (got < n) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
            return false;
        const qint64 r = socket.read(reinterpret_cast<char*>(out) + got, n - got);
        if (r < 0)
            return false;
        got += r;
    }
    return true;
}

} // namespace

uid_t InstanceUser()
{
    const int64_t user = g_instanceUser.load();
    return user >= 0 ? uid_t(user) : getuid();
}

void SetInstanceUser(std::optional<uid_t> user)
{
    g_instanceUser = user ? int64_t(*user) : -1;
}

QString InstanceSocketName()
{
    const QByteArray where = QString::fromStdString(profile().fileName().string()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(16);
    const QString file = QStringLiteral("/kelvo-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
    // A socket's path holds at most 107 bytes, the options sheet's longer
    // name too.
    auto fits = [&file](const QString& folder) {
        return (folder + file).toLocal8Bit().size() + qsizetype(sizeof kOptionsSuffix) - 1 <= kMaxSocketPath;
    };
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists() && fits(runtime))
        return runtime + file;
    // Without a runtime folder, a folder of the user's own keeps others from
    // taking the name first. Should even that name be taken, the checks of
    // the socket's owner and of the peer still keep others out.
    if (const QString own = PrivateTemporaryFolder(); !own.isEmpty() && fits(own))
        return own + file;
    return QDir::tempPath() + file;
}

QString AddinOptionsSocketName()
{
    return InstanceSocketName() + QLatin1String(kOptionsSuffix);
}

std::optional<InstanceId> ReadRegisteredInstance()
{
    profile().sync();
    std::vector<uint8_t> data;
    if (!ReadSetting(setting::one, data) || data.size() != 8)
        return std::nullopt;
    InstanceId id { readLe32(data.data()), readLe32(data.data() + 4) };
    if (id.process == 0 || id.window == 0)
        return std::nullopt;
    return id;
}

struct RunningInstance::Impl {
    // Connects to the user's listener at name and reads its greeting; false
    // when nobody listens there, when the socket or the listener is not the
    // user's, or no greeting came in time. held: whether anything holds the
    // socket.
    bool Connect(const QString& name, int timeoutMs, bool& held);

    QLocalSocket socket;
    IdBytes greeting {};
};

bool RunningInstance::Impl::Connect(const QString& name, int timeoutMs, bool& held)
{
    held = false;
    switch (CheckSocketFile(name)) {
    case SocketFile::Missing:
        return false;
    case SocketFile::Foreign:
        held = true;
        msglog_add("The instance socket %s is not the user's own: nothing is handed to it", qPrintable(name));
        return false;
    case SocketFile::Trusted:
        break;
    }
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs)) {
        // A socket file that nobody listens on is left over; a listener that
        // takes no connection in time is there all the same.
        const QLocalSocket::LocalSocketError error = socket.error();
        held = error != QLocalSocket::ConnectionRefusedError && error != QLocalSocket::ServerNotFoundError;
        return false;
    }
    held = true;
    if (PeerUser(int(socket.socketDescriptor())) != InstanceUser()) {
        msglog_add("The listener on %s is another user's: nothing is handed to it", qPrintable(name));
        return false;
    }
    return readExactly(socket, greeting.data(), qint64(greeting.size()), timeoutMs);
}

RunningInstance::RunningInstance(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

RunningInstance::~RunningInstance() = default;

std::unique_ptr<RunningInstance> RunningInstance::Find(int timeoutMs, bool* held)
{
    auto impl = std::make_unique<Impl>();
    bool holds = false;
    const bool greeted = impl->Connect(InstanceSocketName(), timeoutMs, holds);
    if (held)
        *held = holds;
    // Read after the greeting: an instance writes `one` once it listens.
    const std::optional<InstanceId> registered = greeted ? ReadRegisteredInstance() : std::nullopt;
    if (!registered || impl->greeting != toBytes(*registered))
        return nullptr;
    return std::unique_ptr<RunningInstance>(new RunningInstance(std::move(impl)));
}

std::unique_ptr<RunningInstance> RunningInstance::FindAddinOptions(int timeoutMs)
{
    // No profile value names the sheet; any listener of the user's that
    // greets will do.
    auto impl = std::make_unique<Impl>();
    bool held = false;
    if (!impl->Connect(AddinOptionsSocketName(), timeoutMs, held))
        return nullptr;
    return std::unique_ptr<RunningInstance>(new RunningInstance(std::move(impl)));
}

bool RunningInstance::HandOver(uint32_t message, const std::string& path, int timeoutMs)
{
    const std::vector<uint8_t> request = EncodeHandOverRequest(message, path);
    const qint64 size = qint64(request.size());
    QLocalSocket& socket = m_impl->socket;
    if (socket.write(reinterpret_cast<const char*>(request.data()), size) != size
        || !socket.waitForBytesWritten(timeoutMs))
        return false;
    uint8_t answer = 0;
    return readExactly(socket, &answer, 1, timeoutMs) && answer == 1;
}

struct InstanceServer::Listener {
    ~Listener()
    {
        notifier.reset();
        if (fd >= 0)
            ::close(fd);
        // The socket file goes unless another listener has replaced it.
        struct stat st { };
        const QByteArray path = QFile::encodeName(name);
        if (::lstat(path.constData(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino)
            ::unlink(path.constData());
    }

    QString name;
    int fd = -1;
    struct stat file { }; // the socket file made
    std::unique_ptr<QSocketNotifier> notifier;
    int open = 0; // the starters being served
    bool acceptFailed = false; // logged once
    // Parent of the served starters' sockets and their connections; goes
    // first, so that none of them outlives the rest.
    QObject context;
    QTimer retry;
};

InstanceServer::InstanceServer(WindowId target, Role role)
    : m_id { uint32_t(getpid()), target }
    , m_role(role)
{
}

InstanceServer::~InstanceServer() = default;

int InstanceServer::connections() const
{
    return m_listener ? m_listener->open : 0;
}

bool InstanceServer::Register()
{
    const QString name = m_role == Role::MainFrame ? InstanceSocketName() : AddinOptionsSocketName();
    // Another user's file is never taken over.
    if (struct stat st {}; ::lstat(QFile::encodeName(name).constData(), &st) == 0 && st.st_uid != getuid()) {
        msglog_add("The instance socket %s belongs to another user", qPrintable(name));
        return false;
    }
    // Never take the socket from an instance that answers on it (listening
    // would replace its socket file).
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
        msglog_add("Another instance answers on %s", qPrintable(name));
        return false;
    }
    // A socket file left by an instance that ended without closing it.
    QFile::remove(name);
    auto listener = std::make_unique<Listener>();
    listener->name = name;
    listener->fd = ListenAt(name);
    if (listener->fd < 0 || ::lstat(QFile::encodeName(name).constData(), &listener->file) != 0) {
        msglog_add("The instance socket %s could not be opened: %s", qPrintable(name), std::strerror(errno));
        return false;
    }
    listener->notifier = std::make_unique<QSocketNotifier>(listener->fd, QSocketNotifier::Read);
    QObject::connect(listener->notifier.get(), &QSocketNotifier::activated, &listener->context,
        [this] { acceptWaiting(); });
    listener->retry.setSingleShot(true);
    QObject::connect(&listener->retry, &QTimer::timeout, &listener->context, [this] {
        m_listener->notifier->setEnabled(true);
        acceptWaiting();
    });
    m_listener = std::move(listener);
    if (m_role != Role::MainFrame)
        return true;
    const IdBytes bytes = toBytes(m_id);
    return WriteSetting(setting::one, bytes);
}

void InstanceServer::acceptWaiting()
{
    Listener& l = *m_listener;
    while (l.open < kMaxConnections) {
        const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // No descriptor or memory free for the moment: the starter
            // waits in the queue, and the listening goes on.
            if (!l.acceptFailed)
                msglog_add("A starting instance waits: %s", std::strerror(errno));
            l.acceptFailed = true;
            l.notifier->setEnabled(false);
            l.retry.start(kAcceptRetryMs);
            return;
        }
        if (PeerUser(fd) != InstanceUser()) {
            msglog_add("A process of another user connected to the instance socket");
            ::close(fd);
            continue;
        }
        serve(fd);
    }
    // As many as are served at once: the rest wait in the queue until one
    // of these ends.
    l.notifier->setEnabled(false);
}

void InstanceServer::serve(int fd)
{
    Listener& l = *m_listener;
    auto* socket = new QLocalSocket(&l.context);
    if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(fd);
        delete socket;
        return;
    }
    ++l.open;
    QObject::connect(socket, &QObject::destroyed, &l.context, [this] {
        --m_listener->open;
        if (!m_listener->retry.isActive())
            m_listener->notifier->setEnabled(true);
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const IdBytes greeting = toBytes(m_id);
    socket->write(reinterpret_cast<const char*>(greeting.data()), qint64(greeting.size()));
    QTimer::singleShot(kQuietStarterMs, socket, [socket] { socket->disconnectFromServer(); });
    const WindowId frame = m_id.window;
    const Role role = m_role;
    auto received = std::make_shared<std::vector<uint8_t>>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, frame, role, received] {
        const QByteArray more = socket->readAll();
        received->insert(received->end(), more.begin(), more.end());
        const HandOverRequestBytes request = ParseHandOverRequest(received->data(), received->size());
        if (request.status == HandOverRequestBytes::Incomplete)
            return;
        bool posted = false;
        if (request.status == HandOverRequestBytes::Invalid) {
            msglog_add("A starting instance sent a request that does not read");
        } else if (!isRequest(role, request.message)) {
            msglog_add("A starting instance sent an unknown request %u", request.message);
        } else if (request.message == instance::kOpenFile) {
            posted = PostOpenFile(frame, request.path);
        } else {
            posted = PostMessage(frame, request.message, 0, 0);
        }
        // One request a connection: what follows it is not read.
        QObject::disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
        const char answer = posted ? 1 : 0;
        socket->write(&answer, 1);
        socket->disconnectFromServer();
    });
}

} // namespace kv
