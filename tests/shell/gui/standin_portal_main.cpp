// A stand-in desktop portal for the program's GUI tests, on the D-Bus bus
// whose address is the first argument. It behaves as a desktop seen on real
// machines does:
// - ScreenCast (version 4) offers the source types given by
//   "--source-types N" (default 3: monitors and windows) and every pointer
//   mode; CreateSession and SelectSources answer at once, while Start never
//   answers, as when the desktop's chooser stays open;
// - GlobalShortcuts (version 1) answers BindShortcuts with success and an
//   empty list: the desktop bound nothing.
// Prints "ready" once the name is taken, then one line per call ("Start",
// "BindShortcuts", "Close" ...). Runs until killed.
#include "platform/portal_global_shortcuts.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Portal : public QDBusVirtualObject {
public:
    uint sourceTypes = 3;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        Say(message.member());
        if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties"))
            return Property(message, bus);
        if (message.interface() == QStringLiteral("org.freedesktop.portal.Session")) {
            bus.send(message.createReply());
            return true;
        }
        if (message.interface() != kScreenCast && message.interface() != kShortcuts)
            return Refuse(message, bus);
        // Requests and sessions are named after the caller and its tokens.
        QString caller = message.service().mid(1);
        caller.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().last());
        const QString request = kPath + "/request/" + caller + "/" + options.value("handle_token").toString();
        bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QVariantMap results;
        if (message.member() == QStringLiteral("CreateSession"))
            results["session_handle"]
                = kPath + "/session/" + caller + "/" + options.value("session_handle_token").toString();
        else if (message.member() == QStringLiteral("BindShortcuts"))
            results["shortcuts"] = QVariant::fromValue(kv::PortalShortcutList {});
        else if (message.member() == QStringLiteral("Start"))
            return true; // the chooser stays open
        QDBusMessage signal = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << uint(0) << results;
        bus.send(signal);
        return true;
    }

private:
    bool Property(const QDBusMessage& message, const QDBusConnection& bus)
    {
        const QString interface = message.arguments().value(0).toString();
        const QString name = message.arguments().value(1).toString();
        QVariant value;
        if (interface == kScreenCast) {
            if (name == QStringLiteral("version"))
                value = uint(4);
            else if (name == QStringLiteral("AvailableSourceTypes"))
                value = sourceTypes;
            else if (name == QStringLiteral("AvailableCursorModes"))
                value = uint(7);
        } else if (interface == kShortcuts && name == QStringLiteral("version")) {
            value = uint(1);
        }
        if (message.member() != QStringLiteral("Get") || !value.isValid())
            return Refuse(message, bus);
        bus.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }

    static bool Refuse(const QDBusMessage& message, const QDBusConnection& bus)
    {
        bus.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("No such method")));
        return true;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    qDBusRegisterMetaType<kv::PortalShortcut>();
    qDBusRegisterMetaType<kv::PortalShortcutList>();
    Portal portal;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--source-types") == 0)
            portal.sourceTypes = uint(std::stoul(argv[i + 1]));
    QDBusConnection bus
        = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("portal"));
    if (!bus.registerVirtualObject(kPath, &portal, QDBusConnection::SubPath)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        Say(QStringLiteral("failed: ") + bus.lastError().message());
        return 1;
    }
    Say(QStringLiteral("ready"));
    return app.exec();
}
