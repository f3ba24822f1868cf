#include "platform/wayland/portal_screen_cast.h"

#include "platform/wayland/portal_response.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

#include <atomic>
#include <cctype>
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

// The D-Bus signature of a value as Qt hands it out of a message: basic
// values as their own types, containers and structures as a QDBusArgument
// still to be read. Reading a QDBusArgument as another type than it holds
// goes wrong inside libdbus, so every value from the portal is checked with
// this before it is read.
QString dbusSignatureOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    const char* signature = QDBusMetaType::typeToSignature(value.metaType());
    return signature ? QString::fromLatin1(signature) : QString();
}

bool isUint(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<uint>();
}

bool isString(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

// A uint property of the ScreenCast interface; none when the portal has
// no such property or answers with another type.
std::optional<uint32_t> property(QDBusConnection& bus, const char* name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kScreenCast << QString::fromLatin1(name);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v"))
        return std::nullopt;
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    if (!isUint(value))
        return std::nullopt;
    return value.toUInt();
}

// A pair of ints, (ii), of a stream's properties: none when missing; false
// when of another type.
bool readPair(const QVariantMap& properties, const char* key, std::optional<std::pair<int, int>>* out)
{
    const QVariant value = properties.value(QString::fromLatin1(key));
    if (!value.isValid())
        return true;
    if (dbusSignatureOf(value) != QLatin1String("(ii)"))
        return false;
    const QDBusArgument inner = value.value<QDBusArgument>();
    int a = 0, b = 0;
    inner.beginStructure();
    inner >> a >> b;
    inner.endStructure();
    *out = std::make_pair(a, b);
    return true;
}

// The first stream of Start's "streams" result, a(ua{sv}); none when there
// is none or the result has another type.
std::optional<PortalScreenCast::Stream> firstStream(const QVariant& streams)
{
    if (dbusSignatureOf(streams) != QLatin1String("a(ua{sv})"))
        return std::nullopt;
    const QDBusArgument argument = streams.value<QDBusArgument>();
    std::optional<PortalScreenCast::Stream> first;
    bool wellTyped = true;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        if (first || !wellTyped)
            continue;
        PortalScreenCast::Stream stream;
        stream.node = node;
        std::optional<std::pair<int, int>> size, position;
        const QVariant sourceType = properties.value(QStringLiteral("source_type"));
        wellTyped = readPair(properties, "size", &size) && readPair(properties, "position", &position)
            && (!sourceType.isValid() || isUint(sourceType));
        if (size)
            stream.size = { size->first, size->second };
        if (position)
            stream.position = { position->first, position->second };
        stream.sourceType = sourceType.toUInt();
        if (wellTyped)
            first = stream;
    }
    argument.endArray();
    return wellTyped ? first : std::nullopt;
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
        QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
}

