#include "platform/portal_global_shortcuts.h"

#include "platform/hotkey_keysyms.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace kv {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// A method call's own reply comes at once; only the Response waits for the user.
constexpr int kCallTimeoutMs = 30000;

bool sameKeys(const std::vector<HotkeyRequest>& a, const std::vector<HotkeyRequest>& b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const HotkeyRequest& x, const HotkeyRequest& y) {
            return x.id == y.id && x.modifierCode == y.modifierCode && x.virtualKey == y.virtualKey;
        });
}

// An object path as D-Bus defines it: "/" or "/"-separated non-empty
// elements of ASCII letters, digits and "_".
bool isObjectPath(const QString& path)
{
    if (path == QLatin1String("/"))
        return true;
    if (!path.startsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('/'))
        || path.contains(QLatin1String("//")))
        return false;
    return std::all_of(path.begin(), path.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == '/' || u == '_' || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
            || (u >= '0' && u <= '9');
    });
}

// The session a CreateSession answer names (an object path, which some
// desktops send as a string); empty when it names none.
QString sessionOf(const QVariantMap& results)
{
    const QVariant value = results.value(QStringLiteral("session_handle"));
    QString path;
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        path = value.value<QDBusObjectPath>().path();
    else if (value.userType() == QMetaType::QString)
        path = value.toString();
    return isObjectPath(path) ? path : QString();
}

// The shortcut list of an answer's results; empty when there is none, and
// none when the value is not of the list's type (read as that type, another
// type would crash the bus library).
std::optional<PortalShortcutList> shortcutsOf(const QVariantMap& results)
{
    const auto it = results.find(QStringLiteral("shortcuts"));
    if (it == results.end())
        return PortalShortcutList();
    if (it->userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = it->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(sa{sv})"))
        return std::nullopt;
    PortalShortcutList list;
    argument >> list;
    return list;
}

} // namespace

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

std::string PortalGlobalShortcuts::PreferredTrigger(int modifierCode, int virtualKey)
{
    const char* key = hotkeyKeysymName(virtualKey);
    if (!key)
        return {};
    std::string trigger;
    if (modifierCode >= 0 && modifierCode <= 7) {
        if (modifierCode & 1)
            trigger += "CTRL+";
        if (modifierCode & 2)
            trigger += "ALT+";
        if (modifierCode & 4)
            trigger += "SHIFT+";
    }
    return trigger + key;
}

PortalGlobalShortcuts::PortalGlobalShortcuts(QDBusConnection bus, WindowId target, uint32_t message)
    : m_bus(std::move(bus))
    , m_target(target)
    , m_message(message)
{
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<PortalShortcutList>();
    // The slot's argument types are looked up by name: known once registered.
    qRegisterMetaType<QDBusObjectPath>();
    // Requests answer on objects of their own; the answer is matched to its
    // request by path, whatever order the call's reply and it arrive in.
    // Taken whatever its arguments, so that an answer of another type is
    // seen (as a refusal) rather than waited for.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
        SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(kService, QString(), QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), this, SLOT(onResponse(QDBusMessage)));
}

std::unique_ptr<PortalGlobalShortcuts> PortalGlobalShortcuts::open(
    QDBusConnection bus, WindowId target, uint32_t message, std::string* why)
{
    if (!bus.isConnected()) {
        if (why)
            *why = "no session bus";
        return nullptr;
    }
    std::unique_ptr<PortalGlobalShortcuts> portal(new PortalGlobalShortcuts(std::move(bus), target, message));
    std::string reason;
    const auto answer = portal->CreateSession({}, &reason);
    if (!answer || answer->first != 0) {
        if (why)
            *why = "the desktop portal has no global shortcuts ("
                + (reason.empty() ? "answer " + std::to_string(answer->first) : reason) + ")";
        return nullptr;
    }
    return portal;
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    CloseSession();
}

QString PortalGlobalShortcuts::NextToken()
{
    // Unique among all requests and sessions of this connection, whichever
    // object makes them.
    static int tokens = 0;
    return QStringLiteral("kelvo%1").arg(++tokens);
}

