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

QString pathOf(const QVariant& value)
{
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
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
    // Requests answer on objects of their own; the answer is matched to its
    // request by path, whatever order the call's reply and it arrive in.
    m_bus.connect(kService, QString(), QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap, QDBusMessage)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("Activated"), this,
        SLOT(onActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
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
    if (!portal->CreateSession(why))
        return nullptr;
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
    const QDBusMessage& call, std::string* why)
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

bool PortalGlobalShortcuts::CreateSession(std::string* why)
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CreateSession"));
    call << QVariantMap { { QStringLiteral("handle_token"), NextToken() },
        { QStringLiteral("session_handle_token"), NextToken() } };
    std::string reason;
    const auto answer = Request(call, &reason);
    if (answer && answer->first == 0)
        m_session = pathOf(answer->second.value(QStringLiteral("session_handle")));
    if (m_session.isEmpty()) {
        if (why)
            *why = "the desktop portal has no global shortcuts ("
                + (answer ? "answer " + std::to_string(answer->first) : reason) + ")";
        return false;
    }
    return true;
}

void PortalGlobalShortcuts::CloseSession()
{
    if (m_session.isEmpty())
        return;
    m_bus.call(QDBusMessage::createMethodCall(kService, m_session,
                   QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")),
        QDBus::NoBlock);
    m_session.clear();
    m_ids.clear();
    m_triggerTexts.clear();
}

std::vector<int> PortalGlobalShortcuts::Bind(const std::vector<HotkeyRequest>& keys)
{
    if (!m_bound.empty() && sameKeys(keys, m_bound) && !m_session.isEmpty())
        return m_results;
    std::vector<int> results(keys.size(), 0);
    // A session binds once: other keys take a new one.
    if (!m_bound.empty() || m_session.isEmpty()) {
        CloseSession();
        m_bound.clear();
        if (!CreateSession(nullptr)) {
            std::fill(results.begin(), results.end(), 2);
            return results;
        }
    }
    PortalShortcutList shortcuts;
    std::map<QString, size_t> indexOf;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string trigger = PreferredTrigger(keys[i].modifierCode, keys[i].virtualKey);
        if (trigger.empty()) {
            results[i] = kNoSuchKey;
            continue;
        }
        const QString id = QString::fromStdString(keys[i].name);
        shortcuts.push_back({ id,
            { { QStringLiteral("description"), QString::fromStdString(keys[i].description) },
                { QStringLiteral("preferred_trigger"), QString::fromStdString(trigger) } } });
        indexOf[id] = i;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(shortcuts) << QString()
         << QVariantMap { { QStringLiteral("handle_token"), NextToken() } };
    const auto answer = Request(call, nullptr);
    std::map<QString, int> ids;
    std::map<int, std::string> texts;
    if (answer && answer->first == 0) {
        PortalShortcutList bound;
        const QVariant list = answer->second.value(QStringLiteral("shortcuts"));
        if (list.canConvert<QDBusArgument>())
            list.value<QDBusArgument>() >> bound;
        for (const PortalShortcut& shortcut : bound) {
            const auto at = indexOf.find(shortcut.id);
            if (at == indexOf.end())
                continue;
            const HotkeyRequest& key = keys[at->second];
            ids[shortcut.id] = key.id;
            const QString text = shortcut.properties.value(QStringLiteral("trigger_description")).toString();
            if (!text.isEmpty())
                texts[key.id] = text.toStdString();
        }
    }
    for (const auto& [id, index] : indexOf) {
        if (!answer)
            results[index] = kNoAnswer;
        else if (answer->first != 0)
            results[index] = int(answer->first);
        else if (!ids.count(id))
            results[index] = kNotBound;
    }
    m_ids = std::move(ids);
    m_triggerTexts = std::move(texts);
    m_bound = keys;
    m_results = results;
    return results;
}

std::string PortalGlobalShortcuts::TriggerText(int id) const
{
    const auto it = m_triggerTexts.find(id);
    return it == m_triggerTexts.end() ? std::string() : it->second;
}

void PortalGlobalShortcuts::onResponse(uint response, const QVariantMap& results, const QDBusMessage& message)
{
    m_answers[message.path()] = { response, results };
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
