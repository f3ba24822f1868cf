/*
 * Keeps the pointer library in memory and on disk. Load turns the file's bytes into records and
 * each record into an entry with its decoded picture; Save goes the other way but writes only
 * names and hotspots, so the pictures stay in their own files. LoadPointerLibrary reads one list,
 * the data folder's if it exists and otherwise the shipped one, then points the library at the
 * data folder so that SavePointerLibrary writes there.
 */
#include "dialogs/mouse_sheet/pointer_library.h"

#include "core/imaging/png_file.h"
#include "core/imaging/surface_bitmap.h"
#include "core/imaging/tga_file.h"
#include "objects/std_string_record.h"
#include "platform/app_services.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

std::vector<PointerRecord> ReadPointerRecords(std::span<const uint8_t> bytes)
{
    std::vector<PointerRecord> records;
    try {
        Archive ar = Archive::forReading(bytes);
        const int32_t count = ar.readInt32();
        // A negative count gives no records, and one too large ends in the exception: a count of 3
        // with bytes for two entries yields at most two. All fields are read before the name is
        // judged, so a refused entry does not shift the reading of the next.
        for (int32_t i = 0; i < count; ++i) {
            PointerRecord r;
            r.hotspot_x = ar.readInt32();
            r.hotspot_y = ar.readInt32();
            r.name = decodeLegacyText(ReadStdString(ar));
            if (IsPlainFileName(r.name))
                records.push_back(std::move(r));
        }
    } catch (const ArchiveException&) {
        // A damaged file keeps the entries read before the damage.
    }
    return records;
}

std::vector<uint8_t> WritePointerRecords(const std::vector<PointerRecord>& records)
{
    // A single entry named "a.png" takes 21 bytes: 4 for the count, 8 for the hotspot, 4 for the
    // name's length and 5 for the name.
    Archive ar = Archive::forWriting();
    ar.writeInt32(int32_t(records.size()));
    for (const PointerRecord& r : records) {
        ar.writeInt32(r.hotspot_x);
        ar.writeInt32(r.hotspot_y);
        WriteStdString(ar, r.name);
    }
    return ar.takeBytes();
}

std::unique_ptr<Dib> LoadPictureFile(const fs::path& path)
{
    const std::string ending = Lowered(path.extension().string());
    PackedImage packed;
    if (ending == ".png")
        packed = png_load_file(path);
    else if (ending == ".tga")
        packed = tga_load_file(path);
    else
        return nullptr;
    if (packed.empty())
        return nullptr;
    std::unique_ptr<Dib> picture = record_to_bitmap(packed);
    if (!picture)
        return nullptr;
    if (picture->bitCount() == 32)
        return picture;
    // A picture without alpha is opaque.
    std::unique_ptr<Dib> opaque = CopyToDib32(*picture);
    // Alpha is the fourth byte of each pixel; for x = 2 that is byte 11 of the row.
    if (opaque)
        for (int32_t y = 0; y < opaque->height(); ++y)
            for (int32_t x = 0; x < opaque->width(); ++x)
                opaque->scanLine(y)[4 * x + 3] = 0xFF;
    return opaque;
}

void ma::LoadPicture()
{
    // Cleared first, so that a refused name or a failed load leaves no picture rather than the
    // former one.
    picture.reset();
    if (IsPlainFileName(name))
        picture = LoadPictureFile(folder / name);
}

bool MouseArrow::Load(const fs::path& path)
{
    folder = path.parent_path();
    file_path = path;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes).ok)
        return true;
    for (PointerRecord& r : ReadPointerRecords(bytes)) {
        auto entry = std::make_unique<ma>();
        entry->name = std::move(r.name);
        entry->hotspot_x = r.hotspot_x;
        entry->hotspot_y = r.hotspot_y;
        entry->folder = folder;
        entry->LoadPicture();
        entries.push_back(std::move(entry));
    }
    return true;
}

bool MouseArrow::Save() const
{
    std::vector<PointerRecord> records;
    for (const auto& e : entries)
        records.push_back({ e->name, e->hotspot_x, e->hotspot_y });
    const std::vector<uint8_t> bytes = WritePointerRecords(records);
    std::error_code ec;
    // The error is not looked at here; without the folder the write below fails and gives the
    // false.
    fs::create_directories(file_path.parent_path(), ec);
    return WriteFileAtomically(file_path, { std::span<const uint8_t>(bytes) }).ok;
}

ma* MouseArrow::Add(const std::string& name, int32_t hotspot_x, int32_t hotspot_y)
{
    for (const auto& e : entries)
        if (e->name == name)
            return nullptr;
    auto entry = std::make_unique<ma>();
    entry->name = name;
    entry->hotspot_x = hotspot_x;
    entry->hotspot_y = hotspot_y;
    entry->folder = folder;
    entry->LoadPicture();
    entries.push_back(std::move(entry));
    // The pointer stays valid while further entries are added, since a growing vector moves only
    // the unique_ptrs; removing the entry or clearing the list ends it.
    return entries.back().get();
}

void MouseArrow::Remove(size_t index)
{
    if (index < entries.size())
        entries.erase(entries.begin() + std::ptrdiff_t(index));
}

MouseArrow& PointerLibrary()
{
    static MouseArrow library;
    return library;
}

void LoadPointerLibrary()
{
    MouseArrow& library = PointerLibrary();
    library.Clear();
    const fs::path shipped = appServices().GetProgramFolder() / "mouse";
    const fs::path own = appServices().GetDataFolder() / "mouse";
    // The data folder's list, once written, is the whole library as the user
    // left it; until then the shipped list stands. A picture is taken from
    // the data folder when it is there, else from the program folder.
    std::error_code ec;
    const bool ownList = fs::exists(own / "arrow.dat", ec);
    library.Load(ownList ? own / "arrow.dat" : shipped / "arrow.dat");
    // Load has pointed both members at the place it read from, which may be the program folder;
    // saving and adding belong in the data folder.
    library.folder = own;
    library.file_path = own / "arrow.dat";
    for (auto& entry : library.entries) {
        entry->folder = fs::exists(own / entry->name, ec) ? own : shipped;
        // Load has already tried the folder of the list itself, so only an entry assigned to the
        // other folder is read again. With the user's list, a picture missing from the data folder
        // is looked for among the shipped ones this way.
        if (entry->folder != (ownList ? own : shipped))
            entry->LoadPicture();
    }
}

bool SavePointerLibrary()
{
    return PointerLibrary().Save();
}

} // namespace kv
