#include "platform/wayland/portal_screen_cast.h"

#include "platform/wayland/portal_response.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

#include <atomic>
#include <unistd.h>

namespace kv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

QString uniqueName(const char* prefix)
{
    static std::atomic<int> counter { 0 };
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(prefix)).arg(getpid()).arg(++counter);
}

QDBusConnection connectBus(const std::string& address, const QString& name)
{
    if (address.empty())
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    return QDBusConnection::connectToBus(QString::fromStdString(address), name);
}

// The request object path the portal will use for handle_token.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

// A property of the ScreenCast interface.
std::optional<QVariant> property(QDBusConnection& bus, const char* name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kScreenCast << QString::fromLatin1(name);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// One stream of Start's "streams" result: a(ua{sv}).
std::optional<PortalScreenCast::Stream> firstStream(const QVariant& streams)
{
    if (!streams.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = streams.value<QDBusArgument>();
    std::optional<PortalScreenCast::Stream> first;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        if (first)
            continue;
        PortalScreenCast::Stream stream;
        stream.node = node;
        auto pair = [&](const char* key) -> std::optional<std::pair<int, int>> {
            const QVariant value = properties.value(QString::fromLatin1(key));
            if (!value.canConvert<QDBusArgument>())
                return std::nullopt;
            const QDBusArgument inner = value.value<QDBusArgument>();
            int a = 0, b = 0;
            inner.beginStructure();
            inner >> a >> b;
            inner.endStructure();
            return std::make_pair(a, b);
        };
        if (auto size = pair("size"))
            stream.size = { size->first, size->second };
        if (auto position = pair("position"))
            stream.position = { position->first, position->second };
        stream.sourceType = properties.value(QStringLiteral("source_type")).toUInt();
        first = stream;
    }
    argument.endArray();
    return first;
}

} // namespace

struct PortalScreenCast::Bus {
    QString name;
    QDBusConnection connection;

    explicit Bus(const std::string& address)
        : name(uniqueName("kv_screen_cast"))
        , connection(connectBus(address, name))
    {
    }
    ~Bus() { QDBusConnection::disconnectFromBus(name); }
};

// ---- PortalResponse -----------------------------------------------------

