// What the "Sound" page of the mouse sheet does, without widgets: the sound
// chosen for clicks, double clicks and key presses, the list of sounds to
// choose from, and the sound schemes.
//
// The sound list holds "Mute" (no sound), the wave files of the program's
// sound folder and the files the user added from elsewhere. The project's
// three names change only on Ok(), which copies the chosen files into the
// project folder. GUI thread only.
#pragma once

#include "dialogs/mouse_sheet/sound_lists.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

class glimpser;

enum MouseEvent { EVENT_CLICK = 0, EVENT_DOUBLE_CLICK = 1, EVENT_KEY = 2, EVENT_COUNT = 3 };

struct SoundItem {
    std::string text;
    bool added = false; // a file added from elsewhere (else "Mute" or the sound folder's)
};

class SoundPageModel {
public:
    // document may be null (the page then changes no project). soundFolder is
    // the program folder's "sound" folder; lists says where the scheme and
    // added-file lists live. Reads the folder and the lists, takes the
    // project's three sounds and selects event 0.
    SoundPageModel(glimpser* document, std::filesystem::path soundFolder, SoundListFiles lists);

    const std::vector<SoundItem>& items() const { return m_items; }
    const std::vector<SoundScheme>& schemes() const { return m_schemes; }
    const std::vector<std::string>& addedFiles() const { return m_added; }
    const std::string& sound(int event) const { return m_sounds[size_t(event)]; }
    int eventSelection() const { return m_event; }
    int itemSelection() const { return m_item; }
    int schemeSelection() const { return m_scheme; }
    bool listsChanged() const { return m_listsChanged; }
    bool canPlay() const;

    // Selects the event row and the list item of its sound (ignoring case),
    // "Mute" when none matches.
    void SelectEvent(int event);
    // The selected event takes the item's sound (none for "Mute").
    void ChooseItem(int item);
    // A wave file from elsewhere: selected when the list has its name (in
    // any case), else added to the list and the added files. The selected
    // event takes its name.
    void Browse(const std::filesystem::path& file);
    // The path that plays or copies the sound name: a sound-folder file from
    // that folder; an added file from the first added path whose file name is
    // the name; anything else the name itself.
    std::filesystem::path ResolveSoundPath(const std::string& name) const;
    // The three events take the scheme's sounds; the sound list's selection
    // stays until another event is selected.
    void ChooseScheme(int index);
    // Save is possible for a non-empty name that is no scheme's name
    // (compared with case); SaveScheme then adds nothing when a scheme has
    // the name in another case.
    bool canSaveScheme(const std::string& name) const;
    bool canDeleteScheme() const { return m_scheme >= 0 && !m_schemes.empty(); }
    void SaveScheme(const std::string& name);
    void DeleteScheme();

    // OK: for each event whose sound changed, copies the new file into the
    // project folder (an existing file there is kept), gives the project the
    // new name and marks the old file for removal once the project is saved
    // without naming it anywhere; then rebuilds the project's click sounds
    // and writes the lists when they changed. Returns whether a project
    // value changed.
    bool Ok();
    // Cancel writes the lists when they changed; the project is untouched.
    void Cancel();

private:
    int FindItem(const std::string& text) const;

    glimpser* m_document;
    std::filesystem::path m_soundFolder;
    SoundListFiles m_lists;
    std::vector<SoundItem> m_items;
    std::vector<std::string> m_added;
    std::vector<SoundScheme> m_schemes;
    std::array<std::string, EVENT_COUNT> m_sounds;
    int m_event = -1;
    int m_item = -1;
    int m_scheme = -1;
    bool m_listsChanged = false;
};

} // namespace kv
