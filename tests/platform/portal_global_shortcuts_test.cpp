// The recording hotkeys through the desktop portal's global shortcuts, on a
// private session bus with a stand-in portal on a connection of its own.
#include "platform/portal_global_shortcuts.h"

#include "support/private_session_bus.h"
#include "support/temp_dir.h"
#include "support/wayland/kwin_fake_input.h"
#include "support/wayland/wayland_desktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace kv {
namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
constexpr uint32_t WM_HOTKEY = 0x0312; // what the X11 grabs post as well

// A portal that answers each request at once, as a desktop does once the
// user agreed. It names each bound shortcut's trigger "desk:<preferred>".
class StandInPortal : public QDBusVirtualObject {
public:
    // Where the answers have another type than the portal's interface says.
    enum class WrongType {
        None,
        SessionHandle, // CreateSession names its session with a number
        BoundList, // BindShortcuts lists the bound shortcuts as `au`
        CreatedList, // CreateSession lists shortcuts as `as`
        ShortcutEntry, // the bound list's entries are (ss)
        Response, // the Response signal carries only the code
        TriggerText, // a bound shortcut's trigger_description is a number
    };

    bool offersShortcuts = true;
    bool answers = true;
    uint bindAnswer = 0;
    QString leftOut; // a shortcut id the desktop does not bind
    // Binds the shortcuts the session's creation names and lists them in
    // its answer, and answers BindShortcuts with none bound (as KDE Plasma 5
    // does); with bindsNothing it lists none anywhere.
    bool bindsAtCreation = false;
    bool bindsNothing = false;
    WrongType wrongType = WrongType::None;
    // Keeps the next BindShortcuts' Response back until sendHeld().
    bool holdBindAnswer = false;
    QDBusMessage held;

    int sessions = 0;
    int binds = 0;
    std::vector<QString> closed;
    QString lastSession;
    std::map<QString, QString> triggers; // of the last bind, by shortcut id
    std::map<QString, QString> descriptions;

    void Activate(QDBusConnection bus, const QString& session, const QString& id)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(kPortalPath, kShortcuts, QStringLiteral("Activated"));
        signal << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1) << QVariantMap();
        bus.send(signal);
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        if (message.interface() == QStringLiteral("org.freedesktop.portal.Session")) {
            closed.push_back(message.path());
            bus.send(message.createReply());
            return true;
        }
        if (message.interface() != kShortcuts || !offersShortcuts) {
            bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                QStringLiteral("No such interface")));
            return true;
        }
        // Requests and sessions are named after the caller and its tokens.
        QString caller = message.service().mid(1);
        caller.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
        const QString request
            = kPortalPath + "/request/" + caller + "/" + options.value("handle_token").toString();
        uint response = 0;
        QVariantMap results;
        bool bindAnswerHeld = false;
        if (message.member() == QStringLiteral("CreateSession")) {
            ++sessions;
            lastSession
                = kPortalPath + "/session/" + caller + "/" + options.value("session_handle_token").toString();
            results["session_handle"]
                = wrongType == WrongType::SessionHandle ? QVariant(7u) : QVariant(lastSession);
            if (options.contains("shortcuts") && bindsAtCreation) {
                PortalShortcutList asked;
                options.value("shortcuts").value<QDBusArgument>() >> asked;
                results["shortcuts"] = QVariant::fromValue(bindsNothing ? PortalShortcutList() : take(asked));
            }
            if (wrongType == WrongType::CreatedList)
                results["shortcuts"] = QStringList { "start-stop" };
        } else if (message.member() == QStringLiteral("BindShortcuts")) {
            ++binds;
            PortalShortcutList asked;
            message.arguments().at(1).value<QDBusArgument>() >> asked;
            const PortalShortcutList bound = take(asked);
            response = bindAnswer;
            results["shortcuts"] = QVariant::fromValue(bindsAtCreation ? PortalShortcutList() : bound);
            if (wrongType == WrongType::BoundList)
                results["shortcuts"] = QVariant::fromValue(QList<uint> { 1, 2 });
            if (wrongType == WrongType::ShortcutEntry) {
                results["shortcuts"]
                    = QVariant::fromValue(QList<std::pair<QString, QString>> { { "start-stop", "ALT+s" } });
            }
            bindAnswerHeld = holdBindAnswer;
        }
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        if (answers) {
            QDBusMessage signal = QDBusMessage::createSignal(
                request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << response;
            if (wrongType != WrongType::Response)
                signal << results;
            if (bindAnswerHeld)
                held = signal;
            else
                bus.send(signal);
        }
        return true;
    }

    void sendHeld(QDBusConnection bus) { bus.send(held); }

