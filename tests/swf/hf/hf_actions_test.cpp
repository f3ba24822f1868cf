/*
 * Checks the bytes that timeline actions turn into, by appending each action to a button condition
 * and to a frame script and comparing both with one hex string. It also checks that operands too
 * large for their 16-bit fields throw on construction.
 */
#include "swf/hf/hf_actions.h"

#include "../swf_bytes.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kvtest::ActionsHex;

// Every action appends the same records to a button condition and to a frame
// script, so a timeline flag's IF, ELSE and Set act as they do on a button.
TEST(HFActions, SameRecordsOnButtonsAndInFrameScripts)
{
    struct Case {
        const char* name;
        std::unique_ptr<HFAction> action;
        const char* bytes;
    };
    // In the "if" bytes, 9D jumps 5 bytes when the strings are equal, just past the 99 record, so
    // the guarded actions run; otherwise 99 skips the 7 bytes given as the count.
    Case cases[] = {
        { "play", std::make_unique<HFActionPlay>(), "06" },
        { "stop", std::make_unique<HFActionStop>(), "07" },
        { "go to frame 0", std::make_unique<HFActionGoToFrame>(0), "81 02 00 00 00" },
        { "get URL without target", std::make_unique<HFActionGetURL>("a.htm"),
            "83 07 00 61 2E 68 74 6D 00 00" },
        { "get URL with target", std::make_unique<HFActionGetURL>("a", "b"), "83 04 00 61 00 62 00" },
        { "jump", std::make_unique<HFActionJump>(12), "99 02 00 0C 00" },
        { "if", std::make_unique<HFActionIF>("TextField_1", "yes", 7),
            "96 0D 00 00 54 65 78 74 46 69 65 6C 64 5F 31 00 1C 96 05 00 00 79 65 73 00 13 9D 02 00 05 00 99 "
            "02 00 "
            "07 00" },
        { "set", std::make_unique<HFActionSet>("v", "1"), "96 03 00 00 76 00 96 03 00 00 31 00 1D" },
    };
    for (const Case& c : cases) {
        ButtonCondAction condition;
        c.action->AddToList(condition);
        EXPECT_EQ(ActionsHex(condition.Actions()), c.bytes) << c.name;
        FCTDoAction script;
        c.action->AddToDoAction(script);
        EXPECT_EQ(ActionsHex(script.Actions()), c.bytes) << c.name;
        // n bytes print as 3n - 1 characters, so "81 02 00 00 00" gives (14 + 1) / 3 = 5.
        EXPECT_EQ(ActionByteLength(*c.action), (std::string(c.bytes).size() + 1) / 3) << c.name;
    }
}

TEST(HFActions, OffsetsAndFramesOutsideTheirFieldsAreRefused)
{
    // Jump offsets are signed, -32768 to 32767; frame numbers are unsigned, up to 65535.
    EXPECT_THROW(HFActionIF("v", "x", 32768), SWFError);
    EXPECT_THROW(HFActionJump(-32769), SWFError);
    EXPECT_NO_THROW(HFActionJump(-32768));
    EXPECT_THROW(HFActionGoToFrame(65536), SWFError);
    EXPECT_NO_THROW(HFActionGoToFrame(65535));
}