std::optional<std::pair<uint, QVariantMap>> PortalGlobalShortcuts::Request(
    const QDBusMessage& call, std::string* why, QString* handleOut)
{
    // The reply is waited for in an event loop of our own with a timer of
    // our own: a reply that came before the loop ran is seen by the check,
    // and the wait ends at its limit whatever the bus library does.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QDBusPendingCall pending = m_bus.asyncCall(call, kCallTimeoutMs);
    {
        QDBusPendingCallWatcher watcher(pending);
        connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        timer.start(kCallTimeoutMs);
        while (!pending.isFinished() && timer.isActive())
            loop.exec();
    }
    if (!pending.isFinished()) {
        if (why)
            *why = "the desktop portal did not answer";
        return std::nullopt;
    }
    const QDBusReply<QDBusObjectPath> reply(pending);
    if (!reply.isValid()) {
        if (why)
            *why = (reply.error().name() + ": " + reply.error().message()).toStdString();
        return std::nullopt;
    }
    const QString handle = reply.value().path();
    if (handleOut)
        *handleOut = handle;
    connect(this, &PortalGlobalShortcuts::answered, &loop, &QEventLoop::quit);
    timer.start(m_answerTimeout);
    while (!m_answers.count(handle) && timer.isActive())
        loop.exec();
    const auto it = m_answers.find(handle);
    if (it == m_answers.end()) {
        if (why)
            *why = "the desktop portal did not answer";
        return std::nullopt;
    }
    auto answer = it->second;
    m_answers.erase(it);
    return answer;
}

std::optional<std::pair<uint, QVariantMap>> PortalGlobalShortcuts::CreateSession(
    const PortalShortcutList& shortcuts, std::string* why, QString* handle)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CreateSession"));
    QVariantMap options { { QStringLiteral("handle_token"), NextToken() },
        { QStringLiteral("session_handle_token"), NextToken() } };
    if (!shortcuts.isEmpty())
        options.insert(QStringLiteral("shortcuts"), QVariant::fromValue(shortcuts));
    call << options;
    auto answer = Request(call, why, handle);
    if (answer && answer->first == 0) {
        m_session = sessionOf(answer->second);
        if (m_session.isEmpty()) {
            if (why)
                *why = "the desktop portal named no session";
            answer->first = 2;
        }
    }
    return answer;
}