private:
    // Takes note of the shortcuts asked for; the ones it binds.
    PortalShortcutList take(const PortalShortcutList& asked)
    {
        triggers.clear();
        PortalShortcutList bound;
        for (const PortalShortcut& shortcut : asked) {
            const QString trigger = shortcut.properties.value("preferred_trigger").toString();
            triggers[shortcut.id] = trigger;
            descriptions[shortcut.id] = shortcut.properties.value("description").toString();
            const QVariant text
                = wrongType == WrongType::TriggerText ? QVariant(5) : QVariant("desk:" + trigger);
            if (shortcut.id != leftOut)
                bound.push_back({ shortcut.id, { { "trigger_description", text } } });
        }
        return bound;
    }
};

class PortalShortcuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcutList>();
        qDBusRegisterMetaType<std::pair<QString, QString>>();
        qDBusRegisterMetaType<QList<std::pair<QString, QString>>>();
        std::string why;
        m_bus = kvtest::PrivateSessionBus::start(&why);
        ASSERT_TRUE(m_bus) << why;
        const QString address = QString::fromStdString(m_bus->address());
        m_desktop = QDBusConnection::connectToBus(address, QStringLiteral("stand-in portal"));
        m_client = QDBusConnection::connectToBus(address, QStringLiteral("kelvo"));
        ASSERT_TRUE(m_desktop.isConnected());
        ASSERT_TRUE(m_client.isConnected());
        m_sink = RegisterWindow([this](const Message& m) { m_received.push_back(m); });
    }
    void TearDown() override
    {
        UnregisterWindow(m_sink);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDBusConnection::disconnectFromBus(QStringLiteral("kelvo"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in portal"));
    }

    // The stand-in takes the portal's name: the portal is there.
    void OfferPortal()
    {
        ASSERT_TRUE(m_desktop.registerVirtualObject(kPortalPath, &m_portal, QDBusConnection::SubPath));
        ASSERT_TRUE(m_desktop.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    template <typename Done> bool processUntil(Done done)
    {
        QDeadlineTimer deadline(60000); // only against a hang
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    static std::vector<HotkeyRequest> recordingKeys(int startKey = 'S')
    {
        return { { 759, 2, startKey, "start-stop", "Start or stop the recording" },
            { 758, 5, 'P', "pause-resume", "Pause or resume the recording" } };
    }

    int argc = 1;
    char arg0[8] = "kvtest";
    char* argv[2] = { arg0, nullptr };
    QCoreApplication m_app { argc, argv };
    std::unique_ptr<kvtest::PrivateSessionBus> m_bus;
    QDBusConnection m_desktop { QString() };
    QDBusConnection m_client { QString() };
    StandInPortal m_portal;
    WindowId m_sink = 0;
    std::vector<Message> m_received;
};

TEST_F(PortalShortcuts, BindsBothHotkeysAndTheirActivationPostsTheHotkeyMessage)
{
    OfferPortal();
    std::string why;
    auto shortcuts = PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY, &why);
    ASSERT_TRUE(shortcuts) << why;
    EXPECT_EQ(shortcuts->Bind(recordingKeys()), (std::vector<int> { 0, 0 }));
    EXPECT_EQ(m_portal.triggers,
        (std::map<QString, QString> { { "start-stop", "ALT+s" }, { "pause-resume", "CTRL+SHIFT+p" } }));
    EXPECT_EQ(m_portal.descriptions["start-stop"], "Start or stop the recording");
    EXPECT_EQ(shortcuts->TriggerText(759), "desk:ALT+s");
    EXPECT_EQ(shortcuts->TriggerText(758), "desk:CTRL+SHIFT+p");

    // Another session's shortcut goes first; only ours arrive, in order,
    // as the X11 grabs post them.
    m_portal.Activate(m_desktop, m_portal.lastSession + "x", "start-stop");
    m_portal.Activate(m_desktop, m_portal.lastSession, "start-stop");
    m_portal.Activate(m_desktop, m_portal.lastSession, "unknown");
    m_portal.Activate(m_desktop, m_portal.lastSession, "pause-resume");
    ASSERT_TRUE(processUntil([&] { return m_received.size() >= 2; }));
    // A last one of our own marks the end of the stream.
    m_portal.Activate(m_desktop, m_portal.lastSession, "start-stop");
    ASSERT_TRUE(processUntil([&] { return m_received.size() >= 3; }));
    ASSERT_EQ(m_received.size(), 3u);
    const uintptr_t ids[] = { 759, 758, 759 };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_received[i].target, m_sink);
        EXPECT_EQ(m_received[i].message, WM_HOTKEY);
        EXPECT_EQ(m_received[i].wparam, ids[i]);
        EXPECT_EQ(m_received[i].lparam, 0);
    }

    // The same keys again ask the desktop nothing; other keys take a new
    // session, and the old one is closed. (The session open() made to learn
    // that the portal is there gave way to the first Bind's.)
    EXPECT_EQ(shortcuts->Bind(recordingKeys()), (std::vector<int> { 0, 0 }));
    EXPECT_EQ(m_portal.binds, 1);
    EXPECT_EQ(m_portal.sessions, 2);
    const QString first = m_portal.lastSession;
    EXPECT_EQ(shortcuts->Bind(recordingKeys('R')), (std::vector<int> { 0, 0 }));
    EXPECT_EQ(m_portal.sessions, 3);
    EXPECT_EQ(m_portal.triggers["start-stop"], "ALT+r");
    ASSERT_TRUE(processUntil([&] { return m_portal.closed.size() == 2; }));
    EXPECT_EQ(m_portal.closed.back(), first);
    shortcuts.reset();
    ASSERT_TRUE(processUntil([&] { return m_portal.closed.size() == 3; }));
    EXPECT_EQ(m_portal.closed.back(), m_portal.lastSession);
}

// A desktop that binds the shortcuts named at the session's creation (and
// answers BindShortcuts with none) binds them there; one that binds none
// leaves them unbound, and binding again asks it again.
TEST_F(PortalShortcuts, ShortcutsBoundAtTheSessionsCreationAreTaken)
{
    m_portal.bindsAtCreation = true;
    OfferPortal();
    auto shortcuts = PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY);
    ASSERT_TRUE(shortcuts);
    EXPECT_EQ(shortcuts->Bind(recordingKeys()), (std::vector<int> { 0, 0 }));
    EXPECT_EQ(m_portal.binds, 0) << "asked twice: the desktop may open its settings";
    EXPECT_EQ(shortcuts->TriggerText(758), "desk:CTRL+SHIFT+p");
    m_portal.Activate(m_desktop, m_portal.lastSession, "pause-resume");
    ASSERT_TRUE(processUntil([&] { return !m_received.empty(); }));
    EXPECT_EQ(m_received[0].wparam, 758u);

    m_portal.bindsNothing = true;
    const std::vector<int> unbound { PortalGlobalShortcuts::kNotBound, PortalGlobalShortcuts::kNotBound };
    EXPECT_EQ(shortcuts->Bind(recordingKeys('R')), unbound);
    EXPECT_EQ(m_portal.binds, 1);
    EXPECT_EQ(shortcuts->Bind(recordingKeys('R')), unbound);
    EXPECT_EQ(m_portal.binds, 2);
    // Once the desktop allows it, they are bound.
    m_portal.bindsNothing = false;
    EXPECT_EQ(shortcuts->Bind(recordingKeys('R')), (std::vector<int> { 0, 0 }));
    EXPECT_EQ(m_portal.triggers["start-stop"], "ALT+r");
}

