// The group library: named groups of annotation objects that the user keeps
// between projects, in the file "group.dat" of the data folder.
//
// File (little-endian archive): int32 version (written as 20), int32 count
// (at most 256), then per group its name as an archive string and the group
// object's own record, read with the file's version.
//
// A file that did not load fully (a count above 256, a damaged or cut-short
// entry, groups this build cannot read) is never overwritten: saving leaves it
// alone while the library is unchanged, and otherwise moves it to
// "group.dat.bak" before writing the new file. Saving writes a temporary file
// and renames it over the old one, so a failed save keeps the old file.
//
// GUI thread only (the groups are annotation objects).
#pragma once

#include "objects/shap_list.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class Shap;

// How the library makes and links its groups. The default takes both from
// the registered object kind 21 (the group); without one, groups cannot be
// read and a file holding any keeps its bytes untouched.
struct GroupCodec {
    std::function<std::unique_ptr<Shap>()> create;
    std::function<void(Shap&, ShapList&)> linkImages;
};
GroupCodec RegisteredGroupCodec();

struct GroupEntry {
    std::string name;
    std::unique_ptr<Shap> group;
};

class GroupLibrary {
public:
    static constexpr int32_t kFileVersion = 20;
    static constexpr int32_t kMaxGroups = 256;

    enum class LoadResult {
        Missing, // no file: an empty library
        Loaded, // every group read
        TooMany, // count out of range: an empty library, the file kept
        Damaged, // an entry failed: the groups before it stay, the file kept
        Unreadable, // no way to read groups here: an empty library, the file kept
    };

    explicit GroupLibrary(GroupCodec codec = RegisteredGroupCodec());
    ~GroupLibrary(); // Free()
    GroupLibrary(const GroupLibrary&) = delete;
    GroupLibrary& operator=(const GroupLibrary&) = delete;

    // The library's file in the data folder.
    static std::filesystem::path DefaultPath();

    // Replaces the library by the file's groups.
    LoadResult Load(const std::filesystem::path& path);
    // Writes the library (see above). True when the file holds the library
    // afterwards or was deliberately left alone; problems go to the message log.
    bool Save(const std::filesystem::path& path);

    // Appends a group at the tail; the library owns it and links its pictures
    // to the library's image store.
    void Add(std::string name, std::unique_ptr<Shap> group);
    // Renames the entry at index; false for an index out of range.
    bool Rename(size_t index, std::string name);
    // Releases, destroys and removes the entry at index; false for an index
    // out of range.
    bool Remove(size_t index);
    // True when an entry has exactly this name (byte-wise).
    bool HasName(std::string_view name) const;
    // Releases and destroys every group.
    void Free();

    const std::vector<GroupEntry>& entries() const { return m_entries; }
    ShapList& images() { return m_images; }
    // True when the file last loaded holds more than the library could read.
    bool keepsFile() const { return m_keepFile; }

private:
    GroupCodec m_codec;
    std::vector<GroupEntry> m_entries;
    ShapList m_images;
    bool m_keepFile = false;
    bool m_changed = false;
};

} // namespace kv
