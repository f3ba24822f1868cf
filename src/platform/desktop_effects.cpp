/*
 * Reads and writes the one switch a desktop offers for its interface effects, choosing the
 * implementation from the desktop's name. The shared base class answers for single effects: it
 * first asks Governs() and only then reads or writes the switch, so an effect outside the switch
 * costs no call. GNOME is reached by running gsettings, KDE and Xfce by blocking D-Bus calls.
 * Failures and unexpected answers come back as an empty optional or false, and no setting is
 * remembered here, so a caller that wants to restore one must read it before changing it.
 */
#include "platform/desktop_effects.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>

#include <initializer_list>
#include <utility>

namespace kv {

namespace {

// A hang of the desktop's service or helper is cut off after this long.
constexpr int kAnswerLimitMs = 10000;

bool OneOf(DesktopEffect effect, std::initializer_list<DesktopEffect> effects)
{
    for (DesktopEffect e : effects)
        if (e == effect)
            return true;
    return false;
}

// No switch: every effect is unknown.
class NoDesktopEffects : public DesktopEffects {
public:
    std::optional<bool> Get(DesktopEffect) override { return std::nullopt; }
    bool Set(DesktopEffect, bool) override { return false; }
    int AccelerationLevel() override { return -1; }
    int SetAccelerationLevel(int) override { return -1; }
};

// One switch of the desktop that governs several effects.
class SwitchEffects : public DesktopEffects {
public:
    std::optional<bool> Get(DesktopEffect effect) override
    {
        return Governs(effect) ? ReadSwitch() : std::nullopt;
    }
    // Writing any governed effect writes the whole switch: turning off MenuFade on GNOME also
    // turns off ComboBoxAnimation. The short circuit keeps ungoverned effects from reaching the
    // desktop.
    bool Set(DesktopEffect effect, bool on) override { return Governs(effect) && WriteSwitch(on); }
    int AccelerationLevel() override { return -1; }
    int SetAccelerationLevel(int) override { return -1; }

protected:
    virtual std::optional<bool> ReadSwitch() = 0;
    virtual bool WriteSwitch(bool on) = 0;
};

// GNOME's animations: fades, slides and smooth scrolling of the shell and
// its toolkit. Shadows stay.
class GnomeEffects final : public SwitchEffects {
public:
    std::string DesktopName() const override { return "GNOME"; }
    bool Governs(DesktopEffect effect) const override
    {
        using enum DesktopEffect;
        return OneOf(effect,
            { AllEffects, MenuFade, TooltipAnimation, MenuAnimation, ListBoxSmoothScrolling,
                ComboBoxAnimation });
    }

protected:
    std::optional<bool> ReadSwitch() override
    {
        const std::optional<QByteArray> out = Run(QStringLiteral("get"));
        if (!out)
            return std::nullopt;
        // The program ends its output with a newline, so "true\n" must be trimmed before it is
        // compared. Any other text counts as unknown rather than as off.
        const QByteArray value = out->trimmed();
        if (value == "true")
            return true;
        if (value == "false")
            return false;
        return std::nullopt;
    }
    bool WriteSwitch(bool on) override
    {
        // Success rests on the exit code alone; an empty output still counts as done.
        return Run(QStringLiteral("set"), on ? QStringLiteral("true") : QStringLiteral("false")).has_value();
    }

private:
    // gsettings <verb> org.gnome.desktop.interface enable-animations [value];
    // its output, or none when it failed.
    static std::optional<QByteArray> Run(const QString& verb, const QString& value = {})
    {
        QStringList arguments
            = { verb, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations") };
        if (!value.isEmpty())
            arguments << value;
        QProcess gsettings;
        gsettings.start(QStringLiteral("gsettings"), arguments);
        // A false return covers a program that could not be started as well as one that ran out of
        // time. The wait after kill() lets the process end before the QProcess is destroyed.
        if (!gsettings.waitForFinished(kAnswerLimitMs)) {
            gsettings.kill();
            gsettings.waitForFinished();
            return std::nullopt;
        }
        if (gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0)
            return std::nullopt;
        return gsettings.readAllStandardOutput();
    }
};

// A compositor switched over D-Bus: without it there are no fades, shadows
// or animated menus.
class CompositorEffects : public SwitchEffects {
public:
    explicit CompositorEffects(const std::string& busAddress)
    {
        // The session bus connection is shared with the rest of the process, so m_name stays empty
        // for it and the destructor leaves it open.
        if (busAddress.empty()) {
            m_bus = QDBusConnection::sessionBus();
        } else {
            static QAtomicInt serial;
            // Qt keeps connections by name, so each object takes a number of its own: the first is
            // kv-desktop-effects-0, the next kv-desktop-effects-1. With a common name, destroying
            // one object would disconnect another's bus.
            m_name = QStringLiteral("kv-desktop-effects-%1").arg(serial.fetchAndAddRelaxed(1));
            m_bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), m_name);
        }
    }
    ~CompositorEffects() override
    {
        if (!m_name.isEmpty()) {
            // The connection closes once nothing holds it any more.
            m_bus = QDBusConnection(QString());
            QDBusConnection::disconnectFromBus(m_name);
        }
    }
    bool Governs(DesktopEffect effect) const override
    {
        using enum DesktopEffect;
        return OneOf(
            effect, { AllEffects, MenuFade, MenuShadow, TooltipAnimation, MenuAnimation, ComboBoxAnimation });
    }

protected:
    // The call's answer; none when the bus or the service did not answer.
    std::optional<QList<QVariant>> Call(const QString& service, const QString& path, const QString& interface,
        const QString& method, const QList<QVariant>& arguments = {})
    {
        if (!m_bus.isConnected())
            return std::nullopt;
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
        call.setArguments(arguments);
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, kAnswerLimitMs);
        // An error from the service and a time-out both arrive as an error message, not as a
        // reply. A reply without arguments gives an empty list, which still counts as an answer;
        // the WriteSwitch functions rely on this.
        if (reply.type() != QDBusMessage::ReplyMessage)
            return std::nullopt;
        return reply.arguments();
    }
    // The boolean inside a variant answer.
    static std::optional<bool> BoolAnswer(const std::optional<QList<QVariant>>& answer)
    {
        if (!answer || answer->size() != 1)
            return std::nullopt;
        // The answer must be exactly one variant, and its content is checked for being a boolean
        // because toBool() would also convert strings and numbers. A variant holding true gives
        // true; one holding the text "true" gives none.
        const QVariant value = answer->front().value<QDBusVariant>().variant();
        if (value.typeId() != QMetaType::Bool)
            return std::nullopt;
        return value.toBool();
    }

private:
    // QDBusConnection has no default constructor, so this starts as an unconnected placeholder
    // that the constructor body replaces.
    QDBusConnection m_bus { QString() };
    QString m_name;
};

