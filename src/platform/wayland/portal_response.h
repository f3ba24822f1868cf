// PortalResponse: waits for the Response signal of one portal request
// object, running a local event loop on the calling thread. Subscribe
// (construct) before making the call, so that a quick answer is not missed.
// A signal whose arguments are not (ua{sv}) is taken as a refusal.
//
// PortalLeftover: a session whose opening was given up (cancelled, or our
// own wait ran out) while the portal still had one of its requests pending,
// as while the desktop's chooser is open. Closing the session then would
// close the request under the chooser, which a desktop's portal backend may
// not survive: the leftover waits, on the application's thread, for the
// request's answer (the user's, or the portal's own time-out) and closes the
// session after it. Leftovers still waiting when the application ends go
// with it.
#pragma once

#include "platform/cancellation.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QEventLoop>
#include <QObject>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace kv {

class PortalResponse : public QObject {
    Q_OBJECT
public:
    PortalResponse(QDBusConnection connection, const QString& requestPath);
    ~PortalResponse() override;

    struct Answer {
        uint32_t response = 2; // 0 success, 1 cancelled by the user, 2 other
        QVariantMap results;
    };
    // The answer, or none after timeout or once cancel is cancelled.
    std::optional<Answer> wait(std::chrono::milliseconds timeout, const Cancellation* cancel = nullptr);
    // The answer if it came, with the signals already delivered to this
    // thread handled first.
    const std::optional<Answer>& answerSoFar();

private slots:
    void onResponse(const QDBusMessage& message);

private:
    QDBusConnection m_connection;
    QString m_path;
    QEventLoop m_loop;
    std::optional<Answer> m_answer;
};

class PortalLeftover : public QObject {
    Q_OBJECT
public:
    // Takes over connectionName's connection (disconnected when done) and
    // session (empty when the request was the one to create it: its answer
    // names it). pending: the request's method call when its reply had not
    // come either (an error reply means no answer will come). response: the
    // waiter the opening used, whose answer may have come meanwhile.
    static void leave(QDBusConnection connection, const QString& connectionName, const QString& session,
        const QString& requestPath, PortalResponse& response, std::optional<QDBusPendingCall> pending);
    // Leftovers waiting now.
    static int waiting();

private slots:
    void onResponse(const QDBusMessage& message);

private:
    PortalLeftover(QDBusConnection connection, const QString& connectionName, const QString& session,
        const QString& requestPath);
    ~PortalLeftover() override;
    // Closes the session (once) and goes.
    void finish();

    QDBusConnection m_connection;
    QString m_name;
    QString m_session;
    QString m_path;
    bool m_finished = false;
};

} // namespace kv
