/*
 * Gathers the .dim names of one folder after another into a shared list and turns them into skins
 * that the manager owns. LoadFolder adds the folder's names, then walks the whole list, so names
 * from earlier folders are tried against this folder too. Skins are appended in load order, and
 * Find relies on that order, as does VisibleSkins through it. LoadNoteSkins must therefore scan
 * the program's folder before the user's.
 */
#include "objects/skins/dim_manager.h"

#include "platform/app_services.h"

#include <algorithm>
#include <system_error>

namespace kv {

bool DimManager::FindFiles(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    std::error_code ec;
    // A folder that cannot be opened sets ec, so the body is skipped and the result is false.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dim") == 0 && it->is_regular_file(ec))
            found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    for (const std::string& name : found)
        AddFileName(name);
    return !found.empty();
}

void DimManager::AddFileName(const std::string& name)
{
    if (std::find(m_fileNames.begin(), m_fileNames.end(), name) == m_fileNames.end())
        m_fileNames.push_back(name);
}

bool DimManager::LoadFolder(
    const std::filesystem::path& folder, const std::function<void(size_t, size_t)>& progress)
{
    FindFiles(folder);
    for (size_t i = 0; i < m_fileNames.size(); ++i) {
        const std::string& name = m_fileNames[i];
        // The folder is compared too, so a same-named file of another folder still loads.
        const bool have = std::any_of(m_skins.begin(), m_skins.end(),
            [&](const auto& s) { return s->fileName == name && s->folder == folder; });
        if (have)
            continue;
        auto skin = std::make_unique<DimBg>(folder, name);
        if (skin->Load())
            m_skins.push_back(std::move(skin));
        else if (!std::filesystem::exists(folder / name))
            continue; // a name of another folder
        if (progress)
            progress(m_fileNames.size(), i);
    }
    return true;
}

DimBg* DimManager::Find(const std::string& fileName) const
{
    for (auto it = m_skins.rbegin(); it != m_skins.rend(); ++it)
        if ((*it)->fileName == fileName)
            return it->get();
    return nullptr;
}

std::vector<DimBg*> DimManager::VisibleSkins() const
{
    std::vector<DimBg*> out;
    for (const auto& s : m_skins) {
        // With a.dim loaded from two folders, both entries lead to the later skin, which is listed
        // once.
        DimBg* shown = Find(s->fileName);
        if (std::find(out.begin(), out.end(), shown) == out.end())
            out.push_back(shown);
    }
    return out;
}

DimManager& noteSkins()
{
    static DimManager skins;
    return skins;
}

std::filesystem::path UserSkinFolder()
{
    return appServices().GetDataFolder() / "dims";
}

void LoadNoteSkins()
{
    noteSkins().LoadFolder(appServices().GetProgramFolder() / "dims");
    noteSkins().LoadFolder(UserSkinFolder());
}

} // namespace kv
