#include "platform/wayland/portal_screen_cast.h"

#include "platform/wayland/portal_response.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace kv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kCancelledError = QStringLiteral("org.kelvaro.Cancelled");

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

// A method call that a cancellation ends at once (without one, a plain
// blocking call). When it ends so before the reply came, pending (if given)
// gets the call still under way; the answer is then an error.
QDBusMessage callUntil(QDBusConnection& bus, const QDBusMessage& call, int timeoutMs,
    const Cancellation* cancel, std::optional<QDBusPendingCall>* pending = nullptr)
{
    if (!cancel)
        return bus.call(call, QDBus::Block, timeoutMs);
    if (cancel->cancelled())
        return call.createErrorReply(kCancelledError, QStringLiteral("given up"));
    QDBusPendingCall under = bus.asyncCall(call, timeoutMs);
    QEventLoop loop;
    QDBusPendingCallWatcher watcher(under);
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    {
        // The cancellation is looked at on this thread: nothing of the
        // cancelling thread's crosses through Qt's event queue.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (cancel->cancelled())
                loop.quit();
        });
        look.start(20);
        if (!under.isFinished())
            loop.exec();
    }
    if (under.isFinished())
        return under.reply();
    // The loop ended without the reply: the cancellation (or the thread's
    // own exit) ended it.
    if (pending)
        *pending = under;
    return call.createErrorReply(kCancelledError, QStringLiteral("given up"));
}

// A uint property of the ScreenCast interface; none when the portal has
// no such property or answers with another type.
std::optional<uint32_t> property(QDBusConnection& bus, const char* name, const Cancellation* cancel)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << kScreenCast << QString::fromLatin1(name);
    const QDBusMessage reply = callUntil(bus, call, 10000, cancel);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("v"))
        return std::nullopt;
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    if (!isUint(value))
        return std::nullopt;
    return value.toUInt();
}

// Whether XDG_CURRENT_DESKTOP (names separated by colons) names GNOME.
bool isGnomeDesktop(const QByteArray& desktops)
{
    for (const QByteArray& name : desktops.split(':'))
        if (name == "GNOME")
            return true;
    return false;
}

// Whether a program owns name on the bus; true when the bus does not say
// (or the question was given up).
bool nameHasOwner(QDBusConnection& bus, const QString& name, const Cancellation* cancel)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameHasOwner"));
    call << name;
    const QDBusMessage reply = callUntil(bus, call, 10000, cancel);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("b"))
        return true;
    return reply.arguments().first().toBool();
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
    ~Bus()
    {
        if (!name.isEmpty())
            QDBusConnection::disconnectFromBus(name);
    }
};

// ---- PortalResponse -----------------------------------------------------

PortalResponse::PortalResponse(QDBusConnection connection, const QString& requestPath)
    : m_connection(std::move(connection))
    , m_path(requestPath)
{
    m_connection.connect(
        kService, m_path, kRequest, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
}

PortalResponse::~PortalResponse()
{
    m_connection.disconnect(
        kService, m_path, kRequest, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
}

std::optional<PortalResponse::Answer> PortalResponse::wait(
    std::chrono::milliseconds timeout, const Cancellation* cancel)
{
    if (!m_answer) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(int(std::min<int64_t>(timeout.count(), INT32_MAX)));
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &m_loop, [&] {
            if (cancel->cancelled())
                m_loop.quit();
        });
        if (cancel)
            look.start(20);
        if (!cancel || !cancel->cancelled())
            m_loop.exec();
    }
    return m_answer;
}

