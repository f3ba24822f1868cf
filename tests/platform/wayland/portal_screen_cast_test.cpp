// The screen-cast portal's session on a private session bus, with a
// stand-in portal on a thread of its own that answers each call with the
// types it is told: every answer of the wrong type is the portal saying no,
// never a crash.
#include "platform/wayland/portal_screen_cast.h"

#include "platform/wayland/portal_response.h"
#include "platform/wayland/screen_cast_source.h"
#include "support/private_session_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using kv::PortalScreenCast;

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// One stream of Start's answer, as the portal sends it: (ua{sv}).
struct CastStream {
    uint node = 0;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& out, const CastStream& stream)
{
    out.beginStructure();
    out << stream.node << stream.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, CastStream& stream)
{
    in.beginStructure();
    in >> stream.node >> stream.properties;
    in.endStructure();
    return in;
}

} // namespace

Q_DECLARE_METATYPE(CastStream)

namespace {

// A structure of two values, as a D-Bus struct.
template <class A, class B> QVariant structure(A a, B b)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << a << b;
    argument.endStructure();
    return QVariant::fromValue(argument);
}

QVariant arrayOfUints()
{
    QDBusArgument argument;
    argument.beginArray(QMetaType::fromType<uint>());
    argument << 7u << 8u;
    argument.endArray();
    return QVariant::fromValue(argument);
}

// The answers the stand-in gives wrong: each names one place of one reply.
enum class Wrong {
    Nothing,
    Version, // the version property is a string
    SourceTypes, // AvailableSourceTypes is a structure
    PropertyNotVariant, // Properties.Get answers a bare uint
    CallReply, // a method's reply is a string, not the request's path
    ResponseArguments, // the Response signal carries (su)
    SessionHandle, // CreateSession's session_handle is a uint
    StreamsOfUints, // Start's streams are an array of uints
    StreamsAsMap, // … a{sv}
    StreamSize, // a stream's size is (ss)
    StreamSourceType, // a stream's source_type is a string
    RestoreToken, // Start's restore_token is a uint
    Remote, // OpenPipeWireRemote answers a string
};

