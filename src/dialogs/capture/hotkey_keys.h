// The recording hotkeys as the program stores them: a modifier code (bit 0
// Ctrl, bit 1 Alt, bit 2 Shift) and a virtual-key code from the table of 62
// keys a hotkey may use, and the texts shown for them.
#pragma once

#include <span>
#include <string>

namespace kv {

struct HotkeyKeyName {
    int code; // virtual-key code
    const char* name;
};

// A–Z, 0–9, F1–F12, then Print, Lock, Pause, Insert, Home, PageUp, PageDown,
// Delete, End, Enter, Tab, Space, Esc, BackSpace.
std::span<const HotkeyKeyName> HOTKEY_KEY_NAMES();
// The key's name in the table; null for a key outside it.
const char* HotkeyKeyNameOf(int key);

// "", "Ctrl+", "Alt+", "Ctrl+Alt+", "Shift+", "Ctrl+Shift+", "Shift+Alt+",
// "Ctrl+Shift+Alt+" for codes 0 to 7; "" for any other code.
const char* HotkeyModifierPrefix(int code);

struct HotkeyFlags {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool operator==(const HotkeyFlags&) const = default;
};
// A code outside 0 to 7 gives no flags.
HotkeyFlags FlagsFromModifierCode(int code);
int ModifierCodeFromFlags(const HotkeyFlags& flags);

// The virtual-key code of a key as Qt names it (Qt::Key); 0 for keys the
// hotkeys never use. Print Screen is 44, which is outside the table.
int VirtualKeyOfQtKey(int qtKey);

// Which of the two recording hotkeys.
enum class HotkeyRole { StartStop, PauseResume };

// The text shown on the capture pages' hotkey buttons. It repairs the stored
// values first: a code outside 0 to 7 becomes 3 (Ctrl+Alt), a key outside
// the table becomes F11 (start/stop) or F12 (pause/resume).
std::string RepairedHotkeyText(HotkeyRole role, int& code, int& key);
// The text the main frame shows in its balloons and messages: the prefix of
// the code and the key's name, each empty when not known; repairs nothing.
std::string HotkeyText(int code, int key);
// The text of the key-recording edit: "Ctrl+", "Shift+", "Alt+" as set, then
// the key's name (nothing for a key outside the table).
std::string HotkeyEditText(const HotkeyFlags& flags, int key);

} // namespace kv
