// The desktop switches for effects, each against a private store or a
// stand-in service: GNOME's animations in a GSettings key file under a
// private config folder, KDE's and Xfce's compositors over a private D-Bus
// bus with the stand-in services. Never the machine's own desktop.
#include "platform/desktop_effects.h"

#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

using E = DesktopEffect;

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "kv_platform_tests";
    static char* argv[] = { name, nullptr };
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Reads lines of a running program's output until `count` have come (or a
// minute has passed: the limit only guards against a hang).
QStringList ReadLines(QProcess& process, QStringList& lines, int count)
{
    QElapsedTimer clock;
    clock.start();
    while (lines.size() < count && clock.elapsed() < 60000) {
        if (process.canReadLine())
            lines << QString::fromUtf8(process.readLine()).trimmed();
        else if (!process.waitForReadyRead(1000) && process.state() == QProcess::NotRunning)
            break;
    }
    return lines;
}

// A bus of our own (no services to start on demand) and the stand-in
// services on it.
class PrivateBus {
public:
    PrivateBus()
    {
        const std::string config = (m_dir / "bus.conf").string();
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << m_dir.path().string()
            << "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow "
               "receive_sender=\"*\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--config-file=") + QString::fromStdString(config), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        QStringList lines;
        ReadLines(m_daemon, lines, 1);
        address = lines.value(0).toStdString();
    }
    ~PrivateBus()
    {
        for (QProcess* p : { &m_services, &m_daemon }) {
            p->kill();
            p->waitForFinished();
        }
    }
    // Starts the stand-in services; true once they have their names.
    bool StartServices()
    {
        // The stand-in is no code under test: a thread-sanitizer build keeps
        // quiet about the libraries it runs on.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TSAN_OPTIONS"), QStringLiteral("report_bugs=0"));
        m_services.setProcessEnvironment(environment);
        m_services.start(QString(KV_FAKE_DESKTOP_BUS), { QString::fromStdString(address) });
        return ReadLines(m_services, m_said, 1).value(0) == QLatin1String("ready");
    }
    // The calls the services were asked for, after "ready".
    QStringList Calls(int count)
    {
        ReadLines(m_services, m_said, count + 1);
        return m_said.mid(1);
    }

    std::string address;

private:
    kvtest::TempDir m_dir;
    QProcess m_daemon;
    QProcess m_services;
    QStringList m_said;
};

TEST(DesktopEffects, TheDesktopComesFromTheCurrentDesktopList)
{
    const std::pair<const char*, DesktopKind> cases[] = {
        { "GNOME", DesktopKind::Gnome },
        { "ubuntu:GNOME", DesktopKind::Gnome },
        { "GNOME-Flashback:GNOME", DesktopKind::Gnome },
        { "KDE", DesktopKind::Kde },
        { "XFCE", DesktopKind::Xfce },
        { "X-Cinnamon", DesktopKind::Other },
        { "Unity:Unity7:ubuntu", DesktopKind::Other },
        { "", DesktopKind::Other },
        { ":", DesktopKind::Other },
    };
    for (auto [list, kind] : cases)
        EXPECT_EQ(desktopKindFrom(list), kind) << list;
    auto other = makeDesktopEffects(DesktopKind::Other);
    EXPECT_TRUE(other->DesktopName().empty());
    EXPECT_FALSE(other->Get(E::AllEffects).has_value());
    EXPECT_FALSE(other->Set(E::AllEffects, false));
    EXPECT_EQ(other->AccelerationLevel(), -1);
}

