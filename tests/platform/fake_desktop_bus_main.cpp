// A stand-in for the desktop services that switch compositing, on the D-Bus
// bus whose address is the first argument: KWin's compositor
// (org.kde.KWin /Compositor, org.kde.kwin.Compositing: property active,
// suspend, resume) and xfconf (org.xfce.Xfconf /org/xfce/Xfconf:
// GetProperty, SetProperty; only channel xfwm4, /general/use_compositing).
// Both start with compositing on. Prints "ready" once both names are taken,
// then one line per call it was asked for. Runs until killed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusVariant>

#include <cstdio>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Compositor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Compositing")
    Q_PROPERTY(bool active READ active)
public:
    bool active() const { return m_active; }
public slots:
    void suspend()
    {
        m_active = false;
        Say(QStringLiteral("suspend"));
    }
    void resume()
    {
        m_active = true;
        Say(QStringLiteral("resume"));
    }

private:
    bool m_active = true;
};

class Xfconf : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
public slots:
    QDBusVariant GetProperty(const QString& channel, const QString& property)
    {
        if (!Known(channel, property))
            return {};
        return QDBusVariant(m_compositing);
    }
    void SetProperty(const QString& channel, const QString& property, const QDBusVariant& value)
    {
        if (!Known(channel, property))
            return;
        if (value.variant().typeId() != QMetaType::Bool) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("not a boolean"));
            return;
        }
        m_compositing = value.variant().toBool();
        Say(QStringLiteral("SetProperty %1 %2 %3").arg(channel, property, m_compositing ? "true" : "false"));
    }

private:
    bool Known(const QString& channel, const QString& property)
    {
        if (channel == QLatin1String("xfwm4") && property == QLatin1String("/general/use_compositing"))
            return true;
        sendErrorReply(QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound"), property);
        return false;
    }
    bool m_compositing = true;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QDBusConnection bus
        = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("fake"));
    Compositor compositor;
    Xfconf xfconf;
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties;
    if (!bus.registerObject(QStringLiteral("/Compositor"), &compositor, exported)
        || !bus.registerObject(QStringLiteral("/org/xfce/Xfconf"), &xfconf, exported)
        || !bus.registerService(QStringLiteral("org.kde.KWin"))
        || !bus.registerService(QStringLiteral("org.xfce.Xfconf"))) {
        Say(QStringLiteral("failed: ") + bus.lastError().message());
        return 1;
    }
    Say(QStringLiteral("ready"));
    return app.exec();
}

#include "fake_desktop_bus_main.moc"