const QString kScreenToken = QStringLiteral("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
const QString kWindowToken = QStringLiteral("9b2c7d10-1a2b-4c3d-8e4f-5a6b7c8d9e0f");

// A portal that answers at once, as one does whose user agreed, with the
// token of the kind chosen. Like the desktop's portal, it refuses a restore
// token that is not a UUID string with an error.
class StandInScreenCast : public QDBusVirtualObject {
public:
    // What SelectSources was asked.
    struct Selection {
        uint types = 0;
        QVariant restoreToken;
        QVariant persistMode;
    };

    void setWrong(Wrong wrong)
    {
        std::lock_guard guard(m_lock);
        m_wrong = wrong;
    }
    // A token the portal refuses (it answers SelectSources with 2).
    void setRefusedToken(const QString& token)
    {
        std::lock_guard guard(m_lock);
        m_refusedToken = token;
    }
    // Start's answer (1: the user cancelled) and the token it gives.
    void setStart(uint answer, bool givesToken = true)
    {
        std::lock_guard guard(m_lock);
        m_startAnswer = answer;
        m_givesToken = givesToken;
    }
    // Session.Close is left unanswered, as by a portal that hangs.
    void setCloseUnanswered(bool unanswered)
    {
        std::lock_guard guard(m_lock);
        m_closeUnanswered = unanswered;
    }
    void setRemoteFails(bool fails)
    {
        std::lock_guard guard(m_lock);
        m_remoteFails = fails;
    }
    // The next `count` CreateSession calls are refused (answered 2), as by
    // a portal whose backend starts again.
    void setCreateRefusals(int count)
    {
        std::lock_guard guard(m_lock);
        m_createRefusals = count;
    }
    // Start's answer is held, as while the user looks at the chooser, or
    // (held false) sent now.
    void holdStart(bool held)
    {
        std::optional<std::pair<QDBusConnection, QDBusMessage>> answer;
        {
            std::lock_guard guard(m_lock);
            m_holdStart = held;
            if (!held)
                answer = std::exchange(m_heldStart, std::nullopt);
        }
        if (answer)
            answer->first.send(answer->second);
    }
    // Every session is closed, as by the desktop's own stop of the sharing.
    void closeSessions()
    {
        std::lock_guard guard(m_lock);
        m_sessionsClosed = true;
    }
    // Properties.Get is left unanswered, as by a portal that hangs.
    void setPropertiesUnanswered(bool unanswered)
    {
        std::lock_guard guard(m_lock);
        m_propertiesUnanswered = unanswered;
    }
    std::set<QString> calls() const
    {
        std::lock_guard guard(m_lock);
        return m_calls;
    }
    int callCount(const QString& member) const
    {
        std::lock_guard guard(m_lock);
        return m_counts.count(member) ? m_counts.at(member) : 0;
    }
    std::vector<Selection> takeSelections()
    {
        std::lock_guard guard(m_lock);
        return std::exchange(m_selections, {});
    }

    // Orders the stand-in's last answer before its members go, for the
    // thread checker (the portal thread's end is not seen through Qt).
    ~StandInScreenCast() override { std::lock_guard guard(m_lock); }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& constBus) override
    {
        QDBusConnection bus = constBus;
        std::lock_guard guard(m_lock);
        m_calls.insert(message.member());
        ++m_counts[message.member()];
        if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")) {
            if (m_propertiesUnanswered)
                return true;
            if (message.path().startsWith(kPortalPath + "/session/")) {
                // As the desktop's portal answers for a session it holds,
                // and for one it closed (the object gone).
                bus.send(m_sessionsClosed
                        ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                            QStringLiteral("No such interface on object at path ") + message.path())
                        : message.createReply(QVariant::fromValue(QVariantMap { { "version", 1u } })));
                return true;
            }
            const QString name = message.arguments().value(1).toString();
            QVariant value = 5u;
            if (name == QStringLiteral("AvailableSourceTypes"))
                value = m_wrong == Wrong::SourceTypes ? structure(1u, 2u) : QVariant(3u);
            else if (name == QStringLiteral("AvailableCursorModes"))
                value = 2u;
            else if (m_wrong == Wrong::Version)
                value = QStringLiteral("five");
            bus.send(message.createReply(
                m_wrong == Wrong::PropertyNotVariant ? value : QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (message.interface() == QStringLiteral("org.freedesktop.portal.Session")) {
            if (!m_closeUnanswered)
                bus.send(message.createReply());
            return true;
        }
        if (message.interface() != kScreenCast)
            return false;
        if (message.member() == QStringLiteral("OpenPipeWireRemote")) {
            if (m_remoteFails) {
                bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.Failed"),
                    QStringLiteral("no PipeWire here")));
                return true;
            }
            const int fd = dup(STDIN_FILENO);
            bus.send(message.createReply(m_wrong == Wrong::Remote
                    ? QVariant(QStringLiteral("fd"))
                    : QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
            close(fd);
            return true;
        }
        // Requests and sessions are named after the caller and its tokens.
        QString caller = message.service().mid(1);
        caller.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
        const QString request
            = kPortalPath + "/request/" + caller + "/" + options.value("handle_token").toString();
        QVariantMap results;
        uint response = 0;
        if (message.member() == QStringLiteral("SelectSources")) {
            Selection selection { options.value("types").toUInt(), options.value("restore_token"),
                options.value("persist_mode") };
            m_selections.push_back(selection);
            m_types = selection.types;
            const QString token = selection.restoreToken.toString();
            if (selection.restoreToken.isValid()
                && (token.size() != 36 || QUuid::fromString(token).isNull())) {
                bus.send(
                    message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.InvalidArgument"),
                        QStringLiteral("Restore token is not a valid UUID string")));
                return true;
            }
            if (selection.restoreToken.isValid() && token == m_refusedToken)
                response = 2;
        } else if (message.member() == QStringLiteral("CreateSession")) {
            const QString session
                = kPortalPath + "/session/" + caller + "/" + options.value("session_handle_token").toString();
            results["session_handle"] = m_wrong == Wrong::SessionHandle ? QVariant(4u) : QVariant(session);
            if (m_createRefusals > 0) {
                --m_createRefusals;
                response = 2;
            }
        } else if (message.member() == QStringLiteral("Start")) {
            QVariantMap properties { { "size", structure(640, 480) }, { "position", structure(0, 0) },
                { "source_type", 1u } };
            if (m_wrong == Wrong::StreamSize)
                properties["size"] = structure(QStringLiteral("640"), QStringLiteral("480"));
            if (m_wrong == Wrong::StreamSourceType)
                properties["source_type"] = QStringLiteral("monitor");
            results["streams"] = QVariant::fromValue(QList<CastStream> { { 42, properties } });
            if (m_wrong == Wrong::StreamsOfUints)
                results["streams"] = arrayOfUints();
            if (m_wrong == Wrong::StreamsAsMap)
                results["streams"] = QVariantMap { { "node", 42u } };
            if (m_givesToken)
                results["restore_token"] = m_wrong == Wrong::RestoreToken ? QVariant(9u)
                    : m_types == PortalScreenCast::kWindow                ? QVariant(kWindowToken)
                                                                          : QVariant(kScreenToken);
            response = m_startAnswer;
        }
        bus.send(m_wrong == Wrong::CallReply
                ? message.createReply(request)
                : message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        if (m_wrong == Wrong::ResponseArguments)
            signal << QStringLiteral("0") << 0u;
        else
            signal << response << results;
        if (message.member() == QStringLiteral("Start") && m_holdStart)
            m_heldStart.emplace(bus, signal);
        else
            bus.send(signal);
        return true;
    }

private:
    mutable std::mutex m_lock;
    Wrong m_wrong = Wrong::Nothing;
    QString m_refusedToken;
    uint m_startAnswer = 0;
    bool m_givesToken = true;
    bool m_remoteFails = false;
    bool m_closeUnanswered = false;
    bool m_propertiesUnanswered = false;
    bool m_sessionsClosed = false;
    int m_createRefusals = 0;
    bool m_holdStart = false;
    std::optional<std::pair<QDBusConnection, QDBusMessage>> m_heldStart;
    uint m_types = 0;
    std::set<QString> m_calls;
    std::map<QString, int> m_counts;
    std::vector<Selection> m_selections;
};

class PortalScreenCastReplies : public ::testing::Test {
protected:
    void SetUp() override
    {
        qDBusRegisterMetaType<CastStream>();
        qDBusRegisterMetaType<QList<CastStream>>();
        std::string why;
        m_bus = kvtest::PrivateSessionBus::start(&why);
        ASSERT_TRUE(m_bus) << why;
        QDBusConnection desktop
            = QDBusConnection::connectToBus(QString::fromStdString(m_bus->address()), kDesktop);
        ASSERT_TRUE(desktop.registerVirtualObject(kPortalPath, &m_portal, QDBusConnection::SubPath));
        // The stand-in answers on its own thread while the session's steps
        // wait on this one.
        m_portal.moveToThread(&m_portalThread);
        m_portalThread.start();
        ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(kDesktop);
        m_portalThread.quit();
        m_portalThread.wait();
    }

    // A request to the stand-in, whose waits guard only against a hang.
    PortalScreenCast::Request request() const
    {
        PortalScreenCast::Request r;
        r.busAddress = m_bus->address();
        r.timeout = std::chrono::minutes(1);
        return r;
    }

    const QString kDesktop = QStringLiteral("stand-in screen cast portal");
    int argc = 1;
    char arg0[8] = "kvtest";
    char* argv[2] = { arg0, nullptr };
    QCoreApplication m_app { argc, argv };
    std::unique_ptr<kvtest::PrivateSessionBus> m_bus;
    QThread m_portalThread;
    StandInScreenCast m_portal;
};

TEST_F(PortalScreenCastReplies, AReplyOfAnotherTypeIsThePortalSayingNo)
{
    PortalScreenCast::Request request;
    request.busAddress = m_bus->address();
    request.timeout = std::chrono::minutes(1); // only against a hang

    // The stand-in's right answers open a session.
    {
        std::string why;
        auto cast = PortalScreenCast::open(request, &why);
        ASSERT_TRUE(cast) << why;
        EXPECT_EQ(cast->stream().node, 42u);
        EXPECT_EQ(cast->stream().size, (kv::Size { 640, 480 }));
        EXPECT_EQ(cast->restoreToken(), kScreenToken.toStdString());
        const int fd = cast->openPipeWireRemote(&why);
        EXPECT_GE(fd, 0) << why;
        if (fd >= 0)
            close(fd);
        EXPECT_TRUE(PortalScreenCast::query(m_bus->address()).available);
    }

    const struct {
        Wrong wrong;
        const char* name;
        bool opens; // the session still opens: the wrong value was not needed
    } cases[] = {
        { Wrong::Version, "version", false },
        { Wrong::SourceTypes, "source types", false },
        { Wrong::PropertyNotVariant, "property not a variant", false },
        { Wrong::CallReply, "call reply", false },
        { Wrong::ResponseArguments, "response arguments", false },
        { Wrong::SessionHandle, "session handle", false },
        { Wrong::StreamsOfUints, "streams of uints", false },
        { Wrong::StreamsAsMap, "streams as a map", false },
        { Wrong::StreamSize, "stream size", false },
        { Wrong::StreamSourceType, "stream source type", false },
        { Wrong::RestoreToken, "restore token", true },
        { Wrong::Remote, "PipeWire remote", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_portal.setWrong(c.wrong);
        std::string why;
        auto cast = PortalScreenCast::open(request, &why);
        ASSERT_EQ(cast != nullptr, c.opens) << why;
        if (!cast) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        // A token of another type is none; a connection of another type
        // is none.
        EXPECT_EQ(cast->restoreToken().empty(), c.wrong == Wrong::RestoreToken);
        const int fd = cast->openPipeWireRemote(&why);
        EXPECT_EQ(fd >= 0, c.wrong != Wrong::Remote) << why;
        if (fd >= 0)
            close(fd);
    }
    // A version of another type is no screen casting at all.
    m_portal.setWrong(Wrong::Version);
    EXPECT_FALSE(PortalScreenCast::query(m_bus->address()).available);
    EXPECT_TRUE(m_portal.calls().count(QStringLiteral("Start")));
}

// A restore token goes with persist mode 2 every time; one that is not a
// UUID string is never sent, one the portal refuses is dropped and the
// choice asked for again without it, and the caller learns to forget it.
TEST_F(PortalScreenCastReplies, ATokenThePortalCannotTakeIsDroppedAndTheChoiceAskedAgain)
{
    const std::string refused = "0e5a3c1f-7b2d-4e9a-8c6f-1d2e3f4a5b6c";
    m_portal.setRefusedToken(QString::fromStdString(refused));
    const struct {
        const char* name;
        std::string token;
        std::vector<QString> sent; // the restore_token of each SelectSources; empty: none
        bool dropped;
    } cases[] = {
        { "none", "", { "" }, false },
        { "a good one", kScreenToken.toStdString(), { kScreenToken }, false },
        { "not a UUID", "token-of-another-program", { "" }, true },
        { "a UUID with braces", "{" + kScreenToken.toStdString() + "}", { "" }, true },
        { "refused", refused, { QString::fromStdString(refused), "" }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortalScreenCast::Request request;
        request.busAddress = m_bus->address();
        request.restoreToken = c.token;
        request.timeout = std::chrono::minutes(1); // only against a hang
        std::string why;
        auto cast = PortalScreenCast::open(request, &why);
        ASSERT_TRUE(cast) << why;
        EXPECT_EQ(cast->restoreTokenDropped(), c.dropped);
        EXPECT_EQ(cast->restoreToken(), kScreenToken.toStdString());
        const std::vector<StandInScreenCast::Selection> selections = m_portal.takeSelections();
        ASSERT_EQ(selections.size(), c.sent.size());
        for (size_t i = 0; i < selections.size(); ++i) {
            EXPECT_EQ(selections[i].restoreToken.toString(), c.sent[i]) << i;
            EXPECT_EQ(selections[i].restoreToken.isValid(), !c.sent[i].isEmpty()) << i;
            EXPECT_EQ(selections[i].persistMode, QVariant(2u)) << i;
        }
    }
    // A token the portal gives that is not a UUID string is none.
    EXPECT_FALSE(PortalScreenCast::isRestoreToken("3f2504e0-4f89-41d3-9a0c-0305e82c330g"));
    EXPECT_FALSE(PortalScreenCast::isRestoreToken("3f2504e0+4f89-41d3-9a0c-0305e82c3301"));
}

// Screens and windows keep tokens of their own: a cancelled screen choice
// after a window's session leaves the screen's token alone, and a refused
// token with none in its place is to be forgotten.
TEST_F(PortalScreenCastReplies, EachKindOfSourceKeepsItsOwnToken)
{
    // Sessions open without PipeWire here: the stream's connection fails
    // after the portal gave its token.
    m_portal.setRemoteFails(true);
    kv::ScreenCastSource source(m_bus->address());
    source.choose(PortalScreenCast::kWindow, {});
    EXPECT_FALSE(source.openGrabber().grabber);
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kWindow), kWindowToken.toStdString());
    EXPECT_FALSE(source.restoreToken(PortalScreenCast::kMonitor));

    m_portal.setStart(1); // the user cancels the area tool's screen choice
    EXPECT_TRUE(source.snapshot({}).isNull());
    EXPECT_NE(source.lastError().find("cancelled"), std::string::npos) << source.lastError();
    EXPECT_FALSE(source.restoreToken(PortalScreenCast::kMonitor));
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kWindow), kWindowToken.toStdString());

    m_portal.setStart(0);
    EXPECT_TRUE(source.snapshot("not-a-token").isNull());
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kMonitor), kScreenToken.toStdString());

    // Refused, and the portal gives no other: the kept one is forgotten.
    m_portal.setRefusedToken(kWindowToken);
    m_portal.setStart(0, false);
    source.choose(PortalScreenCast::kWindow, kWindowToken.toStdString());
    EXPECT_FALSE(source.openGrabber().grabber);
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kWindow), std::string());
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kMonitor), kScreenToken.toStdString());
}

