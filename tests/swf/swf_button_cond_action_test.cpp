/*
 * Checks how a button condition packs its transitions and key into one 16-bit word, and the bytes
 * an entry takes with and without a successor.
 */
#include "swf/swf_button_cond_action.h"

#include "swf/swf_action_records.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

using namespace kv;
using kvtest::Hex;

TEST(ButtonCondAction, TransitionsAndKeys)
{
    struct Case {
        std::vector<int> transitions;
        uint32_t key;
        uint32_t word;
    };
    // Transition n sets bit 9 - n, so 6 and 9 give 8 + 1, and 0, 10 and -1 set nothing. The key
    // starts at bit 9.
    const Case cases[] = {
        { { 1 }, 0, 0x100 }, { { 2 }, 0, 0x80 }, { { 6 }, 0, 0x08 }, { { 7 }, 0, 0x04 },
        { { 6, 9 }, 0, 0x09 }, { { 0, 10, -1 }, 0, 0 }, { {}, 13, 13 * 512 }, { { 9 }, 127, 127 * 512 + 1 },
        { {}, 128, 0 }, // does not fit the seven key bits
    };
    for (const Case& c : cases) {
        ButtonCondAction condition;
        for (int n : c.transitions)
            condition.SetTransition(n);
        condition.SetKeyPress(c.key);
        EXPECT_EQ(condition.Condition(), c.word) << "key " << c.key;
    }
}

TEST(ButtonCondAction, EntriesAsWritten)
{
    ButtonCondAction release;
    release.SetTransition(6);
    release.AddAction(std::make_unique<FActionPlay>());
    SWFStream last;
    release.WriteLast(last);
    EXPECT_EQ(Hex(last), "00 00 08 00 06 00");

    // An entry with a successor counts its own size field.
    SWFStream followed;
    release.Write(followed);
    EXPECT_EQ(Hex(followed), "06 00 08 00 06 00");

    // Even without actions the end byte is written: 2 for size, 2 for the word, 1 for the end make
    // 5.
    ButtonCondAction empty;
    SWFStream emptyOut;
    empty.Write(emptyOut);
    EXPECT_EQ(Hex(emptyOut), "05 00 00 00 00");
}