// A hotkey the desktop refused or did not answer for is asked for again at
// the next Bind; an answer that comes after the time limit is taken.
TEST_F(PortalShortcuts, OnlyBoundHotkeysAreKeptAndALateAnswerIsTaken)
{
    OfferPortal();
    auto shortcuts = PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY);
    ASSERT_TRUE(shortcuts);
    shortcuts->setAnswerTimeout(500); // the answer is kept back in this test
    m_portal.bindAnswer = 1;
    EXPECT_EQ(shortcuts->Bind(recordingKeys()), (std::vector<int> { 1, 1 }));
    m_portal.bindAnswer = 0;
    m_portal.holdBindAnswer = true;
    const std::vector<int> noAnswer { PortalGlobalShortcuts::kNoAnswer, PortalGlobalShortcuts::kNoAnswer };
    EXPECT_EQ(shortcuts->Bind(recordingKeys()), noAnswer);
    EXPECT_EQ(m_portal.binds, 2);
    const QString session = m_portal.lastSession;

    // The user accepts after the time limit.
    m_portal.sendHeld(m_desktop);
    m_portal.holdBindAnswer = false;
    const auto bound = [&] {
        m_portal.Activate(m_desktop, session, "start-stop");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return !m_received.empty();
    };
    ASSERT_TRUE(processUntil(bound));
    EXPECT_EQ(m_received[0].wparam, 759u);
    EXPECT_EQ(shortcuts->Bind(recordingKeys()), (std::vector<int> { 0, 0 }));
    EXPECT_EQ(m_portal.binds, 2);
    EXPECT_EQ(shortcuts->TriggerText(759), "desk:ALT+s");
}