PortalResponse::PortalResponse(QDBusConnection connection, const QString& requestPath)
    : m_connection(std::move(connection))
    , m_path(requestPath)
{
    m_connection.connect(kService, m_path, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

PortalResponse::~PortalResponse()
{
    m_connection.disconnect(kService, m_path, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
}

std::optional<PortalResponse::Answer> PortalResponse::wait(std::chrono::milliseconds timeout)
{
    if (!m_answer) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(int(std::min<int64_t>(timeout.count(), INT32_MAX)));
        m_loop.exec();
    }
    return m_answer;
}

void PortalResponse::onResponse(uint response, const QVariantMap& results)
{
    m_answer = Answer { response, results };
    m_loop.quit();
}

// ---- PortalScreenCast ---------------------------------------------------

PortalScreenCast::Offer PortalScreenCast::query(const std::string& busAddress)
{
    Offer offer;
    Bus bus(busAddress);
    if (!bus.connection.isConnected()) {
        offer.error = "there is no session bus";
        return offer;
    }
    const std::optional<QVariant> version = property(bus.connection, "version");
    if (!version) {
        offer.error = "the desktop portal offers no screen casting";
        return offer;
    }
    offer.available = true;
    offer.version = version->toUInt();
    offer.sourceTypes = property(bus.connection, "AvailableSourceTypes").value_or(QVariant(0u)).toUInt();
    offer.cursorModes = property(bus.connection, "AvailableCursorModes").value_or(QVariant(0u)).toUInt();
    return offer;
}

uint32_t PortalScreenCast::cursorModeFor(uint32_t offered)
{
    if (offered & kMetadata)
        return kMetadata;
    if (offered & kEmbedded)
        return kEmbedded;
    return kHidden;
}

std::unique_ptr<PortalScreenCast> PortalScreenCast::open(const Request& request, std::string* error)
{
    auto fail = [error](const std::string& why) -> std::unique_ptr<PortalScreenCast> {
        if (error)
            *error = why;
        return nullptr;
    };
    std::unique_ptr<PortalScreenCast> cast(new PortalScreenCast);
    cast->m_bus = std::make_unique<Bus>(request.busAddress);
    QDBusConnection& bus = cast->m_bus->connection;
    if (!bus.isConnected())
        return fail("there is no session bus");
    const std::optional<QVariant> version = property(bus, "version");
    if (!version)
        return fail("the desktop portal offers no screen casting");
    const uint32_t sourceTypes = property(bus, "AvailableSourceTypes").value_or(QVariant(0u)).toUInt();
    if (!(sourceTypes & request.sourceType))
        return fail(request.sourceType == kWindow ? "the desktop portal cannot record single windows"
                                                  : "the desktop portal cannot record the screen");
    cast->m_cursorMode = cursorModeFor(property(bus, "AvailableCursorModes").value_or(QVariant(0u)).toUInt());

    // Each step answers with a request object whose Response signal brings
    // the result.
    auto step = [&](const char* method, QVariantList arguments, QVariantMap options,
                    std::string* why) -> std::optional<QVariantMap> {
        const QString token = uniqueName("kv");
        options.insert(QStringLiteral("handle_token"), token);
        arguments << options;
        PortalResponse response(bus, requestPath(bus, token));
        QDBusMessage call
            = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QString::fromLatin1(method));
        call.setArguments(arguments);
        const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            *why = std::string(method) + ": " + reply.errorMessage().toStdString();
            return std::nullopt;
        }
        const std::optional<PortalResponse::Answer> answer = response.wait(request.timeout);
        if (!answer) {
            *why = std::string(method) + ": the desktop portal did not answer";
            return std::nullopt;
        }
        if (answer->response == 1) {
            *why = "the screen choice was cancelled";
            return std::nullopt;
        }
        if (answer->response != 0) {
            *why = std::string(method) + ": the desktop portal refused";
            return std::nullopt;
        }
        return answer->results;
    };

    std::string why;
    QVariantMap created;
    {
        QVariantMap options;
        options.insert(QStringLiteral("session_handle_token"), uniqueName("kv_session"));
        auto results = step("CreateSession", {}, options, &why);
        if (!results)
            return fail(why);
        cast->m_session = results->value(QStringLiteral("session_handle")).toString().toStdString();
        if (cast->m_session.empty())
            return fail("CreateSession: the desktop portal gave no session");
    }
    const QDBusObjectPath session(QString::fromStdString(cast->m_session));
    {
        QVariantMap options;
        options.insert(QStringLiteral("types"), uint(request.sourceType));
        options.insert(QStringLiteral("multiple"), false);
        options.insert(QStringLiteral("cursor_mode"), uint(cast->m_cursorMode));
        if (version->toUInt() >= 4) {
            options.insert(QStringLiteral("persist_mode"), uint(2)); // until the user revokes it
            if (!request.restoreToken.empty())
                options.insert(QStringLiteral("restore_token"), QString::fromStdString(request.restoreToken));
        }
        if (!step("SelectSources", { QVariant::fromValue(session) }, options, &why))
            return fail(why);
    }
    {
        auto results = step("Start", { QVariant::fromValue(session), QString() }, {}, &why);
        if (!results)
            return fail(why);
        const std::optional<Stream> stream = firstStream(results->value(QStringLiteral("streams")));
        if (!stream)
            return fail("Start: the desktop portal started no stream");
        cast->m_stream = *stream;
        cast->m_restoreToken = results->value(QStringLiteral("restore_token")).toString().toStdString();
    }
    return cast;
}

PortalScreenCast::~PortalScreenCast()
{
    if (m_bus && !m_session.empty()) {
        QDBusMessage close = QDBusMessage::createMethodCall(kService, QString::fromStdString(m_session),
            QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close"));
        m_bus->connection.call(close, QDBus::Block, 5000);
    }
}

int PortalScreenCast::openPipeWireRemote(std::string* error)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(QDBusObjectPath(QString::fromStdString(m_session))) << QVariantMap();
    const QDBusMessage reply = m_bus->connection.call(call, QDBus::Block, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (error)
            *error = "OpenPipeWireRemote: " + reply.errorMessage().toStdString();
        return -1;
    }
    const QDBusUnixFileDescriptor fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    const int copy = fd.isValid() ? dup(fd.fileDescriptor()) : -1;
    if (copy < 0 && error)
        *error = "OpenPipeWireRemote: the desktop portal gave no connection";
    return copy;
}

} // namespace kv
