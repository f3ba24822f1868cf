/*
 * Checks tag code, show-frame flag and complete bytes for a table of control tags. The header word
 * is the code x 64 plus the body length, so an empty show frame gives 0x0040, written 40 00.
 */
#include "swf/swf_control_tags.h"

#include "swf_bytes.h"
#include "swf_test_records.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kv;
using kvtest::TagHex;

TEST(ControlTags, Bytes)
{
    // Built ahead of the table because its actions are added by separate calls; the table then
    // takes it over.
    auto doAction = std::make_unique<FCTDoAction>();
    doAction->AddAction(std::make_unique<kvtest::FakeAction>(std::vector<uint8_t> { 0x07 }));
    doAction->AddAction(
        std::make_unique<kvtest::FakeAction>(std::vector<uint8_t> { 0x81, 0x02, 0x00, 0x03, 0x00 }));

    struct Case {
        const char* name;
        std::unique_ptr<FObj> tag;
        uint16_t code;
        const char* bytes;
    };
    // An empty script still writes its end byte. In the envelope row, flags 0D stand for in point,
    // loops and envelope; the out point is not flagged, so its 0 is left out.
    Case cases[] = {
        { "show frame", std::make_unique<FCTShowFrame>(), 1, "40 00" },
        { "background drops alpha", std::make_unique<FCTSetBackgroundColor>(SWFColor(0x11, 0x22, 0x33, 0x44)),
            9, "43 02 11 22 33" },
        { "empty script", std::make_unique<FCTDoAction>(), 12, "01 03 00" },
        { "script", std::move(doAction), 12, "07 03 07 81 02 00 03 00 00" },
        { "start sound",
            std::make_unique<FCTStartSound>(
                5, SoundInfo(SoundInfo::kSyncNoMultiple, false, false, false, 0, 0, 0)),
            15, "C3 03 05 00 10" },
        { "start sound with loops and envelope",
            std::make_unique<FCTStartSound>(
                1, SoundInfo(0, true, false, true, 0x100, 0, 3, SoundEnvelopePoint { 2, 0x7FFF, 0 })),
            15, "D2 03 01 00 0D 00 01 00 00 03 00 01 02 00 00 00 FF 7F 00 00" },
        { "protect", std::make_unique<FCTProtect>(), 24, "00 06" },
        { "label in UTF-8", std::make_unique<FCTFrameLabel>("\xC3\xA9t\xC3\xA9"), 43,
            "C6 0A C3 A9 74 C3 A9 00" },
        { "label ends at a zero byte", std::make_unique<FCTFrameLabel>(std::string("ab\0cd", 5)), 43,
            "C3 0A 61 62 00" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tag->TagCode(), c.code) << c.name;
        // Code 1 must be the only one to report a show frame.
        EXPECT_EQ(c.tag->IsShowFrame(), c.code == 1) << c.name;
        EXPECT_EQ(TagHex(*c.tag), c.bytes) << c.name;
    }
}
