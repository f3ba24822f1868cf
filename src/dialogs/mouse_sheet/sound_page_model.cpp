/*
 * Keeps a working copy of the project's three sound names and edits that copy until Ok compares it
 * with the project and carries the differences over. Names are matched to list rows without regard
 * to case through FindItem, which selection, browsing and path lookup share. Row 0 is "Mute" and
 * stands for an empty name, a rule the index tests rely on. Schemes and added files belong to the
 * program, not the project, so both Ok and Cancel write them.
 */
#include "dialogs/mouse_sheet/sound_page_model.h"

#include "core/document/glimpser.h"
#include "dialogs/mouse_sheet/pointer_library.h"
#include "objects/project_objects.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

std::string* TrackSound(glimpser& document, int event)
{
    switch (event) {
    case EVENT_CLICK:
        return &document.track.click_sound;
    case EVENT_DOUBLE_CLICK:
        return &document.track.double_click_sound;
    default:
        return &document.track.key_sound;
    }
}

bool IsWaveFile(const fs::directory_entry& entry)
{
    std::error_code ec;
    return entry.is_regular_file(ec) && Lowered(entry.path().extension().string()) == ".wav";
}

} // namespace

SoundPageModel::SoundPageModel(glimpser* document, fs::path soundFolder, SoundListFiles lists)
    : m_document(document)
    , m_soundFolder(std::move(soundFolder))
    , m_lists(std::move(lists))
{
    if (m_document)
        for (int e = 0; e < EVENT_COUNT; ++e)
            m_sounds[size_t(e)] = *TrackSound(*m_document, e);
    // "Mute" has to go in first: FindItem and ChooseItem treat row 0 as no sound.
    m_items.push_back({ "Mute", false });
    std::vector<std::string> folderFiles;
    std::error_code ec;
    // increment(ec) reports a failure through ec where ++ would throw. A missing folder sets ec at
    // once, and the list then has no folder sounds.
    for (fs::directory_iterator it(m_soundFolder, ec), end; !ec && it != end; it.increment(ec))
        if (IsWaveFile(*it))
            folderFiles.push_back(it->path().filename().string());
    // Directory order is unspecified, so sorting gives a stable list. The comparison is by bytes:
    // "Zap.wav" comes before "click.wav".
    std::sort(folderFiles.begin(), folderFiles.end());
    for (std::string& f : folderFiles)
        m_items.push_back({ std::move(f), false });
    m_lists.Load(m_added, m_schemes);
    for (const std::string& path : m_added)
        m_items.push_back({ fs::path(path).filename().string(), true });
    // Comes last because it looks the sound up in the finished m_items.
    SelectEvent(0);
}

int SoundPageModel::FindItem(const std::string& text) const
{
    const std::string wanted = Lowered(text);
    // Starts at 1 so that a sound called "mute" cannot match row 0. Folder sounds stand before
    // added ones and win when both have the name. An unknown name gives -1, an empty one 0.
    for (size_t i = 1; i < m_items.size(); ++i)
        if (Lowered(m_items[i].text) == wanted)
            return int(i);
    return text.empty() ? 0 : -1;
}

bool SoundPageModel::canPlay() const
{
    return m_event >= 0 && !m_sounds[size_t(m_event)].empty();
}

void SoundPageModel::SelectEvent(int event)
{
    m_event = event >= 0 && event < EVENT_COUNT ? event : -1;
    const std::string text = m_event >= 0 ? m_sounds[size_t(m_event)] : std::string();
    // A sound missing from the list shows as row 0, but its name stays in m_sounds, so Ok leaves
    // the project's value alone unless another item is chosen.
    m_item = std::max(FindItem(text), 0);
}

void SoundPageModel::ChooseItem(int item)
{
    if (item < 0 || size_t(item) >= m_items.size())
        return;
    m_item = item;
    if (m_event >= 0)
        m_sounds[size_t(m_event)] = item == 0 ? std::string() : m_items[size_t(item)].text;
}

void SoundPageModel::Browse(const fs::path& file)
{
    const std::string name = file.filename().string();
    if (!IsPlainFileName(name))
        return;
    int found = FindItem(name);
    if (found <= 0) {
        m_items.push_back({ name, true });
        m_added.push_back(file.string());
        m_listsChanged = true;
        // The row just appended. The item and its full path are added together, so
        // ResolveSoundPath can find the path again from the name.
        found = int(m_items.size()) - 1;
    }
    m_item = found;
    if (m_event >= 0)
        m_sounds[size_t(m_event)] = name;
}