// Answers of another type than the portal's interface says are the desktop
// saying no (read as the expected type, some crash the bus library).
TEST_F(PortalShortcuts, AnswersOfAnotherTypeAreARefusal)
{
    using Wrong = StandInPortal::WrongType;
    OfferPortal();
    {
        m_portal.wrongType = Wrong::SessionHandle;
        std::string why;
        EXPECT_FALSE(PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY, &why));
        EXPECT_NE(why.find("no session"), std::string::npos) << why;
    }
    const struct {
        const char* what;
        Wrong wrong;
        bool bindsAtCreation;
        std::vector<int> results;
    } cases[] = {
        { "bound list of numbers", Wrong::BoundList, false, { 2, 2 } },
        { "bound list of other entries", Wrong::ShortcutEntry, false, { 2, 2 } },
        { "created list of strings", Wrong::CreatedList, true, { 2, 2 } },
        { "a response without results", Wrong::Response, false, { 2, 2 } },
        // Only the text is of another type: the shortcut is bound.
        { "a trigger text of a number", Wrong::TriggerText, false, { 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_portal.wrongType = Wrong::None;
        auto shortcuts = PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY);
        ASSERT_TRUE(shortcuts);
        // A response that is not seen would wait this long: it must not.
        shortcuts->setAnswerTimeout(120000);
        m_portal.wrongType = c.wrong;
        m_portal.bindsAtCreation = c.bindsAtCreation;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(shortcuts->Bind(recordingKeys()), c.results);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        EXPECT_EQ(shortcuts->TriggerText(759), "");
    }
}

