/*
 * Stores the wizard's custom picture sets and puts custom or built-in pictures on a button.
 * Reading and writing the file go through the decode and encode pair, which must agree on the
 * string order Up, Down, Over. Faces on a button are numbered Up, Over, Down instead, so the order
 * changes between file and button. Both Apply functions load pictures through the container and
 * hand its items to the button.
 */
#include "dialogs/button/custom_face_sets.h"

#include "core/imaging/tga_file.h"
#include "dialogs/image_sound/media_dialog_rules.h"
#include "objects/s_button.h"
#include "objects/s_image_item.h"
#include "objects/shap_list.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"

#include <system_error>

namespace kv {

namespace {

// A plain file name: no folder part, no "..".
bool IsPlainName(const std::string& name)
{
    // Both separators are refused on every platform, so a name with a backslash is dropped even
    // where that is an ordinary character.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}

} // namespace

std::vector<CustomFaceSet> DecodeCustomFaceSets(std::span<const uint8_t> bytes)
{
    std::vector<CustomFaceSet> sets;
    try {
        Archive ar = Archive::forReading(bytes);
        const int32_t count = ar.readInt32();
        // Each set takes at least three length bytes.
        if (count < 0 || uint64_t(count) * 3 > ar.remaining())
            return sets;
        for (int32_t i = 0; i < count; ++i) {
            CustomFaceSet set;
            set.up = ar.readString();
            set.down = ar.readString();
            set.over = ar.readString();
            // All three strings are read before the check, so leaving a set out keeps the archive
            // positioned at the next one.
            if (IsPlainName(set.up) && IsPlainName(set.down) && IsPlainName(set.over))
                sets.push_back(std::move(set));
        }
    } catch (const ArchiveException&) {
    }
    // After an ArchiveException this returns the complete sets read so far; the half-read one was
    // never added.
    return sets;
}

std::vector<uint8_t> EncodeCustomFaceSets(const std::vector<CustomFaceSet>& sets)
{
    Archive ar = Archive::forWriting();
    ar.writeInt32(int32_t(sets.size()));
    for (const CustomFaceSet& set : sets) {
        ar.writeString(set.up);
        ar.writeString(set.down);
        ar.writeString(set.over);
    }
    return ar.takeBytes();
}

std::vector<CustomFaceSet> ReadCustomFaceSets(const std::filesystem::path& file)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes))
        return {};
    return DecodeCustomFaceSets(bytes);
}

FileResult WriteCustomFaceSets(const std::filesystem::path& file, const std::vector<CustomFaceSet>& sets)
{
    const std::vector<uint8_t> bytes = EncodeCustomFaceSets(sets);
    return WriteFileAtomically(file, { std::span<const uint8_t>(bytes) });
}

bool AddCustomFaceSet(
    const std::array<std::string, 3>& paths, const std::filesystem::path& imagesFolder, CustomFaceSet& set)
{
    for (const std::string& path : paths)
        if (path.empty())
            return false;
    std::error_code error;
    std::filesystem::create_directories(imagesFolder, error);
    std::array<std::string, 3> names;
    for (size_t k = 0; k < 3; ++k) {
        // The copy may get another name than its source, so the set records the name actually
        // used. An empty name means the copy failed; set is still untouched then, though pictures
        // copied earlier in the loop stay in the folder.
        names[k] = CopyWithoutOverwriting(paths[k], imagesFolder).filename().string();
        if (names[k].empty())
            return false;
    }
    set = CustomFaceSet { names[0], names[1], names[2] };
    return true;
}

void ApplyCustomFaceSet(
    SButton& button, const CustomFaceSet& set, const std::filesystem::path& imagesFolder, ShapList& container)
{
    // Position in this array is the face number: 0 Up, 1 Over, 2 Down. Face 3 is not touched.
    const std::array<const std::string*, 3> names { &set.up, &set.over, &set.down };
    for (size_t k = 0; k < 3; ++k) {
        const std::string path = (imagesFolder / *names[k]).string();
        button.SetFace(int(k), path, container.GetImageItem(path, true));
    }
}

std::vector<int> ExistingButtonStyles(const std::filesystem::path& imagesFolder)
{
    std::vector<int> styles;
    for (int n = 0; n < kButtonStyleCount; ++n)
        if (!tga_load_file(imagesFolder / ButtonStyleFileName(n, 0)).empty())
            styles.push_back(n);
    return styles;
}

// Matches the bare names that ApplyButtonStyle stores. The full paths stored by ApplyCustomFaceSet
// therefore give -1.
int StyleOfFaceName(const std::string& name)
{
    for (int n = 0; n < kButtonStyleCount; ++n)
        if (ButtonStyleFileName(n, 0) == name)
            return n;
    return -1;
}

void ApplyButtonStyle(
    SButton& button, int style, const std::filesystem::path& imagesFolder, ShapList& container)
{
    for (int k = 0; k < 4; ++k) {
        const std::string name = ButtonStyleFileName(style, k);
        SImageItem* item = container.GetImageItem((imagesFolder / name).string(), true);
        // Name and item are set together: a picture that fails to load clears both, so no name
        // from the previous style lingers.
        button.SetFace(k, item ? name : std::string(), item);
    }
}

} // namespace kv
