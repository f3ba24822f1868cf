// The sound page's two program-wide lists, kept beside the program's sounds:
// the named sound schemes ("sound/ssc.dat") and the sound files the user
// added from elsewhere ("sound/ops.dat").
//
// Files (little-endian; each string an int32 length n, then n bytes, no
// terminator):
//   ssc.dat   count (int32), then per scheme: name, click sound, double-click
//             sound, key sound
//   ops.dat   count (int32), then per file its full path
// A file that ends early or claims more than it holds keeps the entries read
// before the damage. Legacy (non-UTF-8) texts are read as Windows-1252. A
// scheme naming a sound that is not a plain file name (a folder part, "..")
// is refused: the sounds are copied into project folders under their names.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kv {

struct SoundScheme {
    std::string click_sound; // file names, no folder; empty = no sound
    std::string double_click_sound;
    std::string key_sound;
    std::string name;
    bool operator==(const SoundScheme&) const = default;
};

std::vector<SoundScheme> ReadSoundSchemes(std::span<const uint8_t> bytes);
std::vector<uint8_t> WriteSoundSchemes(const std::vector<SoundScheme>& schemes);
std::vector<std::string> ReadAddedSounds(std::span<const uint8_t> bytes);
std::vector<uint8_t> WriteAddedSounds(const std::vector<std::string>& paths);

// Where the lists are read and written: the data folder's "sound" folder
// holds the lists as the user last saved them; until it has them, the
// program folder's shipped lists are read.
struct SoundListFiles {
    std::filesystem::path shipped; // the program folder's "sound" folder
    std::filesystem::path own; // the data folder's "sound" folder

    // Appends the lists' entries (a missing file adds nothing).
    void Load(std::vector<std::string>& added, std::vector<SoundScheme>& schemes) const;
    // Writes both files into own; false when one could not be written (the
    // old file then stays as it was).
    bool Save(const std::vector<std::string>& added, const std::vector<SoundScheme>& schemes) const;
};

} // namespace kv
