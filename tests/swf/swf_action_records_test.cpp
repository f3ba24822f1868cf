/*
 * Writes single action records to a SWFStream and compares the bytes with hand-written hex.
 * Records without a payload are one code byte; those with code 0x80 or above add a 16-bit
 * little-endian length and the payload. Further tests check the kind a record reports and the
 * limit that the 16-bit length sets.
 */
#include "swf/swf_action_records.h"

#include "swf/swf_error.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kvtest::Hex;

namespace {

// Each call uses a fresh stream, so the hex holds this record alone.
std::string ActionRecordHex(const FActionRecord& record)
{
    SWFStream out;
    record.Write(out);
    return Hex(out);
}

} // namespace

TEST(ActionRecords, Bytes)
{
    // Built ahead of the table because its values are added by separate calls; the table then
    // takes ownership by move.
    auto clipnum = std::make_unique<FActionPush2>();
    clipnum->AddValue(std::make_unique<FActionPush>("clipnum"));
    clipnum->AddValue(std::make_unique<FActionPush>(2));

    struct Case {
        const char* name;
        std::unique_ptr<FActionRecord> record;
        const char* bytes;
    };
    // In a push, type 00 precedes a null-terminated string and type 07 a 32-bit integer. The
    // two-value push has length 0E, 14 bytes: 1 + 7 + 1 for "clipnum" and 1 + 4 for the integer.
    // Jump offsets are signed, so -10 becomes F6 FF.
    Case cases[] = {
        { "next frame", std::make_unique<FActionNextFrame>(), "04" },
        { "play", std::make_unique<FActionPlay>(), "06" },
        { "stop", std::make_unique<FActionStop>(), "07" },
        { "multiply", std::make_unique<FActionMultiply>(), "0C" },
        { "divide", std::make_unique<FActionDivide>(), "0D" },
        { "less", std::make_unique<FActionLess>(), "0F" },
        { "string equals", std::make_unique<FActionStringEquals>(), "13" },
        { "pop", std::make_unique<FActionPop>(), "17" },
        { "get variable", std::make_unique<FActionGetVariable>(), "1C" },
        { "set variable", std::make_unique<FActionSetVariable>(), "1D" },
        { "get property", std::make_unique<FActionGetProperty>(), "22" },
        { "set property", std::make_unique<FActionSetProperty>(), "23" },
        { "define local", std::make_unique<FActionDefineLocal>(), "3C" },
        { "new object", std::make_unique<FActionNewObject>(), "40" },
        { "get member", std::make_unique<FActionGetMember>(), "4E" },
        { "call method", std::make_unique<FActionCallMethod>(), "52" },
        { "goto frame 3", std::make_unique<FActionGotoFrame>(3), "81 02 00 03 00" },
        { "get URL, empty target", std::make_unique<FActionGetURL>("a.htm", ""),
            "83 07 00 61 2E 68 74 6D 00 00" },
        { "get URL with target", std::make_unique<FActionGetURL>("u", "_blank"),
            "83 09 00 75 00 5F 62 6C 61 6E 6B 00" },
        { "set target root", std::make_unique<FActionSetTarget>("/"), "8B 02 00 2F 00" },
        { "push string", std::make_unique<FActionPush>("_root"), "96 07 00 00 5F 72 6F 6F 74 00" },
        { "push integer", std::make_unique<FActionPush>(1), "96 05 00 07 01 00 00 00" },
        { "push negative integer", std::make_unique<FActionPush>(-2), "96 05 00 07 FE FF FF FF" },
        { "push two values", std::move(clipnum), "96 0E 00 00 63 6C 69 70 6E 75 6D 00 07 02 00 00 00" },
        { "push nothing", std::make_unique<FActionPush2>(), "96 00 00" },
        { "if", std::make_unique<FActionIf>(int16_t(5)), "9D 02 00 05 00" },
        { "jump back", std::make_unique<FActionJump>(int16_t(-10)), "99 02 00 F6 FF" },
    };
    // Taken by reference, since a case owns its record and cannot be copied.
    for (const Case& c : cases)
        EXPECT_EQ(ActionRecordHex(*c.record), c.bytes) << c.name;
}

TEST(ActionRecords, KindsMarkGotoAndPlayOnly)
{
    EXPECT_EQ(FActionGotoFrame(0).Kind(), FActionRecord::kGotoFrame);
    EXPECT_EQ(FActionPlay().Kind(), FActionRecord::kPlay);
    // Records that are neither a goto nor a play report 0.
    EXPECT_EQ(FActionStop().Kind(), 0);
    EXPECT_EQ(FActionNextFrame().Kind(), 0);
    EXPECT_EQ(FActionJump(int16_t(0)).Kind(), 0);
}

TEST(ActionRecords, PayloadOver16BitsIsRefused)
{
    // The payload would be 70002 bytes with type and terminator, above 65535. Construction must
    // succeed; the refusal comes from Write.
    FActionPush big(std::string(70000, 'x'));
    SWFStream out;
    EXPECT_THROW(big.Write(out), SWFError);
}