// A choice forgotten is asked for afresh: no token goes to the portal, and
// the one kept before never comes back, also where the portal then gives
// none. The other kind's choice stays.
TEST_F(PortalScreenCastReplies, AForgottenChoiceIsAskedForAfreshAndTheOtherKindKept)
{
    m_portal.setRemoteFails(true); // the portal answers; the stream then fails
    kv::ScreenCastSource source(m_bus->address());
    source.choose(PortalScreenCast::kWindow, {});
    EXPECT_FALSE(source.openGrabber().grabber);
    EXPECT_TRUE(source.snapshot(kScreenToken.toStdString()).isNull());
    ASSERT_EQ(source.restoreToken(PortalScreenCast::kMonitor), kScreenToken.toStdString());

    source.choose(PortalScreenCast::kMonitor, kScreenToken.toStdString());
    source.forgetChoice(PortalScreenCast::kMonitor);
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kMonitor), std::string());
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kWindow), kWindowToken.toStdString());
    m_portal.takeSelections();
    m_portal.setStart(0, false);
    EXPECT_FALSE(source.openGrabber().grabber);
    const std::vector<StandInScreenCast::Selection> selections = m_portal.takeSelections();
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_FALSE(selections[0].restoreToken.isValid()) << selections[0].restoreToken.toString().toStdString();
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kMonitor), std::string());
    EXPECT_EQ(source.restoreToken(PortalScreenCast::kWindow), kWindowToken.toStdString());
}