// Every way the desktop can leave a hotkey unbound is reported as such, and
// an unbound hotkey posts nothing.
TEST_F(PortalShortcuts, AHotkeyTheDesktopDidNotBindIsAnError)
{
    OfferPortal();
    // A witness bound under another id: its message comes after whatever
    // the activations before it posted.
    auto witness = PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY);
    ASSERT_TRUE(witness);
    ASSERT_EQ(witness->Bind({ { 1, 2, 'W', "start-stop", "witness" } }), std::vector<int> { 0 });
    const QString witnessSession = m_portal.lastSession;

    const struct {
        const char* what;
        uint answer;
        const char* leftOut;
        bool answers;
        int startKey;
        std::vector<int> results;
    } cases[] = {
        { "the user cancelled", 1, "", true, 'S', { 1, 1 } },
        { "the desktop failed", 2, "", true, 'S', { 2, 2 } },
        { "one left out", 0, "pause-resume", true, 'S', { 0, PortalGlobalShortcuts::kNotBound } },
        { "a key outside the table", 0, "", true, 255, { PortalGlobalShortcuts::kNoSuchKey, 0 } },
        { "no answer", 0, "", false, 'S',
            { PortalGlobalShortcuts::kNoAnswer, PortalGlobalShortcuts::kNoAnswer } },
    };
    const char* names[] = { "start-stop", "pause-resume" };
    for (const auto& c : cases) {
        m_portal.answers = true;
        auto shortcuts = PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY);
        ASSERT_TRUE(shortcuts) << c.what;
        shortcuts->setAnswerTimeout(500); // nothing comes in the last case
        m_portal.bindAnswer = c.answer;
        m_portal.leftOut = c.leftOut;
        m_portal.answers = c.answers;
        EXPECT_EQ(shortcuts->Bind(recordingKeys(c.startKey)), c.results) << c.what;
        m_received.clear();
        for (size_t i = 0; i < 2; ++i)
            if (c.results[i] != 0)
                m_portal.Activate(m_desktop, m_portal.lastSession, names[i]);
        m_portal.Activate(m_desktop, witnessSession, "start-stop");
        ASSERT_TRUE(processUntil([&] { return !m_received.empty(); })) << c.what;
        ASSERT_EQ(m_received.size(), 1u) << c.what << ": an unbound hotkey posted its message "
                                         << m_received.back().wparam << " " << m_received.front().wparam;
        EXPECT_EQ(m_received[0].wparam, 1u);
    }
}

// Without the portal, or with a portal that has no global shortcuts (as on
// a desktop whose portal offers only the screen cast), there are no hotkeys.
TEST_F(PortalShortcuts, WithoutTheShortcutsOfAPortalThereAreNoHotkeys)
{
    std::string why;
    EXPECT_FALSE(PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY, &why));
    EXPECT_NE(why.find("no global shortcuts"), std::string::npos) << why;

    m_portal.offersShortcuts = false;
    OfferPortal();
    why.clear();
    EXPECT_FALSE(PortalGlobalShortcuts::open(m_client, m_sink, WM_HOTKEY, &why));
    EXPECT_NE(why.find("UnknownMethod"), std::string::npos) << why;
    EXPECT_EQ(m_portal.sessions, 0);

    // A bus that is not there, and a session without a display.
    EXPECT_FALSE(PortalGlobalShortcuts::open(QDBusConnection(QStringLiteral("none")), m_sink, WM_HOTKEY));
    why.clear();
    EXPECT_FALSE(openHotkeyService(DesktopSessionType::None, m_sink, WM_HOTKEY, &why));
    EXPECT_FALSE(why.empty());
}

// The same through the portal of a real desktop: KDE's (KWin and its portal
// backend on a private headless desktop, support/wayland/wayland_desktop.h).
// The desktop binds the hotkeys, and a press made through its own shortcut
// service, or of the keys on its keyboard (KWin's test input), posts the
// hotkey's message.
class ShortcutsOnKde : public PortalShortcuts { };