PortalResponse::~PortalResponse()
{
    m_connection.disconnect(kService, m_path, QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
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

void PortalResponse::onResponse(const QDBusMessage& message)
{
    // Anything but (ua{sv}) is the portal saying no.
    if (message.signature() == QLatin1String("ua{sv}"))
        m_answer = Answer { message.arguments().at(0).toUInt(),
            qdbus_cast<QVariantMap>(message.arguments().at(1)) };
    else
        m_answer = Answer {};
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
    const std::optional<uint32_t> version = property(bus.connection, "version");
    if (!version) {
        offer.error = "the desktop portal offers no screen casting";
        return offer;
    }
    offer.available = true;
    offer.version = *version;
    offer.sourceTypes = property(bus.connection, "AvailableSourceTypes").value_or(0);
    offer.cursorModes = property(bus.connection, "AvailableCursorModes").value_or(0);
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

bool PortalScreenCast::isRestoreToken(const std::string& token)
{
    // A UUID string: 8-4-4-4-12 hexadecimal digits.
    if (token.size() != 36)
        return false;
    for (size_t i = 0; i < token.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (token[i] == '-') || (!dash && !std::isxdigit(static_cast<unsigned char>(token[i]))))
            return false;
    }
    return true;
}

std::unique_ptr<PortalScreenCast> PortalScreenCast::open(const Request& asked, std::string* error)
{
    // A token that is no UUID the portal refuses every time, and one it
    // refused once it will refuse again: the request goes again without it,
    // and the caller learns to forget it.
    Request request = asked;
    bool dropped = !request.restoreToken.empty() && !isRestoreToken(request.restoreToken);
    if (dropped)
        request.restoreToken.clear();
    bool refused = false;
    std::unique_ptr<PortalScreenCast> cast = openOnce(request, error, &refused);
    if (!cast && refused && !request.restoreToken.empty()) {
        request.restoreToken.clear();
        dropped = true;
        cast = openOnce(request, error, &refused);
    }
    if (cast)
        cast->m_tokenDropped = dropped;
    return cast;
}

std::unique_ptr<PortalScreenCast> PortalScreenCast::openOnce(
    const Request& request, std::string* error, bool* selectRefused)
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
    const std::optional<uint32_t> version = property(bus, "version");
    if (!version)
        return fail("the desktop portal offers no screen casting");
    const uint32_t sourceTypes = property(bus, "AvailableSourceTypes").value_or(0);
    if (!(sourceTypes & request.sourceType))
        return fail(request.sourceType == kWindow ? "the desktop portal cannot record single windows"
                                                  : "the desktop portal cannot record the screen");
    cast->m_cursorMode = cursorModeFor(property(bus, "AvailableCursorModes").value_or(0));

    // Each step answers with a request object whose Response signal brings
    // the result. refused: the portal said no (not the user, not a time-out).
    bool refused = false;
    auto step = [&](const char* method, QVariantList arguments, QVariantMap options,
                    std::string* why) -> std::optional<QVariantMap> {
        refused = true;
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
        // The reply names the request object; any other answer is a no.
        if (reply.signature() != QLatin1String("o")) {
            *why = std::string(method) + ": the desktop portal refused";
            return std::nullopt;
        }
        const std::optional<PortalResponse::Answer> answer = response.wait(request.timeout);
        if (!answer) {
            refused = false;
            *why = std::string(method) + ": the desktop portal did not answer";
            return std::nullopt;
        }
        if (answer->response == 1) {
            refused = false;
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
        const QVariant handle = results->value(QStringLiteral("session_handle"));
        if (isString(handle))
            cast->m_session = handle.toString().toStdString();
        if (cast->m_session.empty())
            return fail("CreateSession: the desktop portal gave no session");
    }
    const QDBusObjectPath session(QString::fromStdString(cast->m_session));
    {
        QVariantMap options;
        options.insert(QStringLiteral("types"), uint(request.sourceType));
        options.insert(QStringLiteral("multiple"), false);
        options.insert(QStringLiteral("cursor_mode"), uint(cast->m_cursorMode));
        // A token always goes with persist mode 2 (until the user revokes
        // it): without it the portal forgets the choice after one use.
        if (*version >= 4) {
            options.insert(QStringLiteral("persist_mode"), uint(2));
            if (!request.restoreToken.empty())
                options.insert(QStringLiteral("restore_token"), QString::fromStdString(request.restoreToken));
        }
        if (!step("SelectSources", { QVariant::fromValue(session) }, options, &why)) {
            *selectRefused = refused;
            return fail(why);
        }
    }
    {
        auto results = step("Start", { QVariant::fromValue(session), QString() }, {}, &why);
        if (!results)
            return fail(why);
        const std::optional<Stream> stream = firstStream(results->value(QStringLiteral("streams")));
        if (!stream)
            return fail("Start: the desktop portal started no stream");
        cast->m_stream = *stream;
        if (const QVariant token = results->value(QStringLiteral("restore_token")); isString(token))
            if (isRestoreToken(token.toString().toStdString()))
                cast->m_restoreToken = token.toString().toStdString();
    }
    return cast;
}

PortalScreenCast::~PortalScreenCast()
{
    // The portal's answer is not waited for: a portal that is slow or gone
    // would hold up the thread ending the recording (the GUI thread at exit)
    // for seconds. Sending writes the call out at once.
    if (m_bus && !m_session.empty())
        m_bus->connection.send(QDBusMessage::createMethodCall(kService, QString::fromStdString(m_session),
            QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
}

int PortalScreenCast::openPipeWireRemote(std::string* error)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(QDBusObjectPath(QString::fromStdString(m_session))) << QVariantMap();
    const QDBusMessage reply = m_bus->connection.call(call, QDBus::Block, 30000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (error)
            *error = "OpenPipeWireRemote: " + reply.errorMessage().toStdString();
        return -1;
    }
    if (reply.signature() != QLatin1String("h")) {
        if (error)
            *error = "OpenPipeWireRemote: the desktop portal gave no connection";
        return -1;
    }
    const QDBusUnixFileDescriptor fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    const int copy = fd.isValid() ? dup(fd.fileDescriptor()) : -1;
    if (copy < 0 && error)
        *error = "OpenPipeWireRemote: the desktop portal gave no connection";
    return copy;
}

} // namespace kv
