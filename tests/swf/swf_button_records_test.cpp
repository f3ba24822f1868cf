/*
 * Checks the bytes of single button records of both kinds, then of a list holding a mix of them. A
 * table of factories feeds each record through one helper that turns it into hex. The refusal
 * cases show which values are rejected at construction, before anything reaches a stream.
 */
#include "swf/swf_button_records.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"
#include "swf_bytes.h"
#include "swf_test_records.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// Also checks that the record ends on a whole byte. Matrix and transform are bit-packed, and what
// follows a record starts with a byte of its own.
std::string ButtonRecordHex(const FAButtonRecord& record)
{
    SWFStream out;
    record.Write(out);
    EXPECT_TRUE(out.IsAligned());
    return kvtest::Hex(out);
}

// The order of the fields is hit, down, over, up, so the last one is the lowest flag bit, 0x01.
ButtonStates Up()
{
    return { false, false, false, true };
}

} // namespace

TEST(ButtonRecords, WriteFlagsIdDepthMatrixAndTransform)
{
    const SWFMatrix moved(false, 0, 0, false, 0, 0, 40, -20);
    struct Case {
        const char* what;
        // A factory builds the record when its row runs; the temporary lives until the comparison
        // is done.
        std::function<std::unique_ptr<FAButtonRecord>()> make;
        const char* hex;
    };
    const Case cases[] = {
        // Reserved nibble, then hit, down, over, up; the transform without
        // terms is two clear flags and a width of 1: 0000 01|00.
        { "up only, identity", [&] { return std::make_unique<FButtonRecord2>(Up(), 3, 1, SWFMatrix()); },
            "01 03 00 01 00 00 04" },
        { "every state",
            [&] {
                // Two-byte values show the byte order: 0x1234 is written as 34 12.
                return std::make_unique<FButtonRecord2>(
                    ButtonStates { true, true, true, true }, 0x1234, 0x0205, SWFMatrix());
            },
            "0F 34 12 05 02 00 04" },
        { "hit test only",
            [&] {
                return std::make_unique<FButtonRecord2>(
                    ButtonStates { true, false, false, false }, 1, 0, SWFMatrix());
            },
            "08 01 00 00 00 00 04" },
        { "down and over",
            [&] {
                return std::make_unique<FButtonRecord2>(
                    ButtonStates { false, true, true, false }, 1, 2, SWFMatrix());
            },
            "06 01 00 02 00 00 04" },
        // Translate 40, -20 in 7 bits: 0 0 00111 0101000 1101100 + pad.
        { "moved", [&] { return std::make_unique<FButtonRecord2>(Up(), 2, 1, moved); },
            "01 02 00 01 00 0E A3 60 04" },
        { "own transform",
            [&] {
                // The fake transform's 55 takes the place of the default 04.
                return std::make_unique<FButtonRecord2>(
                    Up(), 2, 1, SWFMatrix(), std::make_unique<kvtest::FakeColourTransform>());
            },
            "01 02 00 01 00 00 55" },
        { "old record, no transform", [&] { return std::make_unique<FButtonRecord1>(Up(), 7, 3, moved); },
            "01 07 00 03 00 0E A3 60" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ButtonRecordHex(*c.make()), c.hex) << c.what;
}

TEST(ButtonRecords, RefuseRecordsThatCannotBeWritten)
{
    // No state at all would read as the end of the record list.
    EXPECT_THROW(FButtonRecord2(ButtonStates {}, 1, 1, SWFMatrix()), SWFError);
    EXPECT_THROW(FButtonRecord1(ButtonStates {}, 1, 1, SWFMatrix()), SWFError);
    // Id and depth are 16-bit fields: -1 and 65536 lie just outside 0 to 65535.
    EXPECT_THROW(FButtonRecord2(Up(), -1, 1, SWFMatrix()), SWFError);
    EXPECT_THROW(FButtonRecord2(Up(), 1, 65536, SWFMatrix()), SWFError);
    EXPECT_THROW(FButtonRecord1(Up(), 65536, 1, SWFMatrix()), SWFError);
    FButtonRecordList list;
    EXPECT_THROW(list.Add(nullptr), SWFError);
}

TEST(ButtonRecords, ListWritesRecordsInOrder)
{
    FButtonRecordList list;
    list.Add(std::make_unique<FButtonRecord2>(Up(), 1, 1, SWFMatrix()));
    list.Add(std::make_unique<FButtonRecord1>(ButtonStates { true, false, false, false }, 2, 2, SWFMatrix()));
    EXPECT_EQ(list.Count(), 2u);
    SWFStream out;
    list.Write(out);
    // Seven bytes for the first record and six for the second, which has no transform. The list
    // adds no end marker; the button tag writes that zero byte after it.
    EXPECT_EQ(kvtest::Hex(out), "01 01 00 01 00 00 04 08 02 00 02 00 00");
}
