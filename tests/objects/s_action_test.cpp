/*
 * Checks SAction as a byte record, as a cloned object and as a list of events whose exported size
 * can be measured. The record tests pair hand-written bytes with Serialize in both directions,
 * across project versions and with damaged input. The measuring tests cover ActionByteSize for
 * single events and MeasureActionBlock, which adds such sizes up over the events an IF or ELSE
 * governs. Events are owned through unique_ptr and built by the two helpers at the top.
 */
#include "objects/s_action.h"

#include "platform/archive.h"
#include "record_bytes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace kv {
namespace {

using kvtest::storeRecord;

using Bytes = std::vector<uint8_t>;

// The value comes last here, whereas kvtest::eventRecord takes it directly after the kind;
// swapping the helpers means reordering the arguments.
std::unique_ptr<SEvent> event(
    uint8_t kind, std::string t1 = {}, std::string t2 = {}, std::string t3 = {}, int value = 0)
{
    auto e = std::make_unique<SEvent>();
    e->kind = kind;
    e->text1 = std::move(t1);
    e->text2 = std::move(t2);
    e->text3 = std::move(t3);
    e->value = value;
    return e;
}

// Gives every event the texts "ab" and "xyz". The list is filled by push_back because a unique_ptr
// cannot be moved out of an initializer_list.
std::vector<std::unique_ptr<SEvent>> events(std::initializer_list<uint8_t> kinds)
{
    std::vector<std::unique_ptr<SEvent>> list;
    for (uint8_t k : kinds)
        list.push_back(event(k, "ab", "xyz"));
    return list;
}

TEST(SActionRecord, WritesTheMarkerRecord)
{
    SAction action;
    action.kind = ACTION_LABEL;
    action.time = 1250;
    action.label = "intro";
    action.keyCode = 13; // not part of the marker record
    action.events.push_back(event(EVENT_GETURL, "http://x", "", "_blank", 7));
    const Bytes bytes = storeRecord(action);
    // Kind, time, label, event count, then the event's kind, value and three texts. Numbers of
    // four bytes are little-endian and each text follows a length byte, so an empty text is a
    // single 0. The time 1250 goes in as B0 04, which is 4 * 256 + 176 = 1200.
    const Bytes want = { 2, 0xB0, 0x04, 0, 0, 5, 'i', 'n', 't', 'r', 'o', 1, 0, 0, 0, 2, 7, 0, 0, 0, 8, 'h',
        't', 't', 'p', ':', '/', '/', 'x', 0, 6, '_', 'b', 'l', 'a', 'n', 'k' };
    EXPECT_EQ(bytes, want);

    Archive ar = Archive::forReading(bytes);
    SAction back;
    back.Serialize(ar, 20);
    EXPECT_EQ(back.time, 1200);
    // Once the time is a multiple of 100, another round trip changes nothing. The key code cannot
    // be compared this way, since the record does not hold it.
    EXPECT_EQ(storeRecord(back), bytes);
}

TEST(SActionRecord, OlderVersionsLackLabelAndThirdText)
{
    struct Case {
        int version;
        Bytes bytes;
        std::string label, text3;
    };
    const Case cases[] = {
        // Version 8: no label; events with three texts are read with two.
        { 8, { 1, 0x64, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 0, 1, '5', 1, 'v' }, "", "" },
        { 19, { 1, 0x64, 0, 0, 0, 1, 'L', 1, 0, 0, 0, 10, 0, 0, 0, 0, 1, '5', 1, 'v' }, "L", "" },
        { 20, { 1, 0x64, 0, 0, 0, 1, 'L', 1, 0, 0, 0, 10, 0, 0, 0, 0, 1, '5', 1, 'v', 1, 'w' }, "L", "w" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Bytes bytes = c.bytes;
        bytes.push_back(0x5A); // what follows the marker
        Archive ar = Archive::forReading(bytes);
        SAction action;
        action.Serialize(ar, c.version);
        EXPECT_EQ(action.time, 100);
        EXPECT_EQ(action.label, c.label);
        ASSERT_EQ(action.events.size(), 1u);
        EXPECT_EQ(action.events[0]->kind, EVENT_SET);
        EXPECT_EQ(action.events[0]->text1, "5");
        EXPECT_EQ(action.events[0]->text2, "v");
        EXPECT_EQ(action.events[0]->text3, c.text3);
        // The extra byte must be the next one read: a reader that took a field too many or too few
        // for the version would leave the archive elsewhere.
        EXPECT_EQ(ar.readByte(), 0x5A);
    }
}

// Each record starts with kind 1, time 0 and an empty label, so reading gets as far as the event
// count before the damage shows. The last one promises a text of 9 bytes and holds one.
TEST(SActionRecord, DamagedRecordsThrow)
{
    const Bytes cases[] = {
        { 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F }, // a count far beyond the bytes
        { 1, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }, // a negative count
        { 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 0, 9, 'a' }, // a cut string
    };
    for (const Bytes& bytes : cases) {
        Archive ar = Archive::forReading(bytes);
        SAction action;
        EXPECT_THROW(action.Serialize(ar, 20), ArchiveException);
    }
}

TEST(SAction, CloneCopiesEveryFieldAndEvent)
{
    SAction action;
    action.kind = ACTION_STOPFLAG;
    action.time = 700;
    action.label = "l";
    action.keyCode = 65;
    action.mouseTrigger = 2;
    action.events = events({ EVENT_IF, EVENT_ELSE });
    action.events[1]->value = 9;
    const auto copy = action.Clone();
    EXPECT_EQ(copy->kind, ACTION_STOPFLAG);
    EXPECT_EQ(copy->time, 700);
    EXPECT_EQ(copy->label, "l");
    EXPECT_EQ(copy->keyCode, 65);
    EXPECT_EQ(copy->mouseTrigger, 2);
    ASSERT_EQ(copy->events.size(), 2u);
    // The events must be copied, not shared: each action owns its own, so editing the copy leaves
    // the source as it was.
    EXPECT_NE(copy->events[0].get(), action.events[0].get());
    EXPECT_EQ(copy->events[1]->kind, EVENT_ELSE);
    EXPECT_EQ(copy->events[1]->value, 9);
    EXPECT_EQ(copy->events[1]->text2, "xyz");
}

TEST(MeasureActionBlock, FlatAndNestedBlocks)
{
    // Sizes for the texts "ab" and "xyz": a fixed part plus the text lengths, so SET takes 16
    // bytes and IF takes 27.
    const int32_t set = 11 + 2 + 3, ifSize = 22 + 2 + 3;
    struct Case {
        std::vector<uint8_t> kinds;
        // Index of the event that opens the block. The result leaves out that event itself and the
        // ELSE or END IF that closes the block: from the ELSE at 2 in the first list only PLAY
        // counts, giving 1. A position on another kind of event, or past the end, gives 0.
        size_t position;
        int32_t want;
    };
    const Case cases[] = {
        { { EVENT_IF, EVENT_SET, EVENT_ELSE, EVENT_PLAY, EVENT_ENDIF, EVENT_STOP }, 0, set },
        { { EVENT_IF, EVENT_SET, EVENT_ELSE, EVENT_PLAY, EVENT_ENDIF, EVENT_STOP }, 2, 1 },
        // The outer IF's block ends at the second ELSE and covers the inner IF, ELSE and END IF.
        { { EVENT_IF, EVENT_IF, EVENT_ELSE, EVENT_ENDIF, EVENT_ELSE, EVENT_STOP, EVENT_ENDIF }, 0,
            ifSize + 5 + 0 },
        { { EVENT_IF, EVENT_IF, EVENT_ELSE, EVENT_ENDIF, EVENT_ELSE, EVENT_STOP, EVENT_ENDIF }, 1, 0 },
        { { EVENT_IF, EVENT_IF, EVENT_ELSE, EVENT_ENDIF, EVENT_ELSE, EVENT_STOP, EVENT_ENDIF }, 4, 1 },
        // An IF whose ELSE was deleted ends at its END IF, not at the end of the list.
        { { EVENT_IF, EVENT_SET, EVENT_ENDIF, EVENT_GOTOFRAME, EVENT_STOP }, 0, set },
        { { EVENT_PLAY, EVENT_STOP }, 0, 0 },
        { { EVENT_IF }, 3, 0 },
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<SEvent>> list;
        for (uint8_t k : c.kinds)
            list.push_back(event(k, "ab", "xyz"));
        EXPECT_EQ(MeasureActionBlock(list, c.position), c.want) << "position " << c.position;
    }
}

TEST(ActionByteSize, PerKind)
{
    EXPECT_EQ(ActionByteSize(*event(EVENT_PLAY)), 1);
    EXPECT_EQ(ActionByteSize(*event(EVENT_STOP)), 1);
    // The first and third texts count with one extra byte each, 3 + 1 and 4 + 1; the second, "zz",
    // adds nothing. The total is 12.
    EXPECT_EQ(ActionByteSize(*event(EVENT_GETURL, "abc", "zz", "_top")), 3 + 4 + 5);
    EXPECT_EQ(ActionByteSize(*event(EVENT_GOTOFRAME)), 5);
    EXPECT_EQ(ActionByteSize(*event(EVENT_ENDIF)), 0);
    // The fixed 22 bytes plus 1 for "1" and 3 for "var".
    EXPECT_EQ(ActionByteSize(*event(EVENT_IF, "1", "var")), 26);
    EXPECT_EQ(ActionByteSize(*event(7)), 0);
}

} // namespace
} // namespace kv
