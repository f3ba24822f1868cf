// The click and key sounds of the "Mouse sound dialog": ordinary sound
// objects, saved with the project, one on every recorded click or double
// click (role SOUND_ROLE_CLICK) and on every key press (SOUND_ROLE_KEY).
// For each of the two the user chooses no sound, the program's default sound
// ("defclick.wav", "defkey.wav") or a wave file of their own.
//
// GUI thread only; the document's objects must be the objects layer's.
#pragma once

#include <filesystem>
#include <string>

namespace kv {

class glimpser;

enum MouseSoundSource { SOUND_NONE = 0, SOUND_DEFAULT = 1, SOUND_CUSTOM = 2 };

struct MouseSoundChoice {
    int click = SOUND_NONE;
    int key = SOUND_NONE;
    std::string click_name; // the custom sounds' file names in the project folder
    std::string key_name;
    bool operator==(const MouseSoundChoice&) const = default;
};

inline constexpr const char* kDefaultClickSound = "defclick.wav";
inline constexpr const char* kDefaultKeySound = "defkey.wav";

// The choice the project's role sounds show: the last click (key) sound in
// list order decides; a file other than the default one is custom, and the
// name is the last custom name seen.
MouseSoundChoice ReadMouseSoundChoice(const glimpser& document);

// Replaces every role sound of the project by one per click, double-click
// (click choice) and key-press (key choice) sample of its pointer track, at
// the sample's time, appended at the end of the object list. A default
// choice copies the program folder's default file into the project folder
// unless a file of that name is there. Generated sounds stay untouched.
void ApplyMouseSoundChoice(
    glimpser& document, const MouseSoundChoice& choice, const std::filesystem::path& programFolder);

// A custom sound chosen with Browse: copies file into the project folder
// when it lies elsewhere and no file of its name is there yet, and returns
// the name the project uses for it (its file name).
std::string TakeSoundIntoProject(
    const std::filesystem::path& file, const std::filesystem::path& projectFolder);

} // namespace kv
