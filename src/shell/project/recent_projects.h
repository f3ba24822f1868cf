// The recent-projects list of the File menu: at most five project paths,
// newest first, no two equal (exact comparison). Kept in the profile section
// `application` as `recent_num` and `recent_file_0` (the oldest) up to
// `recent_file_<recent_num - 1>` (the newest), each as a file name whose
// bytes come back exactly, UTF-8 or not. Plain data; any thread that owns it.
#pragma once

#include <string>
#include <vector>

namespace kv {

class RecentProjects {
public:
    static constexpr int kMaxEntries = 5;
    // Menu id of the newest entry; the next ones follow (104 ... 108).
    static constexpr int kFirstCommand = 104;
    static constexpr int kLastCommand = 109;

    // Puts the path at the head; an equal entry moves there instead of
    // doubling, and the oldest leaves when a sixth would stay. An empty path
    // is ignored.
    void Add(const std::string& path);
    // Takes an equal entry out of the list, if there is one.
    void Remove(const std::string& path);
    // Newest first.
    const std::vector<std::string>& entries() const { return m_entries; }
    // The entry of a menu id (104 = newest); empty beyond the list.
    std::string PathOfCommand(int id) const;

    // Replaces the list with the profile's (each value added in stored
    // order, so the last stored is the head). A count beyond what any list
    // writes is read only up to kMaxStoredCount.
    void Load();
    // Writes the count, then the entries oldest first under 0, 1, ...;
    // numbers beyond the count that an earlier, longer list left stay.
    // False when the profile could not be written.
    bool Save() const;

    static constexpr int kMaxStoredCount = 1024;

private:
    std::vector<std::string> m_entries;
};

// The File menu's text of an entry: the path as ShownName shows it, with
// '&' doubled so that the menu shows it rather than taking it for a
// shortcut mark. The entry's command opens the exact path
// (PathOfCommand), never this text.
std::string RecentMenuText(const std::string& path);

} // namespace kv
