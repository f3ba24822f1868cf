/*
 * Turns the two sound lists into bytes and back, and finds the files they live in. Load picks a
 * file for each list, reads it whole and passes the bytes to the matching reader; Save runs the
 * writers first and then replaces both files. Reading is tolerant: damage ends a list early
 * instead of failing it. The readers and writers must agree on field order, since the format
 * carries no field names.
 */
#include "dialogs/mouse_sheet/sound_lists.h"

#include "dialogs/mouse_sheet/file_names.h"
#include "objects/std_string_record.h"
#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Reads count, then count entries through readOne, keeping what was read
// before a damaged part.
template <typename T, typename ReadOne>
std::vector<T> ReadCounted(std::span<const uint8_t> bytes, ReadOne readOne)
{
    std::vector<T> entries;
    try {
        Archive ar = Archive::forReading(bytes);
        const int32_t count = ar.readInt32();
        // An entry is pushed after readOne returns, so one cut off halfway is dropped whole. With
        // a count of 5 and data for two entries and a half, the result holds two. A zero or
        // negative count reads nothing.
        for (int32_t i = 0; i < count; ++i)
            entries.push_back(readOne(ar));
    } catch (const ArchiveException&) {
    }
    return entries;
}

std::string ReadText(Archive& ar)
{
    return decodeLegacyText(ReadStdString(ar));
}

fs::path ListFile(const SoundListFiles& files, const char* name)
{
    std::error_code ec;
    // Decided per file: after one list has been saved and the other is gone, one comes from own
    // and the other from shipped. An error while testing counts as not there.
    return fs::exists(files.own / name, ec) ? files.own / name : files.shipped / name;
}

} // namespace

std::vector<SoundScheme> ReadSoundSchemes(std::span<const uint8_t> bytes)
{
    std::vector<SoundScheme> schemes = ReadCounted<SoundScheme>(bytes, [](Archive& ar) {
        SoundScheme s;
        // The name comes first in the file although the struct declares it last, so the fields are
        // filled one by one in file order.
        s.name = ReadText(ar);
        s.click_sound = ReadText(ar);
        s.double_click_sound = ReadText(ar);
        s.key_sound = ReadText(ar);
        return s;
    });
    // A scheme's sounds are copied into project folders under their names.
    auto unsafe = [](const SoundScheme& s) {
        for (const std::string* name : { &s.click_sound, &s.double_click_sound, &s.key_sound })
            if (!name->empty() && !IsPlainFileName(*name))
                return true;
        return false;
    };
    // Filtering after the whole read drops the refused scheme alone and keeps those behind it. An
    // empty sound name means no sound and passes.
    std::erase_if(schemes, unsafe);
    return schemes;
}

std::vector<uint8_t> WriteSoundSchemes(const std::vector<SoundScheme>& schemes)
{
    Archive ar = Archive::forWriting();
    ar.writeInt32(int32_t(schemes.size()));
    for (const SoundScheme& s : schemes) {
        WriteStdString(ar, s.name);
        WriteStdString(ar, s.click_sound);
        WriteStdString(ar, s.double_click_sound);
        WriteStdString(ar, s.key_sound);
    }
    return ar.takeBytes();
}

std::vector<std::string> ReadAddedSounds(std::span<const uint8_t> bytes)
{
    return ReadCounted<std::string>(bytes, ReadText);
}

std::vector<uint8_t> WriteAddedSounds(const std::vector<std::string>& paths)
{
    Archive ar = Archive::forWriting();
    ar.writeInt32(int32_t(paths.size()));
    for (const std::string& p : paths)
        WriteStdString(ar, p);
    return ar.takeBytes();
}

void SoundListFiles::Load(std::vector<std::string>& added, std::vector<SoundScheme>& schemes) const
{
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(ListFile(*this, "ops.dat"), bytes).ok)
        for (std::string& p : ReadAddedSounds(bytes))
            added.push_back(std::move(p));
    bytes.clear();
    if (ReadWholeFile(ListFile(*this, "ssc.dat"), bytes).ok)
        for (SoundScheme& s : ReadSoundSchemes(bytes))
            schemes.push_back(std::move(s));
}

bool SoundListFiles::Save(
    const std::vector<std::string>& added, const std::vector<SoundScheme>& schemes) const
{
    std::error_code ec;
    // The error is not looked at here: without the folder the two writes fail and give the result.
    fs::create_directories(own, ec);
    const std::vector<uint8_t> ops = WriteAddedSounds(added);
    const std::vector<uint8_t> ssc = WriteSoundSchemes(schemes);
    // Both results are taken before they are combined, so a failed first write does not skip the
    // second.
    const bool opsOk = WriteFileAtomically(own / "ops.dat", { std::span<const uint8_t>(ops) }).ok;
    const bool sscOk = WriteFileAtomically(own / "ssc.dat", { std::span<const uint8_t>(ssc) }).ok;
    return opsOk && sscOk;
}

} // namespace kv