void PortalGlobalShortcuts::CloseSession()
{
    if (m_session.isEmpty())
        return;
    m_bus.send(QDBusMessage::createMethodCall(
        kService, m_session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    m_session.clear();
    m_ids.clear();
    m_triggerTexts.clear();
}

std::vector<int> PortalGlobalShortcuts::Bind(const std::vector<HotkeyRequest>& keys)
{
    // Only what the desktop bound is kept: a hotkey it left unbound,
    // refused or did not answer for is asked for again.
    const bool allBound = std::all_of(
        m_results.begin(), m_results.end(), [](int result) { return result == 0 || result == kNoSuchKey; });
    if (!m_bound.empty() && sameKeys(keys, m_bound) && !m_session.isEmpty() && allBound)
        return m_results;
    // A session binds once: the shortcuts take a new one.
    m_lateRequest.clear();
    CloseSession();
    m_bound.clear();
    m_results.clear();

    Asked asked { keys, {} };
    PortalShortcutList shortcuts;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string trigger = PreferredTrigger(keys[i].modifierCode, keys[i].virtualKey);
        if (trigger.empty())
            continue;
        const QString id = QString::fromStdString(keys[i].name);
        shortcuts.push_back({ id,
            { { QStringLiteral("description"), QString::fromStdString(keys[i].description) },
                { QStringLiteral("preferred_trigger"), QString::fromStdString(trigger) } } });
        asked.indexOf[id] = i;
    }
    if (shortcuts.isEmpty())
        return TakeAnswer(asked, std::pair<uint, QVariantMap> { 0, {} });

    QString handle;
    const auto created = CreateSession(shortcuts, nullptr, &handle);
    if (!created) {
        if (handle.isEmpty()) // the call itself failed
            return TakeAnswer(asked, std::pair<uint, QVariantMap> { 2, {} });
        m_lateRequest = handle;
        m_lateCreates = true;
        m_lateAsked = asked;
        return TakeAnswer(asked, std::nullopt);
    }
    if (created->first != 0)
        return TakeAnswer(asked, created);
    // A desktop that binds at the session's creation lists the shortcuts
    // there; another desktop is asked through BindShortcuts.
    const std::optional<PortalShortcutList> listed = shortcutsOf(created->second);
    if (!listed || !listed->isEmpty())
        return TakeAnswer(asked, created);

    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap { { QStringLiteral("handle_token"), NextToken() } };
    handle.clear();
    const auto answer = Request(call, nullptr, &handle);
    if (!answer && !handle.isEmpty()) {
        m_lateRequest = handle;
        m_lateCreates = false;
        m_lateAsked = asked;
    }
    return TakeAnswer(asked, answer);
}

std::vector<int> PortalGlobalShortcuts::TakeAnswer(
    const Asked& asked, const std::optional<std::pair<uint, QVariantMap>>& answer)
{
    std::vector<int> results(asked.keys.size(), kNoSuchKey);
    std::map<QString, int> ids;
    std::map<int, std::string> texts;
    uint response = answer ? answer->first : 0;
    if (answer && response == 0) {
        const std::optional<PortalShortcutList> bound = shortcutsOf(answer->second);
        if (!bound)
            response = 2; // an answer of another type: the desktop said no
        for (const PortalShortcut& shortcut : bound.value_or(PortalShortcutList())) {
            const auto at = asked.indexOf.find(shortcut.id);
            if (at == asked.indexOf.end())
                continue;
            const HotkeyRequest& key = asked.keys[at->second];
            ids[shortcut.id] = key.id;
            const QVariant text = shortcut.properties.value(QStringLiteral("trigger_description"));
            if (text.userType() == QMetaType::QString && !text.toString().isEmpty())
                texts[key.id] = text.toString().toStdString();
        }
    }
    for (const auto& [id, index] : asked.indexOf) {
        if (!answer)
            results[index] = kNoAnswer;
        else if (response != 0)
            results[index] = int(response);
        else
            results[index] = ids.count(id) ? 0 : kNotBound;
    }
    if (response != 0)
        ids.clear();
    m_ids = std::move(ids);
    m_triggerTexts = std::move(texts);
    m_bound = asked.keys;
    m_results = results;
    return results;
}

std::string PortalGlobalShortcuts::TriggerText(int id) const
{
    const auto it = m_triggerTexts.find(id);
    return it == m_triggerTexts.end() ? std::string() : it->second;
}

void PortalGlobalShortcuts::onResponse(const QDBusMessage& message)
{
    std::pair<uint, QVariantMap> answer { 2, {} }; // another type: the desktop said no
    const QList<QVariant> arguments = message.arguments();
    if (message.signature() == QLatin1String("ua{sv}") && arguments.size() == 2)
        answer = { arguments[0].toUInt(), qdbus_cast<QVariantMap>(arguments[1]) };
    if (!m_lateRequest.isEmpty() && message.path() == m_lateRequest) {
        // The user answered after the time limit: what the desktop bound
        // then works from now on.
        m_lateRequest.clear();
        if (m_lateCreates) {
            if (answer.first != 0)
                return;
            m_session = sessionOf(answer.second);
            const std::optional<PortalShortcutList> listed = shortcutsOf(answer.second);
            // Where the desktop binds only through BindShortcuts, the next
            // Bind asks it.
            if (m_session.isEmpty() || (listed && listed->isEmpty()))
                return;
        }
        TakeAnswer(m_lateAsked, answer);
        return;
    }
    m_answers[message.path()] = answer;
    emit answered();
}

void PortalGlobalShortcuts::onActivated(
    const QDBusObjectPath& session, const QString& shortcutId, qulonglong, const QVariantMap&)
{
    if (session.path() != m_session)
        return;
    const auto it = m_ids.find(shortcutId);
    if (it != m_ids.end())
        PostMessage(m_target, m_message, uintptr_t(it->second), 0);
}

} // namespace kv
