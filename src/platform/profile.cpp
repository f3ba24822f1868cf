#include "platform/profile.h"

#include <QByteArray>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <atomic>
#include <climits>

namespace kv {

namespace {

QString key(std::string_view section, std::string_view name)
{
    return QString::fromUtf8(section.data(), qsizetype(section.size())) + u'/'
        + QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// INI files keep texts; a value is of the wrong kind when it is binary, a
// list, or a text that does not read as the wanted number.
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

} // namespace

Profile::Profile()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "MORVANE", "Kelvo"))
{
}

Profile::Profile(const std::filesystem::path& iniFile)
    : m_settings(std::make_unique<QSettings>(QString::fromStdString(iniFile.string()), QSettings::IniFormat))
{
}

Profile::~Profile() = default;

int Profile::GetProfileInt(std::string_view section, std::string_view name, int defaultValue) const
{
    std::lock_guard guard(m_lock);
    QVariant v = m_settings->value(key(section, name));
    bool ok = false;
    qlonglong n = isText(v) ? v.toString().trimmed().toLongLong(&ok) : 0;
    if (!ok || n < INT_MIN || n > qlonglong(UINT32_MAX))
        return defaultValue;
    return int(uint32_t(n));
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view name, int value)
{
    std::lock_guard guard(m_lock);
    m_settings->setValue(key(section, name), QString::number(value));
    return finishWrite();
}

std::string Profile::GetProfileString(
    std::string_view section, std::string_view name, std::string_view defaultValue) const
{
    std::lock_guard guard(m_lock);
    QVariant v = m_settings->value(key(section, name));
    if (!isText(v))
        return std::string(defaultValue);
    return v.toString().toStdString();
}

bool Profile::WriteProfileString(std::string_view section, std::string_view name, std::string_view value)
{
    std::lock_guard guard(m_lock);
    m_settings->setValue(key(section, name), QString::fromUtf8(value.data(), qsizetype(value.size())));
    return finishWrite();
}

bool Profile::GetProfileBinary(
    std::string_view section, std::string_view name, std::vector<uint8_t>& data) const
{
    std::lock_guard guard(m_lock);
    QVariant v = m_settings->value(key(section, name));
    if (v.typeId() != QMetaType::QByteArray)
        return false;
    QByteArray bytes = v.toByteArray();
    data.assign(bytes.begin(), bytes.end());
    return true;
}

bool Profile::WriteProfileBinary(
    std::string_view section, std::string_view name, std::span<const uint8_t> data)
{
    std::lock_guard guard(m_lock);
    m_settings->setValue(
        key(section, name), QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    return finishWrite();
}

double Profile::GetProfileDouble(std::string_view section, std::string_view name, double defaultValue) const
{
    std::lock_guard guard(m_lock);
    QVariant v = m_settings->value(key(section, name));
    bool ok = false;
    double d = isText(v) ? v.toString().trimmed().toDouble(&ok) : 0.0;
    return ok ? d : defaultValue;
}

bool Profile::WriteProfileDouble(std::string_view section, std::string_view name, double value)
{
    std::lock_guard guard(m_lock);
    // Shortest text that reads back as the same double.
    m_settings->setValue(key(section, name), QString::number(value, 'g', QLocale::FloatingPointShortest));
    return finishWrite();
}

bool Profile::sync()
{
    std::lock_guard guard(m_lock);
    return finishWrite();
}

bool Profile::RemoveSections()
{
    std::lock_guard guard(m_lock);
    m_settings->sync(); // see the sections another process added
    for (const QString& group : m_settings->childGroups())
        m_settings->remove(group);
    return finishWrite();
}

bool Profile::finishWrite()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

std::filesystem::path Profile::fileName() const
{
    std::lock_guard guard(m_lock);
    return m_settings->fileName().toStdString();
}

namespace {

std::atomic<Profile*> g_installed { nullptr };

} // namespace

Profile& profile()
{
    if (Profile* p = g_installed.load())
        return *p;
    static Profile user;
    return user;
}

Profile* setProfile(Profile* p)
{
    return g_installed.exchange(p);
}

} // namespace kv
