// The pointer library: pictures that can be drawn in place of recorded
// pointer shapes, each with its hotspot, listed in the library file
// "mouse/arrow.dat" of the library folder.
//
// File (little-endian): count (int32), then per entry hotspot x, hotspot y
// (int32 each) and the picture's file name (int32 length n, then n bytes, no
// terminator). The file holds no folder: every entry lies in the library
// folder. A name that is not a plain file name (a folder part, "..") is
// refused when read, since it would name a file outside that folder.
//
// GUI thread only; no locking.
#pragma once

#include "dialogs/mouse_sheet/file_names.h"
#include "platform/dib.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kv {

// One library entry as the file stores it.
struct PointerRecord {
    std::string name; // file name of the picture, no folder
    int32_t hotspot_x = 0; // pixels from the picture's left edge
    int32_t hotspot_y = 0; // pixels from the picture's top edge
    bool operator==(const PointerRecord&) const = default;
};

// The records of a library file. A file that ends early or claims more than
// it holds keeps the entries read before the damage; an entry whose name is
// not a plain file name is skipped. Legacy (non-UTF-8) names are read as
// Windows-1252.
std::vector<PointerRecord> ReadPointerRecords(std::span<const uint8_t> bytes);
std::vector<uint8_t> WritePointerRecords(const std::vector<PointerRecord>& records);

// A 32-bit picture from a ".png" or ".tga" file (the ending compared without
// case); null for any other ending or a file that cannot be read or decoded.
std::unique_ptr<Dib> LoadPictureFile(const std::filesystem::path& path);

// One entry of the library: name, hotspot, the decoded picture (owned; null
// when it could not be loaded) and the folder of its file.
struct ma {
    std::string name;
    int32_t hotspot_x = 0;
    int32_t hotspot_y = 0;
    std::shared_ptr<const Dib> picture;
    std::filesystem::path folder;

    // (Re)loads the picture from folder / name.
    void LoadPicture();
};

class MouseArrow {
public:
    // Sets the library folder (the file's folder) and file path, then appends
    // the file's entries, each with its picture loaded. A file that cannot be
    // read leaves the entries as they are. Always true.
    bool Load(const std::filesystem::path& path);
    // Writes the entries to the file path (through a temporary file, so a
    // failed write leaves the old file). False when it could not be written.
    bool Save() const;
    // Appends an entry for the file name in the library folder, its picture
    // loaded; null, adding nothing, when an entry has exactly that name
    // (compared byte for byte).
    ma* Add(const std::string& name, int32_t hotspot_x, int32_t hotspot_y);
    // Removes and frees the entry at index; the picture file stays.
    void Remove(size_t index);
    void Clear() { entries.clear(); }

    std::vector<std::unique_ptr<ma>> entries;
    std::filesystem::path folder;
    std::filesystem::path file_path;
};

// The program-wide library.
MouseArrow& PointerLibrary();
// Loads the program-wide library from the program folder's "mouse/arrow.dat"
// and then the data folder's, where entries the user adds are kept: a name
// found in both keeps the program folder's entry. From then on the library
// is written to the data folder's file and its pictures are added there.
void LoadPointerLibrary();
bool SavePointerLibrary();

} // namespace kv
