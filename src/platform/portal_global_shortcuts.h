// PortalGlobalShortcuts: hotkeys as global shortcuts of the desktop portal
// (org.freedesktop.portal.GlobalShortcuts on the session bus), the only
// hotkeys a Wayland desktop gives a program. open() creates a portal session
// to learn that the portal is there; Bind asks the desktop to bind the
// shortcuts, each with our key as its preferred trigger (the desktop may ask
// the user, who may pick another key or refuse), in a session of their own:
// the shortcuts go with the session's creation, which some desktops bind at
// once (KDE Plasma 5 binds only those and answers a later BindShortcuts with
// none), and else through BindShortcuts. An Activated signal of the session
// posts the hotkey's message as the X11 grabs do.
//
// Every answer of the portal is checked for its D-Bus type before it is
// read; an answer of another type counts as the desktop's refusal.
//
// Threads: GUI thread only. open() and Bind wait for the portal's answers in
// a local event loop.
#pragma once

#include "platform/hotkey_service.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <map>
#include <optional>
#include <utility>

class QDBusMessage;
class QDBusObjectPath;

namespace kv {

// One entry of the portal's shortcut lists (D-Bus a(sa{sv})): the id and its
// properties ("description", "preferred_trigger", "trigger_description").
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcutList = QList<PortalShortcut>;
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

class PortalGlobalShortcuts : public QObject, public HotkeyService {
    Q_OBJECT
public:
    // Bind's codes besides the portal's own answers (1 the user cancelled,
    // 2 the desktop failed).
    static constexpr int kNoSuchKey = -1; // not a key of the hotkey table
    static constexpr int kNoAnswer = -2; // the portal did not answer in time
    static constexpr int kNotBound = -3; // the desktop left the shortcut out

    // Creates a portal session on `bus`. None when the bus has no portal or
    // the portal has no global shortcuts; `why` then says which.
    static std::unique_ptr<PortalGlobalShortcuts> open(
        QDBusConnection bus, WindowId target, uint32_t message, std::string* why = nullptr);
    // Closes the session: its shortcuts stop.
    ~PortalGlobalShortcuts() override;

    // Binding the same keys again asks the desktop nothing once it bound
    // them all; otherwise (other keys, or a hotkey left unbound, refused or
    // unanswered) it asks anew in a new session that replaces the old one
    // and its shortcuts. An answer that comes after the time limit is still
    // taken: the shortcuts it binds work from then on, and binding the same
    // keys again then answers with them.
    std::vector<int> Bind(const std::vector<HotkeyRequest>& keys) override;
    std::string TriggerText(int id) const override;

    // The trigger the desktop is asked for, as "CTRL+ALT+s"; empty for a
    // key outside the hotkey table.
    static std::string PreferredTrigger(int modifierCode, int virtualKey);

    // How long to wait for an answer, ms; the default leaves the user time
    // to answer the desktop's question.
    void setAnswerTimeout(int ms) { m_answerTimeout = ms; }

signals:
    void answered();

private slots:
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusObjectPath& session, const QString& shortcutId, qulonglong timestamp,
        const QVariantMap& options);

private:
    PortalGlobalShortcuts(QDBusConnection bus, WindowId target, uint32_t message);
    // Creates a session, with the shortcuts to bind when there are any: the
    // portal's answer (an answer naming no session counts as refused), or
    // none as Request says. `handle` as for Request.
    std::optional<std::pair<uint, QVariantMap>> CreateSession(
        const PortalShortcutList& shortcuts, std::string* why, QString* handle = nullptr);
    void CloseSession();
    // Calls a portal method that answers with a Response signal of the
    // request object it returns; none when the call failed or no answer
    // came in time (`why` says which). `handle`: the request's path, once
    // the call's reply named it.
    std::optional<std::pair<uint, QVariantMap>> Request(
        const QDBusMessage& call, std::string* why, QString* handle = nullptr);
    QString NextToken();
    // What a Bind asked for, to read an answer against.
    struct Asked {
        std::vector<HotkeyRequest> keys;
        std::map<QString, size_t> indexOf; // shortcut id -> index in keys
    };
    // Takes the answer to binding `asked` (none: no answer in time): the
    // shortcuts it binds and the result per key.
    std::vector<int> TakeAnswer(
        const Asked& asked, const std::optional<std::pair<uint, QVariantMap>>& answer);

    QDBusConnection m_bus;
    WindowId m_target;
    uint32_t m_message;
    QString m_session; // object path; empty without a session
    std::map<QString, std::pair<uint, QVariantMap>> m_answers; // by request path
    std::vector<HotkeyRequest> m_bound; // what was last asked for
    std::vector<int> m_results; // and the answers per key
    // A request of the last Bind whose answer did not come in time, and
    // whether it creates the session.
    QString m_lateRequest;
    bool m_lateCreates = false;
    Asked m_lateAsked;
    std::map<QString, int> m_ids; // shortcut id -> hotkey id
    std::map<int, std::string> m_triggerTexts;
    int m_answerTimeout = 180000;
};

} // namespace kv

Q_DECLARE_METATYPE(kv::PortalShortcut)
