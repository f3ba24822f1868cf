// DimManager: the library of note skins, filled from the .dim files of the
// skin folders. The program's own folder (read-only) is scanned first, then
// the user's data folder, where edited skins are saved; a skin of the data
// folder takes the place of a shipped skin of the same file name.
//
// Skins are never removed while the program runs, so notes may keep pointers
// to them. GUI thread only.
#pragma once

#include "objects/skins/dim_bg.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class DimManager {
public:
    virtual ~DimManager() = default;

    // Loads every .dim file of the folder that is not loaded from it yet;
    // files that cannot be read are left out. The callback, when given, gets
    // (number of names listed, index of the name just handled) after each new
    // file. Always true.
    bool LoadFolder(const std::filesystem::path& folder,
        const std::function<void(size_t total, size_t index)>& progress = nullptr);
    // The skin for a file name (exact, case-sensitive): the one of the folder
    // scanned last when several folders have it; null when none has.
    DimBg* Find(const std::string& fileName) const;
    // Appends the .dim names of the folder (sorted) to the name list; false
    // when it has none.
    bool FindFiles(const std::filesystem::path& folder);
    // Adds a name unless the list has it.
    void AddFileName(const std::string& name);

    size_t GetCount() const { return m_skins.size(); }
    DimBg* GetAt(size_t index) const { return index < m_skins.size() ? m_skins[index].get() : nullptr; }
    // The skins a user chooses from: each file name once, the one Find gives.
    std::vector<DimBg*> VisibleSkins() const;
    const std::vector<std::string>& FileNames() const { return m_fileNames; }

private:
    std::vector<std::unique_ptr<DimBg>> m_skins;
    std::vector<std::string> m_fileNames;
};

// The skins of this run of the program.
DimManager& noteSkins();

// Scans the program's "dims" folder, then the data folder's "dims" folder.
void LoadNoteSkins();

// The folder where the user's skins are saved: the data folder's "dims".
std::filesystem::path UserSkinFolder();

} // namespace kv
