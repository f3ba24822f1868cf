/*
 * Compares the action bytes of the stage script with byte strings put together by hand. The script
 * sets four variables and, when stop flags are given, also stores an array of frame numbers. A
 * helper collects the script's actions and writes them one after another as hex. The frame number
 * calculation is tested separately, and a last test makes the array too large for one push record.
 */
#include "swf/hf/hf_stage_script.h"

#include "../swf_bytes.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_stream.h"

#include <gtest/gtest.h>

namespace {

// Writes the action records alone, so the result has neither the tag header nor the closing zero
// of a DoAction tag.
std::string ScriptHex(kv::HFAction& action)
{
    kv::FCTDoAction script;
    action.AddToDoAction(script);
    kv::SWFStream out;
    for (const auto& record : script.Actions())
        record->Write(out);
    return kvtest::Hex(out.ToBytes());
}

// Push "<name>", <int>; SetVariable.
std::string SetHex(const std::string& nameHex, size_t nameLength, uint8_t value)
{
    char head[32];
    // The record length counts a type byte, the name, its closing zero and five bytes for the
    // integer. For "width" that is 1 + 5 + 1 + 5 = 12, printed as 0C; the 00 after it is the high
    // byte and the next 00 the string type.
    std::snprintf(head, sizeof head, "96 %02zX 00 00 ", nameLength + 1 + 1 + 5);
    char tail[32];
    // Closes the name, then writes type 07 and a little-endian 32-bit integer, so one byte of
    // value is enough up to 255.
    std::snprintf(tail, sizeof tail, " 00 07 %02X 00 00 00 1D", value);
    return head + nameHex + tail;
}

const std::string kFourVariables = SetHex("77 69 64 74 68", 5, 0x80) + " " // width 128
    + SetHex("68 65 69 67 68 74", 6, 0x60) + " " // height 96
    + SetHex("6C 6F 61 64 65 64", 6, 20) + " " // loaded 20
    + SetHex("69 73 6C 61 72 67", 6, 0); // islarg 0

TEST(HFActionStageScript, WithoutStopFlagsSetsFourVariables)
{
    kv::HFActionStageScript script(128, 96, 20, {});
    EXPECT_EQ(ScriptHex(script), kFourVariables);
}

TEST(HFActionStageScript, StopFlagsBecomeAnArrayOfFramesInTheirOrder)
{
    // Values are pushed last first because the array takes them off the stack from the top. The
    // length 0x22 is 34: 7 bytes for each of the two strings and 5 for each of the four integers.
    kv::HFActionStageScript script(128, 96, 20, { 1, 11, 26 });
    // Push "_stag", 26, 11, 1 (last first), 3, "Array"; NewObject; DefineLocal.
    EXPECT_EQ(ScriptHex(script),
        kFourVariables
            + " 96 22 00 00 5F 73 74 61 67 00 07 1A 00 00 00 07 0B 00 00 00 07 01 00 00 00 07 03 00 00 00 "
              "00 41 72 72 61 79 00 40 3C");
}

TEST(StopFrameNumber, CountsFromOneAtTheStart)
{
    // At speed 1.0, 2550 ms is 25 full steps of 100 ms, so frame 26; at 0.5 it counts as 1275 ms,
    // so frame 13. The offset is added to the result, 26 + 3 = 29.
    struct Case {
        uint32_t time, start;
        double speed;
        int32_t offset, frame;
    };
    const Case cases[] = {
        { 0, 0, 1.0, 0, 1 }, { 1000, 0, 1.0, 0, 11 }, { 2550, 0, 1.0, 0, 26 },
        { 2550, 0, 0.5, 0, 13 }, // twice the play speed
        { 2550, 0, 1.0, 3, 29 },
        { 900, 1000, 1.0, 0, 1 }, // before the start: the first frame, not 2^32 ms later
    };
    for (const Case& c : cases)
        EXPECT_EQ(kv::StopFrameNumber(c.time, c.start, c.speed, c.offset), c.frame)
            << c.time << " " << c.speed;
}

TEST(HFActionStageScript, ManyStopFlagsStayWithinPushRecords)
{
    std::vector<int32_t> frames;
    // At five bytes each, 20000 integers take 100000 bytes, more than the 16-bit length of one
    // action record can express.
    for (int32_t i = 1; i <= 20000; ++i)
        frames.push_back(i);
    kv::HFActionStageScript script(640, 480, 0, frames);
    kv::FCTDoAction doAction;
    script.AddToDoAction(doAction);
    kv::SWFStream out;
    EXPECT_NO_THROW(doAction.Write(out));
    // Four variables need a push and a set each, which makes 8; the last 2 are NewObject and
    // DefineLocal. The pushed values are 20000 frames, the variable name, the count and "Array".
    EXPECT_EQ(doAction.Actions().size(), 8u + 21u + 2u); // 20003 values over 21 pushes
}

} // namespace