// On Wayland, KWin takes a suspend as done and composites on: there is no
// switch there.
class KdeEffects final : public CompositorEffects {
public:
    KdeEffects(const std::string& busAddress, bool wayland)
        : CompositorEffects(busAddress)
        , m_wayland(wayland)
    {
    }
    std::string DesktopName() const override { return "KDE Plasma"; }
    bool Governs(DesktopEffect effect) const override
    {
        // On Wayland this makes the inherited Get() return none and Set() return false before any
        // D-Bus call is made. SwitchIgnoredHere() lets a caller tell this case from a desktop
        // without a switch.
        return !m_wayland && CompositorEffects::Governs(effect);
    }
    bool SwitchIgnoredHere() const override { return m_wayland; }

protected:
    std::optional<bool> ReadSwitch() override
    {
        return BoolAnswer(Call(kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"), { kInterface, QStringLiteral("active") }));
    }
    bool WriteSwitch(bool on) override
    {
        // True means that KWin answered the call; the resulting state is not read back.
        return Call(kService, kPath, kInterface, on ? QStringLiteral("resume") : QStringLiteral("suspend"))
            .has_value();
    }

private:
    inline static const QString kService = QStringLiteral("org.kde.KWin");
    inline static const QString kPath = QStringLiteral("/Compositor");
    inline static const QString kInterface = QStringLiteral("org.kde.kwin.Compositing");
    bool m_wayland;
};

// Takes over the compositor's list of governed effects unchanged. The service name is passed twice
// in each call because Xfconf's D-Bus interface bears the same name.
class XfceEffects final : public CompositorEffects {
public:
    using CompositorEffects::CompositorEffects;
    std::string DesktopName() const override { return "Xfce"; }

protected:
    std::optional<bool> ReadSwitch() override
    {
        return BoolAnswer(
            Call(kService, kPath, kService, QStringLiteral("GetProperty"), { kChannel, kProperty }));
    }
    bool WriteSwitch(bool on) override
    {
        // The value is wrapped in a QDBusVariant so that it travels as a D-Bus variant; a bare
        // bool would give the message a different signature.
        return Call(kService, kPath, kService, QStringLiteral("SetProperty"),
            { kChannel, kProperty, QVariant::fromValue(QDBusVariant(on)) })
            .has_value();
    }

private:
    inline static const QString kService = QStringLiteral("org.xfce.Xfconf");
    inline static const QString kPath = QStringLiteral("/org/xfce/Xfconf");
    inline static const QString kChannel = QStringLiteral("xfwm4");
    inline static const QString kProperty = QStringLiteral("/general/use_compositing");
};

} // namespace

DesktopKind desktopKindFrom(std::string_view currentDesktop)
{
    // Names are compared whole and with case, and the first known one wins. For "ubuntu:GNOME" the
    // first round finds the colon at 6, matches nothing and drops 7 characters; the second
    // compares "GNOME". An empty value gives Other.
    while (!currentDesktop.empty()) {
        const size_t colon = currentDesktop.find(':');
        const std::string_view name = currentDesktop.substr(0, colon);
        if (name == "GNOME")
            return DesktopKind::Gnome;
        if (name == "KDE")
            return DesktopKind::Kde;
        if (name == "XFCE")
            return DesktopKind::Xfce;
        // This break is what ends the loop after the last name: npos + 1 wraps to 0, so
        // remove_prefix would drop nothing and the same name would be tried forever.
        if (colon == std::string_view::npos)
            break;
        currentDesktop.remove_prefix(colon + 1);
    }
    return DesktopKind::Other;
}

std::unique_ptr<DesktopEffects> makeDesktopEffects(
    DesktopKind kind, const std::string& busAddress, DesktopSessionType session)
{
    switch (kind) {
    case DesktopKind::Gnome:
        return std::make_unique<GnomeEffects>();
    case DesktopKind::Kde:
        // The session type matters to KDE alone, and the bus address only to the two compositor
        // desktops; GNOME ignores both.
        return std::make_unique<KdeEffects>(busAddress, session == DesktopSessionType::Wayland);
    case DesktopKind::Xfce:
        return std::make_unique<XfceEffects>(busAddress);
    case DesktopKind::Other:
        break;
    }
    return std::make_unique<NoDesktopEffects>();
}

// The environment is read once, at the first call, and the language makes that initialisation safe
// for several threads at once. Later changes to the variable have no effect, and an unset one
// yields the object that knows no effects. Callers must not delete the result.
DesktopEffects& systemDesktopEffects()
{
    // Lives to the process's end: workers that ask the desktop may still
    // hold it while the exit runs static destructors.
    static DesktopEffects* const effects
        = makeDesktopEffects(desktopKindFrom(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString()))
              .release();
    return *effects;
}

} // namespace kv
