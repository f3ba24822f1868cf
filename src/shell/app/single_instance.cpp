#include "shell/app/single_instance.h"

#include "core/util/msglog.h"
#include "platform/profile_register.h"
#include "shell/app/hand_over_request.h"
#include "shell/open_file_request.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace kv {

namespace {

using IdBytes = std::array<uint8_t, 8>;

// The bytes of a local socket's path, without its ending zero.
constexpr qsizetype kMaxSocketPath = 107;
// The add-in options sheet's socket is the instance socket's name with this.
constexpr char kOptionsSuffix[] = "-options";

void putLe32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(v >> (8 * i));
}

uint32_t getLe32(const uint8_t* in)
{
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

IdBytes toBytes(const InstanceId& id)
{
    IdBytes bytes;
    putLe32(bytes.data(), id.process);
    putLe32(bytes.data() + 4, id.window);
    return bytes;
}

bool isRequest(InstanceServer::Role role, uint32_t message)
{
    if (role == InstanceServer::Role::AddinOptions)
        return message == instance::kAddinRaise;
    return message == instance::kOpenFile || message == instance::kEndSlideShow
        || message == instance::kBeginSlideShow;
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

QString InstanceSocketName()
{
    const QByteArray where = QString::fromStdString(profile().fileName().string()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(16);
    const QString file = QStringLiteral("/kelvo-%1-%2").arg(getuid()).arg(QString::fromLatin1(hash));
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A socket's path holds at most 107 bytes, the options sheet's longer
    // name too; under a deeper runtime folder the temporary folder serves.
    const qsizetype longest = (folder + file).toLocal8Bit().size() + qsizetype(sizeof kOptionsSuffix) - 1;
    if (folder.isEmpty() || !QDir(folder).exists() || longest > kMaxSocketPath)
        folder = QDir::tempPath();
    return folder + file;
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
    InstanceId id { getLe32(data.data()), getLe32(data.data() + 4) };
    if (id.process == 0 || id.window == 0)
        return std::nullopt;
    return id;
}

struct RunningInstance::Impl {
    QLocalSocket socket;
};

RunningInstance::RunningInstance(std::unique_ptr<Impl> impl)
    : m_impl(std::move(impl))
{
}

RunningInstance::~RunningInstance() = default;

std::unique_ptr<RunningInstance> RunningInstance::Find(int timeoutMs)
{
    const std::optional<InstanceId> registered = ReadRegisteredInstance();
    if (!registered)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->socket.connectToServer(InstanceSocketName());
    if (!impl->socket.waitForConnected(timeoutMs))
        return nullptr;
    IdBytes greeting;
    if (!readExactly(impl->socket, greeting.data(), qint64(greeting.size()), timeoutMs)
        || greeting != toBytes(*registered))
        return nullptr;
    return std::unique_ptr<RunningInstance>(new RunningInstance(std::move(impl)));
}

std::unique_ptr<RunningInstance> RunningInstance::FindAddinOptions(int timeoutMs)
{
    auto impl = std::make_unique<Impl>();
    impl->socket.connectToServer(AddinOptionsSocketName());
    if (!impl->socket.waitForConnected(timeoutMs))
        return nullptr;
    // No profile value names the sheet; any listener that greets will do.
    IdBytes greeting;
    if (!readExactly(impl->socket, greeting.data(), qint64(greeting.size()), timeoutMs))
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

InstanceServer::InstanceServer(WindowId target, Role role)
    : m_id { uint32_t(getpid()), target }
    , m_role(role)
{
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::Register()
{
    const QString name = m_role == Role::MainFrame ? InstanceSocketName() : AddinOptionsSocketName();
    // Never take the socket from an instance that answers on it (listening
    // would replace its socket file).
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(500)) {
        msglog_add("Another instance answers on %s", qPrintable(name));
        return false;
    }
    // A socket file left by an instance that ended without closing it.
    QLocalServer::removeServer(name);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        msglog_add("The instance socket %s could not be opened: %s", qPrintable(name),
            qPrintable(server->errorString()));
        return false;
    }
    m_server = std::move(server);
    QObject::connect(
        m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { onConnection(); });
    if (m_role != Role::MainFrame)
        return true;
    const IdBytes bytes = toBytes(m_id);
    return WriteSetting(setting::one, bytes);
}

void InstanceServer::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const IdBytes greeting = toBytes(m_id);
        socket->write(reinterpret_cast<const char*>(greeting.data()), qint64(greeting.size()));
        // A starter that says nothing is not waited for.
        QTimer::singleShot(5000, socket, [socket] { socket->disconnectFromServer(); });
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
}

} // namespace kv