// The area tool's snapshot runs on a thread of its own and answers on the
// caller's, whose event loop runs meanwhile.
TEST_F(PortalScreenCastReplies, ASnapshotOnItsOwnThreadAnswersOnTheCallersThread)
{
    auto source = std::make_shared<kv::ScreenCastSource>(m_bus->address());
    m_portal.setStart(1); // the user cancels
    std::optional<QImage> picture;
    QThread* answeredOn = nullptr;
    kv::ScreenSnapshot snapshot(source, {});
    QObject::connect(&snapshot, &kv::ScreenSnapshot::finished, [&](const QImage& p) {
        picture = p;
        answeredOn = QThread::currentThread();
    });
    EXPECT_FALSE(picture) << "answered before the event loop ran";
    EXPECT_TRUE(snapshot.running());
    QDeadlineTimer deadline(60000); // only against a hang
    while (!picture && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isNull());
    EXPECT_FALSE(snapshot.running());
    EXPECT_EQ(answeredOn, QThread::currentThread());
    EXPECT_NE(source->lastError().find("cancelled"), std::string::npos) << source->lastError();
    EXPECT_TRUE(m_portal.calls().count(QStringLiteral("Start")));
}

// Whoever gives an opening up while the chooser is open (a stop, a quit)
// gets control back at once; the session is closed only once the portal
// has answered the pending request (the user's choice, or its own time-out),
// since closing it under an open chooser may take the desktop's portal
// backend down. A snapshot that goes meanwhile joins its thread at once too.
TEST_F(PortalScreenCastReplies, AGivenUpOpeningClosesItsSessionOnlyAfterThePortalAnswered)
{
    const auto waitFor = [](const std::function<bool()>& done) {
        QDeadlineTimer deadline(60000); // only against a hang
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    for (const bool bySnapshot : { false, true }) {
        SCOPED_TRACE(bySnapshot ? "a snapshot that goes" : "an opening cancelled");
        const int closesBefore = m_portal.callCount(QStringLiteral("Close"));
        const int startsBefore = m_portal.callCount(QStringLiteral("Start"));
        m_portal.holdStart(true);
        QElapsedTimer givenUp;
        if (bySnapshot) {
            auto source = std::make_shared<kv::ScreenCastSource>(m_bus->address());
            auto snapshot = std::make_unique<kv::ScreenSnapshot>(source, std::string());
            ASSERT_TRUE(waitFor([&] { return m_portal.callCount(QStringLiteral("Start")) > startsBefore; }));
            givenUp.start();
            snapshot.reset();
        } else {
            kv::Cancellation cancel;
            PortalScreenCast::Request request;
            request.busAddress = m_bus->address();
            request.timeout = std::chrono::minutes(1); // only against a hang
            request.cancel = &cancel;
            std::thread stop([&] {
                QDeadlineTimer deadline(60000);
                while (m_portal.callCount(QStringLiteral("Start")) == startsBefore && !deadline.hasExpired())
                    QThread::msleep(5);
                givenUp.start();
                cancel.cancel();
            });
            std::string why;
            PortalScreenCast::Failure failure = PortalScreenCast::Failure::None;
            auto cast = PortalScreenCast::open(request, &why, &failure);
            stop.join();
            EXPECT_FALSE(cast);
            EXPECT_EQ(failure, PortalScreenCast::Failure::Cancelled) << why;
        }
        EXPECT_LT(givenUp.elapsed(), 1000);
        EXPECT_EQ(kv::PortalLeftover::waiting(), 1);
        // The chooser still open: nothing is closed under it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        EXPECT_EQ(m_portal.callCount(QStringLiteral("Close")), closesBefore);
        m_portal.holdStart(false); // the user answers
        EXPECT_TRUE(waitFor([&] { return m_portal.callCount(QStringLiteral("Close")) > closesBefore; }));
        EXPECT_TRUE(waitFor([] { return kv::PortalLeftover::waiting() == 0; }));
    }
}

// A cancel in the desktop's chooser is the user's choice, told apart from
// a portal that refuses; a session the portal refuses to create (its
// backend starting again) is asked for once more, not twice.
TEST_F(PortalScreenCastReplies, TheOpeningTellsTheUsersCancelAndTriesARefusedSessionOnceMore)
{
    m_portal.setRemoteFails(true); // the grabber's stream then fails, after the portal's answer
    const struct {
        const char* what;
        uint startAnswer;
        int createRefusals;
        PortalScreenCast::Failure failure;
        int creates;
    } cases[] = {
        { "the user's cancel", 1, 0, PortalScreenCast::Failure::Declined, 1 },
        { "the portal's refusal", 2, 0, PortalScreenCast::Failure::Error, 1 },
        { "a session refused once", 0, 1, PortalScreenCast::Failure::None, 2 },
        { "a session refused twice", 0, 2, PortalScreenCast::Failure::Error, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_portal.setStart(c.startAnswer);
        m_portal.setCreateRefusals(c.createRefusals);
        const int createsBefore = m_portal.callCount(QStringLiteral("CreateSession"));
        PortalScreenCast::Request request;
        request.busAddress = m_bus->address();
        request.timeout = std::chrono::minutes(1); // only against a hang
        request.createRetryPause = std::chrono::milliseconds(10);
        std::string why;
        PortalScreenCast::Failure failure = PortalScreenCast::Failure::None;
        auto cast = PortalScreenCast::open(request, &why, &failure);
        EXPECT_EQ(failure, c.failure) << why;
        EXPECT_EQ(bool(cast), c.failure == PortalScreenCast::Failure::None) << why;
        EXPECT_EQ(m_portal.callCount(QStringLiteral("CreateSession")) - createsBefore, c.creates);
        // The user reads what happened, not which step of the portal's it was.
        if (c.failure == PortalScreenCast::Failure::Error) {
            EXPECT_EQ(why, "the desktop refused to share the screen");
        }

        m_portal.setCreateRefusals(c.createRefusals);
        kv::ScreenCastSource source(m_bus->address());
        const kv::GrabberOpenResult opened = source.openGrabber();
        EXPECT_FALSE(opened.grabber);
        EXPECT_EQ(opened.declined, c.failure == PortalScreenCast::Failure::Declined) << opened.error;
    }
}

// A portal that does not answer what it offers keeps no one waiting once
// the question is given up (a wizard closed meanwhile).
TEST_F(PortalScreenCastReplies, AGivenUpQuestionOfWhatIsOfferedEndsAtOnce)
{
    m_portal.setPropertiesUnanswered(true);
    kv::Cancellation cancel;
    QElapsedTimer asked;
    asked.start();
    std::thread stop([&] {
        QThread::msleep(100);
        cancel.cancel();
    });
    const PortalScreenCast::Offer offer = PortalScreenCast::query(m_bus->address(), &cancel);
    stop.join();
    EXPECT_FALSE(offer.available);
    EXPECT_LT(asked.elapsed(), 2000); // each of three calls would wait 10 s
}

// The desktop's own stop of the sharing closes the session: it counts as
// closed only when the portal says it no longer holds it, not while the
// portal is silent or gone.
TEST_F(PortalScreenCastReplies, ASessionIsClosedOnlyWhenThePortalSaysItHasGone)
{
    std::string why;
    auto cast = PortalScreenCast::open(request(), &why);
    ASSERT_TRUE(cast) << why;
    EXPECT_FALSE(cast->sessionClosed());
    m_portal.setPropertiesUnanswered(true);
    EXPECT_FALSE(cast->sessionClosed());
    m_portal.setPropertiesUnanswered(false);
    m_portal.closeSessions();
    EXPECT_TRUE(cast->sessionClosed());
    QDBusConnection::disconnectFromBus(kDesktop); // the portal goes
    // Its name is gone once the bus has seen its connection close; until
    // then its last messages may still be answered.
    {
        const QString name = QStringLiteral("portal watcher");
        QDBusConnection watcher
            = QDBusConnection::connectToBus(QString::fromStdString(m_bus->address()), name);
        QDeadlineTimer limit(std::chrono::seconds(30));
        while (watcher.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"))
            && !limit.hasExpired())
            QThread::msleep(10);
        QDBusConnection::disconnectFromBus(name);
    }
    EXPECT_FALSE(cast->sessionClosed());
}

// Ending a session does not wait for the portal: one that never answers
// its Close still gets it, and the session ends at once, not after the
// seconds a blocking call would wait (the time bound only stands for "far
// less than that wait").
TEST_F(PortalScreenCastReplies, EndingASessionDoesNotWaitForThePortal)
{
    m_portal.setCloseUnanswered(true);
    std::string why;
    auto cast = PortalScreenCast::open(request(), &why);
    ASSERT_TRUE(cast) << why;
    QElapsedTimer ending;
    ending.start();
    cast.reset();
    EXPECT_LT(ending.elapsed(), 4000); // a blocking Close waits 5 s
    QDeadlineTimer deadline(60000); // only against a hang
    while (!m_portal.calls().count(QStringLiteral("Close")) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(m_portal.calls().count(QStringLiteral("Close")));
}

} // namespace
