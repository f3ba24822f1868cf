// PortalResponse: waits for the Response signal of one portal request
// object, running a local event loop on the calling thread. Subscribe
// (construct) before making the call, so that a quick answer is not missed.
// A signal whose arguments are not (ua{sv}) is taken as a refusal.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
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
    // The answer, or none after timeout.
    std::optional<Answer> wait(std::chrono::milliseconds timeout);

private slots:
    void onResponse(const QDBusMessage& message);

private:
    QDBusConnection m_connection;
    QString m_path;
    QEventLoop m_loop;
    std::optional<Answer> m_answer;
};

} // namespace kv
