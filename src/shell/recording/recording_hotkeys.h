// What the user reads about the two recording hotkeys (the recording
// window's line, the tray tips, the slide show's reminder), from what the
// desktop took: a hotkey that was not taken is never named as if it were.
// The texts are translated through the one translate helper. Plain values;
// any thread.
#pragma once

#include <string>

namespace kv {

struct RecordingHotkeys {
    // The desktop offers hotkeys at all.
    bool available = false;
    // Taken by the last registration: 0 start/stop, 1 pause/resume.
    bool bound[2] = { false, false };
    // Each key as the user presses it (the desktop's own name where it
    // chose the key).
    std::string names[2];
};

// The key's name when it was taken, else "not bound".
std::string HotkeyShownName(const RecordingHotkeys& keys, int which);
// "Start/Stop: <key>   Pause/Resume: <key>", or that this desktop has no
// recording hotkeys and the buttons stand in for them.
std::string RecordingHotkeysLine(const RecordingHotkeys& keys);
// The tip "Press <key>"; empty, and no tip shows, when the key was not taken.
std::string PressHotkeyTip(const RecordingHotkeys& keys, int which);

} // namespace kv
