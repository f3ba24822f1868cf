/*
 * Converts a recording hotkey between its stored numbers, its modifier flags, Qt's key values and
 * its shown text. The key table decides which keys count: a key without a name there is shown as
 * nothing, or replaced when RepairedHotkeyText meets it. The modifier bits must mean the same in
 * the prefix table and in both flag functions.
 */
#include "dialogs/capture/hotkey_keys.h"

#include <Qt>

#include <array>

namespace kv {

namespace {

constexpr std::array<HotkeyKeyName, 62> kKeys { {
    { 65, "A" },
    { 66, "B" },
    { 67, "C" },
    { 68, "D" },
    { 69, "E" },
    { 70, "F" },
    { 71, "G" },
    { 72, "H" },
    { 73, "I" },
    { 74, "J" },
    { 75, "K" },
    { 76, "L" },
    { 77, "M" },
    { 78, "N" },
    { 79, "O" },
    { 80, "P" },
    { 81, "Q" },
    { 82, "R" },
    { 83, "S" },
    { 84, "T" },
    { 85, "U" },
    { 86, "V" },
    { 87, "W" },
    { 88, "X" },
    { 89, "Y" },
    { 90, "Z" },
    { 48, "0" },
    { 49, "1" },
    { 50, "2" },
    { 51, "3" },
    { 52, "4" },
    { 53, "5" },
    { 54, "6" },
    { 55, "7" },
    { 56, "8" },
    { 57, "9" },
    { 112, "F1" },
    { 113, "F2" },
    { 114, "F3" },
    { 115, "F4" },
    { 116, "F5" },
    { 117, "F6" },
    { 118, "F7" },
    { 119, "F8" },
    { 120, "F9" },
    { 121, "F10" },
    { 122, "F11" },
    { 123, "F12" },
    { 42, "Print" },
    { 20, "Lock" },
    { 19, "Pause" },
    { 45, "Insert" },
    { 36, "Home" },
    { 33, "PageUp" },
    { 34, "PageDown" },
    { 46, "Delete" },
    { 35, "End" },
    { 13, "Enter" },
    { 9, "Tab" },
    { 32, "Space" },
    { 27, "Esc" },
    { 8, "BackSpace" },
} };

// Indexed by the modifier code itself, so the order is fixed by the bits: code 5 is 1 (Ctrl) + 4
// (Shift) and finds "Ctrl+Shift+".
constexpr const char* kPrefixes[8]
    = { "", "Ctrl+", "Alt+", "Ctrl+Alt+", "Shift+", "Ctrl+Shift+", "Shift+Alt+", "Ctrl+Shift+Alt+" };

} // namespace

std::span<const HotkeyKeyName> HOTKEY_KEY_NAMES()
{
    return kKeys;
}

const char* HotkeyKeyNameOf(int key)
{
    for (const HotkeyKeyName& entry : kKeys)
        if (entry.code == key)
            return entry.name;
    return nullptr;
}

const char* HotkeyModifierPrefix(int code)
{
    return code >= 0 && code <= 7 ? kPrefixes[code] : "";
}

HotkeyFlags FlagsFromModifierCode(int code)
{
    if (code < 0 || code > 7)
        return {};
    // Code 6 gives Alt and Shift without Ctrl; ModifierCodeFromFlags adds 2 + 4 back to 6.
    return { (code & 1) != 0, (code & 2) != 0, (code & 4) != 0 };
}

int ModifierCodeFromFlags(const HotkeyFlags& flags)
{
    return (flags.ctrl ? 1 : 0) + (flags.alt ? 2 : 0) + (flags.shift ? 4 : 0);
}

int VirtualKeyOfQtKey(int qtKey)
{
    // Qt gives letters and digits their ASCII values, 65 to 90 and 48 to 57, which are also the
    // table's codes.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    // F5 lies 4 above F1 and becomes 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    // HotkeyKeyNameOf(44) is null, so this key gets no name; the table's "Print" is 42, which
    // comes from Key_Printer below.
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Printer:
        return 42;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    // Qt reports Shift+Tab as Key_Backtab, so both must give the Tab code.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    default:
        return 0;
    }
}

std::string RepairedHotkeyText(HotkeyRole role, int& code, int& key)
{
    // Code and key are repaired separately and written back through the references: code 9 with
    // key 65 becomes code 3 and reads "Ctrl+Alt+A".
    if (code < 0 || code > 7)
        code = 3;
    if (!HotkeyKeyNameOf(key))
        key = role == HotkeyRole::StartStop ? 122 : 123;
    return HotkeyText(code, key);
}

std::string HotkeyText(int code, int key)
{
    const char* name = HotkeyKeyNameOf(key);
    return std::string(HotkeyModifierPrefix(code)) + (name ? name : "");
}

std::string HotkeyEditText(const HotkeyFlags& flags, int key)
{
    // Ctrl, Shift, Alt is the order of kPrefixes too, not that of the bits, so the same hotkey
    // reads alike here and in HotkeyText.
    std::string text;
    if (flags.ctrl)
        text += "Ctrl+";
    if (flags.shift)
        text += "Shift+";
    if (flags.alt)
        text += "Alt+";
    if (const char* name = HotkeyKeyNameOf(key))
        text += name;
    return text;
}

} // namespace kv
