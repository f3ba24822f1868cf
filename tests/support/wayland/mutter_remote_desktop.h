// MutterPointer: the pointer and keyboard of a headless mutter
// (WaylandDesktop's GNOME desktop), driven through mutter's own remote
// desktop interface. A headless
// mutter has no pointer until a remote desktop session makes one; the
// session moves it to absolute positions of the monitor, through a screen
// cast of the monitor that goes with the session (mutter places the pointer
// relative to a stream). Header-only; a QCoreApplication must exist.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace kvtest {

class MutterPointer {
public:
    // Starts a remote desktop session of mutter's on the bus at busAddress,
    // with a screen cast of its virtual monitor; none when mutter refused,
    // with the reason in why.
    static std::unique_ptr<MutterPointer> start(const std::string& busAddress, std::string* why)
    {
        static int connections = 0;
        std::unique_ptr<MutterPointer> pointer(new MutterPointer);
        MutterPointer& p = *pointer;
        p.m_name = QStringLiteral("kv-mutter-pointer-%1").arg(++connections);
        p.m_bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), p.m_name);
        auto fail = [&](const QString& what, const QDBusMessage& reply) {
            if (why)
                *why = (what + ": " + reply.errorMessage()).toStdString();
            return nullptr;
        };
        QDBusMessage reply = p.call(QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
            QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
            QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession"), {});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return fail(QStringLiteral("no remote desktop session"), reply);
        p.m_session = reply.arguments().value(0).value<QDBusObjectPath>().path();
        reply = p.call(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), p.m_session,
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
            { QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), QStringLiteral("SessionId") });
        if (reply.type() != QDBusMessage::ReplyMessage)
            return fail(QStringLiteral("no remote desktop session id"), reply);
        const QString id = reply.arguments().value(0).value<QDBusVariant>().variant().toString();
        reply = p.call(QStringLiteral("org.gnome.Mutter.ScreenCast"),
            QStringLiteral("/org/gnome/Mutter/ScreenCast"), QStringLiteral("org.gnome.Mutter.ScreenCast"),
            QStringLiteral("CreateSession"),
            { QVariantMap { { QStringLiteral("remote-desktop-session-id"), id } } });
        if (reply.type() != QDBusMessage::ReplyMessage)
            return fail(QStringLiteral("no screen cast session"), reply);
        const QString cast = reply.arguments().value(0).value<QDBusObjectPath>().path();
        reply = p.call(QStringLiteral("org.gnome.Mutter.ScreenCast"), cast,
            QStringLiteral("org.gnome.Mutter.ScreenCast.Session"), QStringLiteral("RecordMonitor"),
            { QStringLiteral("Meta-0"), QVariantMap() });
        if (reply.type() != QDBusMessage::ReplyMessage)
            return fail(QStringLiteral("the monitor is not recorded"), reply);
        p.m_stream = reply.arguments().value(0).value<QDBusObjectPath>().path();
        reply = p.call(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), p.m_session,
            QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), QStringLiteral("Start"), {});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return fail(QStringLiteral("the remote desktop session did not start"), reply);
        return pointer;
    }

    ~MutterPointer()
    {
        if (!m_session.isEmpty())
            call(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), m_session,
                QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), QStringLiteral("Stop"), {});
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_name);
    }
    MutterPointer(const MutterPointer&) = delete;
    MutterPointer& operator=(const MutterPointer&) = delete;

    // Moves the pointer to (x, y) of the monitor. Until the session's
    // stream is up mutter refuses; tried again until it takes the motion
    // (a minute only guards against a hang).
    bool moveTo(double x, double y)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        for (;;) {
            const QDBusMessage reply = call(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), m_session,
                QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"),
                QStringLiteral("NotifyPointerMotionAbsolute"), { m_stream, x, y });
            if (reply.type() == QDBusMessage::ReplyMessage)
                return true;
            m_error = reply.errorMessage().toStdString();
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // A click of the left button where the pointer is.
    bool click()
    {
        for (const bool down : { true, false }) {
            const QDBusMessage reply = call(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), m_session,
                QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"),
                QStringLiteral("NotifyPointerButton"), { kLeftButton, down });
            if (reply.type() != QDBusMessage::ReplyMessage) {
                m_error = reply.errorMessage().toStdString();
                return false;
            }
        }
        return true;
    }

    // A press and release of the key with this X keysym, to the window
    // with the keyboard.
    bool key(unsigned keysym)
    {
        for (const bool down : { true, false }) {
            const QDBusMessage reply = call(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), m_session,
                QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"),
                QStringLiteral("NotifyKeyboardKeysym"), { keysym, down });
            if (reply.type() != QDBusMessage::ReplyMessage) {
                m_error = reply.errorMessage().toStdString();
                return false;
            }
        }
        return true;
    }

    // Why mutter last refused a motion, a click or a key.
    const std::string& lastError() const { return m_error; }

private:
    static constexpr int kLeftButton = 0x110; // the kernel's BTN_LEFT

    MutterPointer() = default;

    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
        const QString& method, const QList<QVariant>& args)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        return m_bus.call(message, QDBus::Block, 20000);
    }

    QString m_name;
    QDBusConnection m_bus { QString() };
    QString m_session, m_stream;
    std::string m_error;
};

} // namespace kvtest