fs::path SoundPageModel::ResolveSoundPath(const std::string& name) const
{
    const int found = name.empty() ? -1 : FindItem(name);
    if (found <= 0)
        return name;
    // The file as the folder spells it: names match without case.
    if (!m_items[size_t(found)].added)
        return m_soundFolder / m_items[size_t(found)].text;
    // The added file of that very name: a name that merely occurs inside
    // another path ("a.wav" in ".../ba.wav") is another file.
    for (const std::string& path : m_added)
        if (fs::path(path).filename().string() == name)
            return path;
    // Second pass, ignoring case, after the exact spelling found nothing. With "/a/Ding.wav" and
    // "/b/ding.wav" added, "ding.wav" gives the second path in the first pass, while "DING.wav"
    // gives the first path here.
    for (const std::string& path : m_added)
        if (Lowered(fs::path(path).filename().string()) == Lowered(name))
            return path;
    return name;
}

void SoundPageModel::ChooseScheme(int index)
{
    if (index < 0 || size_t(index) >= m_schemes.size())
        return;
    m_scheme = index;
    const SoundScheme& s = m_schemes[size_t(index)];
    // The order must follow the event numbers: click 0, double click 1, key 2.
    m_sounds = { s.click_sound, s.double_click_sound, s.key_sound };
}

bool SoundPageModel::canSaveScheme(const std::string& name) const
{
    return !name.empty() && std::none_of(m_schemes.begin(), m_schemes.end(), [&](const SoundScheme& s) {
        return s.name == name;
    });
}

void SoundPageModel::SaveScheme(const std::string& name)
{
    if (name.empty() || std::any_of(m_schemes.begin(), m_schemes.end(), [&](const SoundScheme& s) {
            return Lowered(s.name) == Lowered(name);
        }))
        return;
    // Filled by position, so this follows the declaration order of SoundScheme with the name last.
    // All four are strings, and a reordered struct would still compile with the values swapped.
    m_schemes.push_back({ m_sounds[0], m_sounds[1], m_sounds[2], name });
    m_scheme = int(m_schemes.size()) - 1;
    m_listsChanged = true;
}

void SoundPageModel::DeleteScheme()
{
    if (!canDeleteScheme())
        return;
    m_schemes.erase(m_schemes.begin() + m_scheme);
    m_listsChanged = true;
    // The selection moves to the scheme before the deleted one: deleting row 2 selects 1, deleting
    // row 0 selects the new row 0, and an emptied list gives -1.
    m_scheme = m_schemes.empty() ? -1 : std::max(m_scheme - 1, 0);
}

bool SoundPageModel::Ok()
{
    bool changed = false;
    if (m_document) {
        const fs::path folder = m_document->folder;
        ProjectObjects* objects = projectObjectsOf(*m_document);
        for (int e = 0; e < EVENT_COUNT; ++e) {
            // A reference into the document: the assignment at the end of the loop body changes
            // the project, so the old file name must be used before it.
            std::string& current = *TrackSound(*m_document, e);
            const std::string& chosen = m_sounds[size_t(e)];
            if (current == chosen)
                continue;
            changed = true;
            // The old file goes once a save no longer names it.
            if (objects && IsPlainFileName(current))
                objects->Shapes().obsoleteFiles.push_back(folder / current);
            // The order of the conditions matters: the copy runs even without objects, and the
            // file is recorded as new when CopyIfMissing reports true. A project without a folder
            // gets the name but no copy.
            if (IsPlainFileName(chosen) && !folder.empty()
                && CopyIfMissing(ResolveSoundPath(chosen), folder / chosen) && objects)
                objects->Shapes().newFiles.push_back(folder / chosen);
            current = chosen;
        }
        m_document->rebuild_click_sounds();
    }
    if (m_listsChanged)
        m_lists.Save(m_added, m_schemes);
    return changed;
}

void SoundPageModel::Cancel()
{
    // Added files and schemes outlive a cancelled page; the chosen sounds in m_sounds are simply
    // not carried over.
    if (m_listsChanged)
        m_lists.Save(m_added, m_schemes);
}

} // namespace kv
