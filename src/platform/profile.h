// Profile: what the program remembers between runs, apart from its data
// files. An INI file of organisation "MORVANE" and application "Kelvo" in the
// user's configuration folder ($XDG_CONFIG_HOME/MORVANE/Kelvo.ini), with the
// sections `config` and `application`.
//
// Every read names a default, returned when the value is missing or of the
// wrong kind. Every write is saved to the file at once (atomically) and
// reports success. Values that another process wrote are seen after sync().
// All functions may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QSettings;

namespace kv {

inline constexpr std::string_view kProfileConfig = "config";
inline constexpr std::string_view kProfileApplication = "application";

class Profile {
public:
    // The user's profile.
    Profile();
    // A profile kept in the given INI file.
    explicit Profile(const std::filesystem::path& iniFile);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // Integers are 32-bit; a stored value from 2^31 to 2^32 - 1 reads as the
    // negative number with the same bits.
    int GetProfileInt(std::string_view section, std::string_view name, int defaultValue) const;
    bool WriteProfileInt(std::string_view section, std::string_view name, int value);

    std::string GetProfileString(
        std::string_view section, std::string_view name, std::string_view defaultValue) const;
    bool WriteProfileString(std::string_view section, std::string_view name, std::string_view value);

    // False, leaving data unchanged, when there is no binary value of that name.
    bool GetProfileBinary(std::string_view section, std::string_view name, std::vector<uint8_t>& data) const;
    bool WriteProfileBinary(std::string_view section, std::string_view name, std::span<const uint8_t> data);

    double GetProfileDouble(std::string_view section, std::string_view name, double defaultValue) const;
    bool WriteProfileDouble(std::string_view section, std::string_view name, double value);

    // Saves pending changes and picks up changes of other processes.
    bool sync();

    // Removes every section (both `config` and `application`, and any other)
    // with all its values; values stored outside any section stay. Saved at
    // once; false when the file could not be saved.
    bool RemoveSections();

    std::filesystem::path fileName() const;

    // A settings file that was not a regular file (a FIFO, a folder) when the
    // profile was made: it was moved to movedTo, or, when it could not be
    // moved (movedTo empty), the profile reads and keeps nothing. The
    // profile then starts with every value at its default.
    struct SetAside {
        std::filesystem::path file, movedTo;
    };
    const std::optional<SetAside>& setAside() const { return m_setAside; }

    // Identity and times of the file, finer than QSettings looks at.
    struct FileStamp {
        uint64_t device = 0, inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0, changedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    bool finishWrite();
    void syncWithFile();

    mutable std::mutex m_lock;
    std::optional<SetAside> m_setAside;
    std::unique_ptr<QSettings> m_settings;
    std::filesystem::path m_file;
    std::optional<FileStamp> m_seen; // the file after the last sync
    bool m_seenWhole = false; // and it did not change while QSettings looked
};

// The installed profile: the user's own unless another was installed.
Profile& profile();

// Installs a profile (not owned; must outlive its use); null restores the
// user's. Returns the one installed before (null for the user's).
Profile* setProfile(Profile* profile);

} // namespace kv