TEST_F(ShortcutsOnKde, TheRecordingHotkeysAreBoundAndTheirPressesArrive)
{
    kvtest::TempDir dir;
    std::string why;
    auto desktop = kvtest::WaylandDesktop::startKde(dir.path(), &why, true);
    ASSERT_TRUE(desktop) << "the KDE test desktop did not start: " << why;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(
            QString::fromStdString(desktop->busAddress()), QStringLiteral("kde"));
        auto shortcuts = PortalGlobalShortcuts::open(bus, m_sink, WM_HOTKEY, &why);
        ASSERT_TRUE(shortcuts) << why << desktop->logs();
        EXPECT_EQ(shortcuts->Bind(recordingKeys()), (std::vector<int> { 0, 0 })) << desktop->logs();
        EXPECT_EQ(shortcuts->TriggerText(759), "Alt+S");
        EXPECT_EQ(shortcuts->TriggerText(758), "Ctrl+Shift+P");

        // The desktop's shortcut service holds them under the session; a
        // press there reaches us.
        const std::string components = desktop->busCall(
            { "org.kde.KGlobalAccel.allComponents" }, "/kglobalaccel", "org.kde.kglobalaccel");
        const auto at = components.find("\"/component/kelvo");
        ASSERT_NE(at, std::string::npos) << components;
        const std::string component = components.substr(at + 1, components.find('"', at + 1) - at - 1);
        for (const auto& [name, id] : { std::pair<const char*, uintptr_t> { "start-stop", 759 },
                 { "pause-resume", 758 }, { "start-stop", 759 } }) {
            SCOPED_TRACE(name);
            const size_t before = m_received.size();
            EXPECT_FALSE(desktop
                             ->busCall({ "org.kde.kglobalaccel.Component.invokeShortcut",
                                           std::string("string:") + name },
                                 component, "org.kde.kglobalaccel")
                             .empty());
            ASSERT_TRUE(processUntil([&] { return m_received.size() > before; }));
            EXPECT_EQ(m_received.back().target, m_sink);
            EXPECT_EQ(m_received.back().message, WM_HOTKEY);
            EXPECT_EQ(m_received.back().wparam, id);
        }

        auto keyboard = kvtest::KwinFakeInput::connect(*desktop, &why);
        ASSERT_TRUE(keyboard) << why;
        using Keys = kvtest::KwinFakeInput;
        const struct {
            unsigned key;
            std::initializer_list<unsigned> modifiers;
            uintptr_t id;
        } presses[] = { { Keys::kS, { Keys::kLeftAlt }, 759 },
            { Keys::kP, { Keys::kLeftCtrl, Keys::kLeftShift }, 758 }, { Keys::kS, { Keys::kLeftAlt }, 759 } };
        for (const auto& press : presses) {
            SCOPED_TRACE(press.id);
            const size_t before = m_received.size();
            ASSERT_TRUE(keyboard->press(press.key, press.modifiers));
            ASSERT_TRUE(processUntil([&] { return m_received.size() > before; })) << desktop->logs();
            EXPECT_EQ(m_received.size(), before + 1);
            EXPECT_EQ(m_received.back().wparam, press.id);
        }
        // A key without the hotkey's modifiers is no hotkey: only the
        // hotkey pressed after it arrives (the desktop keeps their order).
        const size_t before = m_received.size();
        ASSERT_TRUE(keyboard->press(Keys::kS));
        ASSERT_TRUE(keyboard->press(Keys::kP, { Keys::kLeftCtrl, Keys::kLeftShift }));
        ASSERT_TRUE(
            processUntil([&] { return m_received.size() > before && m_received.back().wparam == 758; }));
        EXPECT_EQ(m_received.size(), before + 1);
        shortcuts.reset();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("kde"));
}

TEST(PortalTriggers, AreTheModifiersAndTheKeysymName)
{
    const struct {
        int code, key;
        const char* trigger;
    } cases[] = {
        { 0, 'A', "a" },
        { 1, 123, "CTRL+F12" },
        { 7, '5', "CTRL+ALT+SHIFT+5" },
        { 6, 33, "ALT+SHIFT+Prior" },
        { 9, 13, "Return" }, // another code: no modifier
        { 2, 255, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortalGlobalShortcuts::PreferredTrigger(c.code, c.key), c.trigger)
            << c.code << " " << c.key;
}

} // namespace
} // namespace kv