TEST(DesktopEffects, GnomeSwitchesItsAnimationsInTheSettingsStore)
{
    kvtest::TempDir config;
    kvtest::ScopedEnv backend("GSETTINGS_BACKEND", "keyfile");
    kvtest::ScopedEnv home("XDG_CONFIG_HOME", config.path().string());
    auto gnome = makeDesktopEffects(DesktopKind::Gnome);
    EXPECT_EQ(gnome->DesktopName(), "GNOME");
    EXPECT_EQ(gnome->Get(E::MenuAnimation), std::optional<bool>(true)) << "the schema's default";
    EXPECT_FALSE(gnome->Governs(E::MenuShadow));
    EXPECT_FALSE(gnome->Get(E::MenuShadow).has_value());
    EXPECT_FALSE(gnome->Set(E::GradientCaptions, false));

    ASSERT_TRUE(gnome->Set(E::MenuFade, false));
    EXPECT_EQ(gnome->Get(E::AllEffects), std::optional<bool>(false)) << "one switch for all of them";
    QFile keyfile(QString::fromStdString((config / "glib-2.0" / "settings" / "keyfile").string()));
    ASSERT_TRUE(keyfile.open(QIODevice::ReadOnly));
    const QByteArray stored = keyfile.readAll();
    EXPECT_TRUE(stored.contains("[org/gnome/desktop/interface]")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("enable-animations=false")) << stored.toStdString();
    ASSERT_TRUE(gnome->Set(E::MenuFade, true));
    EXPECT_EQ(gnome->Get(E::MenuFade), std::optional<bool>(true));

    // Without the settings program nothing can be read or changed.
    kvtest::TempDir empty;
    kvtest::ScopedEnv path("PATH", empty.path().string());
    EXPECT_FALSE(gnome->Get(E::AllEffects).has_value());
    EXPECT_FALSE(gnome->Set(E::AllEffects, false));
}

TEST(DesktopEffects, KdeAndXfceSwitchTheirCompositorOverTheBus)
{
    EnsureApp();
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";

    // Nobody on the bus yet: nothing to read or change.
    for (DesktopKind kind : { DesktopKind::Kde, DesktopKind::Xfce }) {
        auto absent = makeDesktopEffects(kind, bus.address);
        EXPECT_FALSE(absent->Get(E::AllEffects).has_value());
        EXPECT_FALSE(absent->Set(E::AllEffects, false));
    }

    ASSERT_TRUE(bus.StartServices());
    const struct {
        DesktopKind kind;
        const char* name;
        QStringList calls;
    } cases[] = {
        { DesktopKind::Kde, "KDE Plasma", { "suspend", "resume" } },
        { DesktopKind::Xfce, "Xfce",
            { "SetProperty xfwm4 /general/use_compositing false",
                "SetProperty xfwm4 /general/use_compositing true" } },
    };
    int calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto desktop = makeDesktopEffects(c.kind, bus.address);
        EXPECT_EQ(desktop->DesktopName(), c.name);
        EXPECT_EQ(desktop->Get(E::MenuShadow), std::optional<bool>(true));
        EXPECT_FALSE(desktop->Get(E::ListBoxSmoothScrolling).has_value()) << "not the compositor's";
        ASSERT_TRUE(desktop->Set(E::MenuShadow, false));
        EXPECT_EQ(desktop->Get(E::AllEffects), std::optional<bool>(false));
        ASSERT_TRUE(desktop->Set(E::AllEffects, true));
        EXPECT_EQ(desktop->Get(E::MenuFade), std::optional<bool>(true));
        calls += 2;
        EXPECT_EQ(bus.Calls(calls).mid(calls - 2), c.calls);
    }

    // KWin on Wayland takes a suspend as done and composites on: no switch.
    auto wayland = makeDesktopEffects(DesktopKind::Kde, bus.address, DesktopSessionType::Wayland);
    EXPECT_EQ(wayland->DesktopName(), "KDE Plasma");
    EXPECT_TRUE(wayland->SwitchIgnoredHere());
    EXPECT_FALSE(wayland->Governs(E::AllEffects));
    EXPECT_FALSE(wayland->Get(E::AllEffects).has_value());
    EXPECT_FALSE(wayland->Set(E::AllEffects, false)) << "the bus would have taken it";
    for (DesktopKind kind : { DesktopKind::Kde, DesktopKind::Xfce })
        EXPECT_FALSE(makeDesktopEffects(kind, bus.address, DesktopSessionType::X11)->SwitchIgnoredHere());
}

} // namespace
} // namespace kv
