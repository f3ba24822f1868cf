#include "shell/project/recent_projects.h"

#include "platform/profile_register.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cstdint>

namespace kv {

void RecentProjects::Add(const std::string& path)
{
    if (path.empty())
        return;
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
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        ok = WriteFileNameSetting(setting::recent_file, number++, *it) && ok;
    return ok;
}

namespace {

// The characters that change the direction of the text after them: shown
// as they are, they would make a name read as another one.
bool isDirectionControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2066 && c <= 0x2069);
}

void appendHex(std::string& text, uint32_t value, int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        text += kHex[(value >> shift) & 0xF];
}

} // namespace

std::string RecentMenuText(const std::string& path)
{
    std::string text;
    text.reserve(path.size());
    for (size_t at = 0; at < path.size();) {
        const auto c = uint8_t(path[at]);
        const size_t length = utf8CharLength(path, at);
        size_t next = at;
        const char32_t character = length > 1 ? utf8Next(path, next) : c;
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && length == 1)) {
            text += "\\x";
            appendHex(text, c, 2);
        } else if (isDirectionControl(character)) {
            text += "\\u";
            appendHex(text, uint32_t(character), 4);
        } else if (c == '&') {
            text += "&&";
        } else {
            text.append(path, at, length);
        }
        at += length;
    }
    return text;
}

} // namespace kv
