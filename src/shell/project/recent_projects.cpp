/*
 * Keeps the paths in a vector whose front is the newest. Load fills it through Add, so empty,
 * repeated or surplus stored paths meet the same rules as new ones.
 */
#include "shell/project/recent_projects.h"

#include "platform/profile_register.h"
#include "platform/shown_name.h"

#include <algorithm>

namespace kv {

void RecentProjects::Add(const std::string& path)
{
    if (path.empty())
        return;
    // Erased before the size check, so adding one of five entries again pushes no other out.
    std::erase(m_entries, path);
    if (m_entries.size() >= size_t(kMaxEntries))
        m_entries.resize(kMaxEntries - 1);
    m_entries.insert(m_entries.begin(), path);
}

void RecentProjects::Remove(const std::string& path)
{
    std::erase(m_entries, path);
}

std::string RecentProjects::PathOfCommand(int id) const
{
    const int index = id - kFirstCommand;
    if (index < 0 || size_t(index) >= m_entries.size())
        return {};
    return m_entries[size_t(index)];
}

void RecentProjects::Load()
{
    m_entries.clear();
    const int count = std::clamp(ReadSetting(setting::recent_num), 0, kMaxStoredCount);
    for (int i = 0; i < count; ++i)
        Add(ReadFileNameSetting(setting::recent_file, i));
}

bool RecentProjects::Save() const
{
    bool ok = WriteSetting(setting::recent_num, int(m_entries.size()));
    int number = 0;
    // Backwards, because Load puts each value it reads at the head. The write stands before "&&
    // ok" so that one failure does not skip the remaining entries.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        ok = WriteFileNameSetting(setting::recent_file, number++, *it) && ok;
    return ok;
}

std::string RecentMenuText(const std::string& path)
{
    std::string text;
    for (const char c : ShownName(path)) {
        if (c == '&')
            text += '&';
        text += c;
    }
    return text;
}

} // namespace kv
