#include "platform/profile.h"

#include <QByteArray>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

int64_t nanoseconds(const timespec& t)
{
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Profile::FileStamp stampOf(const struct stat& st)
{
    return { uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), nanoseconds(st.st_mtim),
        nanoseconds(st.st_ctim) };
}

std::optional<Profile::FileStamp> stampOf(const std::filesystem::path& file)
{
    struct stat st { };
    if (::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    return stampOf(st);
}

// QSettings compares modification times to the millisecond (floor).
int64_t flooredMilliseconds(int64_t ns)
{
    return ns >= 0 ? ns / 1'000'000 : -((-ns + 999'999) / 1'000'000);
}

// Moves the modification time of the file that has the given stamp on by a
// millisecond. False when the file was replaced meanwhile or may not be touched.
bool advanceModifiedTime(const std::filesystem::path& file, const Profile::FileStamp& stamp)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st { };
    bool done = false;
    if (::fstat(fd, &st) == 0 && stampOf(st) == stamp) {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1] = st.st_mtim;
        times[1].tv_nsec += 1'000'000;
        if (times[1].tv_nsec >= 1'000'000'000) {
            times[1].tv_nsec -= 1'000'000'000;
            ++times[1].tv_sec;
        }
        done = ::futimens(fd, times) == 0;
    }
    ::close(fd);
    return done;
}

// Where QSettings keeps the user's INI file of an organisation's program,
// unless its path was changed.
std::filesystem::path userIniFile(const char* organisation, const char* program)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return {};
    return std::filesystem::path(folder.toStdString()) / organisation / (std::string(program) + ".ini");
}

// QSettings reads its file as it is made, and would wait for ever on a FIFO
// (or fail on a folder): such a file is moved out of the way first, to the
// first free name of file + ".aside", ".aside-2" ... Returns what was done,
// none when file is a regular file or missing.
std::optional<Profile::SetAside> setAsideUnlessRegular(const std::filesystem::path& file)
{
    struct stat st { };
    if (file.empty() || ::stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    Profile::SetAside done { file, {} };
    for (int n = 1; n <= 100 && done.movedTo.empty(); ++n) {
        std::filesystem::path aside = file;
        aside += n == 1 ? std::string(".aside") : ".aside-" + std::to_string(n);
        if (struct stat there {}; ::lstat(aside.c_str(), &there) == 0 || errno != ENOENT)
            continue;
        if (::rename(file.c_str(), aside.c_str()) == 0)
            done.movedTo = aside;
        else
            break;
    }
    return done;
}

// Settings kept in no file: every value at its default, nothing saved; for
// a settings file that is no regular file and could not be moved away.
bool keptNowhere(const std::optional<Profile::SetAside>& aside)
{
    return aside && aside->movedTo.empty();
}

std::unique_ptr<QSettings> settingsInNoFile()
{
    return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
}

} // namespace

Profile::Profile()
    : m_setAside(setAsideUnlessRegular(userIniFile("MORVANE", "Kelvo")))
    , m_settings(keptNowhere(m_setAside)
              ? settingsInNoFile()
              : std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "MORVANE", "Kelvo"))
    , m_file(m_settings->fileName().toStdString())
    , m_seen(stampOf(m_file))
{
}

Profile::Profile(const std::filesystem::path& iniFile)
    : m_setAside(setAsideUnlessRegular(iniFile))
    , m_settings(keptNowhere(m_setAside)
              ? settingsInNoFile()
              : std::make_unique<QSettings>(QString::fromStdString(iniFile.string()), QSettings::IniFormat))
    , m_file(m_settings->fileName().toStdString())
    , m_seen(stampOf(m_file))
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
    syncWithFile(); // see the sections another process added
    for (const QString& group : m_settings->childGroups())
        m_settings->remove(group);
    return finishWrite();
}

// QSettings reads its file again only when the size or the modification time
// (to the millisecond) changed. Another process saving the same number of
// bytes within the same clock tick would go unseen, and our next save would
// write the values we read before back over its own. A finer stamp shows such
// a save; moving the file's time on then makes QSettings read it. When the
// file changed while QSettings looked at it, what it keeps is unknown, so it
// reads the file again next time.
// (A rewrite in place within one tick leaves no trace in the file's stamp.)
void Profile::syncWithFile()
{
    std::optional<FileStamp> before = stampOf(m_file);
    if (before && m_seen && before->size == m_seen->size
        && flooredMilliseconds(before->modifiedNs) == flooredMilliseconds(m_seen->modifiedNs)
        && (*before != *m_seen || !m_seenWhole) && advanceModifiedTime(m_file, *before))
        before = stampOf(m_file);
    m_settings->sync();
    m_seen = stampOf(m_file);
    m_seenWhole = m_seen == before;
}

bool Profile::finishWrite()
{
    syncWithFile();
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
