/*
 * Maps a key code to a string literal: three ranges index into tables, and a switch takes the
 * single codes that fall outside them. The returned pointers stay valid for the whole run, so
 * callers neither copy nor free them.
 */
#include "platform/hotkey_keysyms.h"

#include <array>
#include <cstddef>

namespace kv {

namespace {

constexpr std::array<const char*, 26> kLetters = { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l",
    "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z" };
constexpr std::array<const char*, 10> kDigits = { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9" };
constexpr std::array<const char*, 12> kFunctionKeys
    = { "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12" };

} // namespace

const char* hotkeyKeysymName(int vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return kLetters[std::size_t(vk - 'A')];
    if (vk >= '0' && vk <= '9')
        return kDigits[std::size_t(vk - '0')];
    // Codes are not characters here: 112 is also lower-case 'p' in ASCII but gives "F1", and 123
    // gives index 11, "F12".
    if (vk >= 112 && vk <= 123)
        return kFunctionKeys[std::size_t(vk - 112)];
    switch (vk) {
    case 42:
        return "Print";
    case 20:
        return "Caps_Lock";
    case 19:
        return "Pause";
    case 45:
        return "Insert";
    case 36:
        return "Home";
    // Prior and Next are the X names of Page Up and Page Down.
    case 33:
        return "Prior";
    case 34:
        return "Next";
    case 46:
        return "Delete";
    case 35:
        return "End";
    case 13:
        return "Return";
    case 9:
        return "Tab";
    case 32:
        return "space";
    case 27:
        return "Escape";
    case 8:
        return "BackSpace";
    default:
        return nullptr;
    }
}

} // namespace kv