const std::optional<PortalResponse::Answer>& PortalResponse::answerSoFar()
{
    QCoreApplication::sendPostedEvents(this);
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

PortalScreenCast::Offer PortalScreenCast::query(const std::string& busAddress, const Cancellation* cancel)
{
    Offer offer;
    Bus bus(busAddress);
    if (!bus.connection.isConnected()) {
        offer.error = "there is no session bus";
        return offer;
    }
    const std::optional<uint32_t> version = property(bus.connection, "version", cancel);
    if (!version) {
        offer.error = cancel && cancel->cancelled() ? "the question was given up"
                                                    : "the desktop portal offers no screen casting";
        return offer;
    }
    offer.available = true;
    offer.version = *version;
    offer.sourceTypes = property(bus.connection, "AvailableSourceTypes", cancel).value_or(0);
    offer.cursorModes = property(bus.connection, "AvailableCursorModes", cancel).value_or(0);
    if (offer.sourceTypes & kWindow) {
        // GNOME's backend asks GNOME Shell for the windows to list: the
        // desktop by its name, or GNOME's backend alone running.
        const auto runs = [&](const char* name) {
            return nameHasOwner(bus.connection, QString::fromLatin1(name), cancel);
        };
        const bool gnome = isGnomeDesktop(qgetenv("XDG_CURRENT_DESKTOP"))
            || (runs("org.freedesktop.impl.portal.desktop.gnome")
                && !runs("org.freedesktop.impl.portal.desktop.kde")
                && !runs("org.freedesktop.impl.portal.desktop.wlr"));
        if (gnome)
            offer.listsWindows = runs("org.gnome.Shell");
    }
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

std::unique_ptr<PortalScreenCast> PortalScreenCast::open(
    const Request& asked, std::string* error, Failure* failure)
{
    // A token that is no UUID the portal refuses every time, and one it
    // refused once it will refuse again: the request goes again without it,
    // and the caller learns to forget it.
    Request request = asked;
    bool dropped = !request.restoreToken.empty() && !isRestoreToken(request.restoreToken);
    if (dropped)
        request.restoreToken.clear();
    Attempt attempt;
    const auto refusedAt
        = [&attempt](std::string_view step) { return attempt.refused && attempt.refused == step; };
    std::unique_ptr<PortalScreenCast> cast = openOnce(request, error, &attempt);
    if (!cast && refusedAt("CreateSession")) {
        // A desktop's portal backend that has just been started again (after
        // a crash, by the bus) refuses until it is connected to its
        // compositor: one more try after a pause.
        std::mutex lock;
        std::condition_variable woken;
        bool cancelled = false;
        {
            const Cancellation::Wake wake = Cancellation::onCancel(request.cancel, [&] {
                std::lock_guard guard(lock);
                cancelled = true;
                woken.notify_all();
            });
            std::unique_lock guard(lock);
            woken.wait_for(guard, request.createRetryPause, [&] { return cancelled; });
        }
        if (!cancelled)
            cast = openOnce(request, error, &attempt);
    }
    if (!cast && refusedAt("SelectSources") && !request.restoreToken.empty()) {
        request.restoreToken.clear();
        dropped = true;
        cast = openOnce(request, error, &attempt);
    }
    if (failure)
        *failure = cast ? Failure::None : attempt.failure;
    if (cast)
        cast->m_tokenDropped = dropped;
    return cast;
}

std::unique_ptr<PortalScreenCast> PortalScreenCast::openOnce(
    const Request& request, std::string* error, Attempt* attempt)
{
    const Cancellation* cancel = request.cancel;
    attempt->failure = Failure::Error;
    attempt->refused = nullptr;
    auto fail = [error, attempt, cancel](const std::string& why) -> std::unique_ptr<PortalScreenCast> {
        if (cancel && cancel->cancelled() && attempt->failure == Failure::Error)
            attempt->failure = Failure::Cancelled;
        if (error)
            *error = attempt->failure == Failure::Cancelled ? std::string("the screen choice was given up")
                                                            : why;
        return nullptr;
    };
    std::unique_ptr<PortalScreenCast> cast(new PortalScreenCast);
    cast->m_bus = std::make_unique<Bus>(request.busAddress);
    QDBusConnection& bus = cast->m_bus->connection;
    if (!bus.isConnected())
        return fail("there is no session bus");
    const std::optional<uint32_t> version = property(bus, "version", cancel);
    if (!version)
        return fail("the desktop portal offers no screen casting");
    const uint32_t sourceTypes = property(bus, "AvailableSourceTypes", cancel).value_or(0);
    if (!(sourceTypes & request.sourceType))
        return fail(request.sourceType == kWindow ? "the desktop portal cannot record single windows"
                                                  : "the desktop portal cannot record the screen");
    cast->m_cursorMode = cursorModeFor(property(bus, "AvailableCursorModes", cancel).value_or(0));

    // Each step answers with a request object whose Response signal brings
    // the result. A step left without its answer (cancelled, or our own wait
    // ran out) leaves the session to a leftover, which closes it once the
    // portal has answered: closing it under an open chooser may take the
    // desktop's portal backend down.
    auto leave = [&](const QString& path, PortalResponse& response, std::optional<QDBusPendingCall> pending) {
        PortalLeftover::leave(cast->m_bus->connection, cast->m_bus->name,
            QString::fromStdString(cast->m_session), path, response, std::move(pending));
        cast->m_bus->name.clear(); // the leftover disconnects it
        cast->m_bus.reset();
    };
    // What the user is told names what was to be shared, never the step.
    const std::string what = request.sourceType == kWindow ? "the window" : "the screen";
    auto step = [&](const char* method, QVariantList arguments, QVariantMap options,
                    std::string* why) -> std::optional<QVariantMap> {
        if (cancel && cancel->cancelled()) {
            *why = "given up";
            return std::nullopt;
        }
        const QString token = uniqueName("kv");
        options.insert(QStringLiteral("handle_token"), token);
        arguments << options;
        const QString path = requestPath(bus, token);
        PortalResponse response(bus, path);
        QDBusMessage call
            = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QString::fromLatin1(method));
        call.setArguments(arguments);
        std::optional<QDBusPendingCall> pending;
        const QDBusMessage reply = callUntil(bus, call, 30000, cancel, &pending);
        if (pending) {
            leave(path, response, std::move(pending));
            *why = "given up";
            return std::nullopt;
        }
        if (reply.type() != QDBusMessage::ReplyMessage) {
            *why = "the desktop could not share " + what + ": " + reply.errorMessage().toStdString();
            return std::nullopt;
        }
        // The reply names the request object; any other answer is a no.
        if (reply.signature() != QLatin1String("o")) {
            attempt->refused = method;
            *why = "the desktop refused to share " + what;
            return std::nullopt;
        }
        const std::optional<PortalResponse::Answer> answer = response.wait(request.timeout, cancel);
        if (!answer) {
            leave(path, response, std::nullopt);
            *why = "the desktop did not answer when asked to share " + what;
            return std::nullopt;
        }
        if (answer->response == 1) {
            attempt->failure = Failure::Declined;
            *why = "the screen choice was cancelled";
            return std::nullopt;
        }
        if (answer->response != 0) {
            attempt->refused = method;
            *why = "the desktop refused to share " + what;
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
            return fail("the desktop opened no session to share " + what);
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
        if (!step("SelectSources", { QVariant::fromValue(session) }, options, &why))
            return fail(why);
    }
    {
        auto results = step("Start", { QVariant::fromValue(session), QString() }, {}, &why);
        if (!results)
            return fail(why);
        const std::optional<Stream> stream = firstStream(results->value(QStringLiteral("streams")));
        if (!stream)
            return fail("the desktop started no stream of " + what);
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

int PortalScreenCast::openPipeWireRemote(std::string* error, const Cancellation* cancel)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    call << QVariant::fromValue(QDBusObjectPath(QString::fromStdString(m_session))) << QVariantMap();
    const QDBusMessage reply = callUntil(m_bus->connection, call, 30000, cancel);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        if (error)
            *error = "the desktop gave no connection to the shared picture: "
                + reply.errorMessage().toStdString();
        return -1;
    }
    if (reply.signature() != QLatin1String("h")) {
        if (error)
            *error = "the desktop gave no connection to the shared picture";
        return -1;
    }
    const QDBusUnixFileDescriptor fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    const int copy = fd.isValid() ? dup(fd.fileDescriptor()) : -1;
    if (copy < 0 && error)
        *error = "the desktop gave no connection to the shared picture";
    return copy;
}

bool PortalScreenCast::sessionClosed() const
{
    if (!m_bus || m_session.empty())
        return false;
    // A session object answers for its properties while the portal holds
    // it; once closed, the object is gone from the portal's bus name.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, QString::fromStdString(m_session),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    call << QStringLiteral("org.freedesktop.portal.Session");
    const QDBusMessage reply = m_bus->connection.call(call, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return false;
    const QString error = reply.errorName();
    return error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject")
        || error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
        || error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface");
}

// ---- PortalLeftover -----------------------------------------------------

namespace {

std::mutex g_leftoverLock;
std::set<PortalLeftover*> g_leftovers;

} // namespace

PortalLeftover::PortalLeftover(QDBusConnection connection, const QString& connectionName,
    const QString& session, const QString& requestPath)
    : m_connection(std::move(connection))
    , m_name(connectionName)
    , m_session(session)
    , m_path(requestPath)
{
}

PortalLeftover::~PortalLeftover()
{
    {
        std::lock_guard guard(g_leftoverLock);
        g_leftovers.erase(this);
    }
    m_connection.disconnect(
        kService, m_path, kRequest, QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
    // Closing the connection ends whatever the portal still holds for it.
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_name);
}

int PortalLeftover::waiting()
{
    std::lock_guard guard(g_leftoverLock);
    return int(g_leftovers.size());
}

void PortalLeftover::leave(QDBusConnection connection, const QString& connectionName, const QString& session,
    const QString& requestPath, PortalResponse& response, std::optional<QDBusPendingCall> pending)
{
    auto* left = new PortalLeftover(std::move(connection), connectionName, session, requestPath);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        left->finish();
        delete left;
        return;
    }
    {
        // Those left when the application ends go with it.
        static std::once_flag registered;
        std::call_once(registered, [] {
            qAddPostRoutine([] {
                std::set<PortalLeftover*> all;
                {
                    std::lock_guard guard(g_leftoverLock);
                    all = g_leftovers;
                }
                for (PortalLeftover* each : all)
                    delete each;
            });
        });
        std::lock_guard guard(g_leftoverLock);
        g_leftovers.insert(left);
    }
    left->moveToThread(app->thread());
    // Subscribed before the opening's waiter goes; an answer that reached
    // the waiter meanwhile is taken from it.
    left->m_connection.connect(
        kService, requestPath, kRequest, QStringLiteral("Response"), left, SLOT(onResponse(QDBusMessage)));
    std::optional<PortalResponse::Answer> answered = response.answerSoFar();
    QMetaObject::invokeMethod(
        left,
        [left, answered, pending = std::move(pending)] {
            if (answered) {
                if (left->m_session.isEmpty())
                    left->m_session = answered->results.value(QStringLiteral("session_handle")).toString();
                left->finish();
                return;
            }
            if (!pending)
                return;
            // A request the portal refused outright brings no answer.
            auto* watcher = new QDBusPendingCallWatcher(*pending, left);
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, left, [left, watcher] {
                if (watcher->isError())
                    left->finish();
            });
        },
        Qt::QueuedConnection);
}

void PortalLeftover::onResponse(const QDBusMessage& message)
{
    if (m_session.isEmpty() && message.signature() == QLatin1String("ua{sv}"))
        m_session = qdbus_cast<QVariantMap>(message.arguments().at(1))
                        .value(QStringLiteral("session_handle"))
                        .toString();
    finish();
}

void PortalLeftover::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_session.isEmpty())
        m_connection.send(QDBusMessage::createMethodCall(
            kService, m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    deleteLater();
}

} // namespace kv
