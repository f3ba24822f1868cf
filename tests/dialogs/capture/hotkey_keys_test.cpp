/*
 * Checks the table of hotkey keys and the texts built from it. A hotkey is a modifier code plus a
 * key code; HotkeyText shows the pair as it is, while RepairedHotkeyText first replaces values
 * that cannot be used and hands the new ones back through its arguments. The modifier code also
 * converts to separate flags and back.
 */
#include "dialogs/capture/hotkey_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

TEST(HotkeyKeys, TableHoldsTheSixtyTwoKeysOnceEachInOrder)
{
    const auto keys = HOTKEY_KEY_NAMES();
    ASSERT_EQ(keys.size(), 62u);
    std::set<int> codes;
    for (const HotkeyKeyName& key : keys)
        EXPECT_TRUE(codes.insert(key.code).second) << key.name;
    // The checked positions mark where the groups begin: letters at 0, digits at 26, function keys
    // at 36 and the remaining keys at 48.
    EXPECT_STREQ(keys[0].name, "A");
    EXPECT_EQ(keys[25].code, 90);
    EXPECT_EQ(keys[26].code, 48);
    EXPECT_STREQ(keys[36].name, "F1");
    EXPECT_EQ(keys[48].code, 42);
    EXPECT_STREQ(keys[48].name, "Print");
    EXPECT_EQ(keys[61].code, 8);
    EXPECT_EQ(HotkeyKeyNameOf(44), nullptr); // Print Screen is not a hotkey key
    EXPECT_STREQ(HotkeyKeyNameOf(20), "Lock");
}

TEST(HotkeyKeys, TextsOfModifierCodesAndKeys)
{
    // The code is a sum of Ctrl 1, Alt 2 and Shift 4, but the text puts Shift before Alt, so 6
    // reads "Shift+Alt". A code above 7 shows no modifier at all: 9 does not count as 8 + 1.
    struct Case {
        int code, key;
        const char* text;
    } cases[] = {
        { 0, 65, "A" },
        { 1, 112, "Ctrl+F1" },
        { 2, 83, "Alt+S" },
        { 3, 36, "Ctrl+Alt+Home" },
        { 4, 32, "Shift+Space" },
        { 5, 80, "Ctrl+Shift+P" },
        { 6, 27, "Shift+Alt+Esc" },
        { 7, 8, "Ctrl+Shift+Alt+BackSpace" },
        // The frame's text repairs nothing.
        { 9, 83, "S" },
        { 2, 255, "Alt+" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotkeyText(c.code, c.key), c.text) << c.code << " " << c.key;
}

TEST(HotkeyKeys, PageTextRepairsStoredValues)
{
    // Code and key are repaired separately. A code outside 0 to 7 becomes 3, Ctrl+Alt, and a key
    // missing from the table becomes F11 for StartStop or F12 for PauseResume, so 2 with 44 keeps
    // its Alt.
    struct Case {
        HotkeyRole role;
        int code, key;
        const char* text;
        int repairedCode, repairedKey;
    } cases[] = {
        { HotkeyRole::StartStop, 2, 83, "Alt+S", 2, 83 },
        { HotkeyRole::StartStop, 9, 83, "Ctrl+Alt+S", 3, 83 },
        { HotkeyRole::StartStop, -1, 255, "Ctrl+Alt+F11", 3, 122 },
        { HotkeyRole::PauseResume, 2, 44, "Alt+F12", 2, 123 },
    };
    for (const Case& c : cases) {
        int code = c.code, key = c.key;
        EXPECT_EQ(RepairedHotkeyText(c.role, code, key), c.text);
        EXPECT_EQ(code, c.repairedCode);
        EXPECT_EQ(key, c.repairedKey);
    }
}

TEST(HotkeyKeys, FlagsAndCodesConvertBothWays)
{
    for (int code = 0; code <= 7; ++code)
        EXPECT_EQ(ModifierCodeFromFlags(FlagsFromModifierCode(code)), code);
    // The flags stand in the order Ctrl, Alt, Shift, unlike the order in the texts.
    EXPECT_EQ(FlagsFromModifierCode(6), (HotkeyFlags { false, true, true }));
    EXPECT_EQ(FlagsFromModifierCode(8), HotkeyFlags {});
    EXPECT_EQ(FlagsFromModifierCode(-3), HotkeyFlags {});
    EXPECT_EQ(HotkeyEditText({ true, true, true }, 36), "Ctrl+Shift+Alt+Home");
    EXPECT_EQ(HotkeyEditText({ true, false, true }, 116), "Ctrl+Shift+F5");
    // Key 37 has no name here, so the text ends after the plus sign.
    EXPECT_EQ(HotkeyEditText({ false, true, false }, 37), "Alt+");
}

} // namespace
} // namespace kv
