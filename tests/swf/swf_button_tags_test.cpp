/*
 * Checks the button tags at three levels: exact bytes, a movie read back by the tests' own reader,
 * and the same file given to an outside parser. The helpers build states, conditions and action
 * lists, and WriteMovie turns finished tags into a one-frame movie. Each tag's bytes are compared
 * before it is moved into the movie, because the test gives up its pointer there. Character ids
 * come from shared state that the fixture resets around each test.
 */
#include "swf/swf_button_tags.h"

#include "support/swf_handmade.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_movie.h"
#include "swf/swf_stream.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Maps 0, 1, 2, 3 to up, over, down, hit, so the flag written for state n is 1 << n. Any other
// number gives no state at all, which a record refuses.
ButtonStates State(int state)
{
    return { state == 3, state == 2, state == 1, state == 0 };
}

// Takes the actions over one by one in order, so the vector passed in holds only null pointers
// afterwards.
std::unique_ptr<ButtonCondAction> Condition(
    std::initializer_list<int> transitions, uint32_t key, std::vector<std::unique_ptr<FActionRecord>> actions)
{
    auto condition = std::make_unique<ButtonCondAction>();
    for (int n : transitions)
        condition->SetTransition(n);
    condition->SetKeyPress(key);
    for (auto& action : actions)
        condition->AddAction(std::move(action));
    return condition;
}

// A parameter pack is used because an initializer list would only allow copies, and unique_ptr has
// none. The comma fold runs left to right, so the script keeps the argument order; no arguments
// give an empty list.
template <class... T> std::vector<std::unique_ptr<FActionRecord>> Actions(std::unique_ptr<T>... records)
{
    std::vector<std::unique_ptr<FActionRecord>> list;
    (list.push_back(std::move(records)), ...);
    return list;
}

// A CXFORM with add terms only: red +7.
class AddRed : public FACXForm {
public:
    // Flags 10 mean add terms without multiply terms, then a width of 4, red 0111, and 4 zero bits
    // each for green and blue. 7 needs the fourth bit for its sign. The 18 bits are padded to
    // three bytes: 91 C0 00.
    void Write(SWFStream& s) const override
    {
        s.WriteBits(0b10, 2);
        s.WriteBits(4, 4);
        s.WriteBits(7, 4);
        s.WriteBits(0, 8);
        s.FlushBits();
    }
};

// A one-frame movie of the tags, as bytes and as a file for the outside
// parser.
struct Written {
    std::vector<uint8_t> bytes;
    kvtest::SwfFile file;
};

// Takes ownership of the tags and writes them in the given order, followed by the show-frame tag.
// The reader and the file get the same bytes, so both parsers judge identical input.
Written WriteMovie(std::vector<std::unique_ptr<FObj>> tags, const std::filesystem::path& path)
{
    SWFMovie movie;
    movie.version = 6;
    for (auto& tag : tags)
        movie.AddTag(std::move(tag));
    movie.AddTag(std::make_unique<FCTShowFrame>());
    SWFStream out;
    movie.Write(out, 2000, 2000, 12);
    Written w;
    w.bytes = out.ToBytes();
    w.file = kvtest::readSwf(w.bytes);
    kvtest::writeBytes(path, w.bytes);
    return w;
}

// The expected bytes contain character id 1, which holds only if numbering starts afresh.
// Resetting again afterwards keeps the ids used here from leaking into other tests.
class ButtonTags : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
    void TearDown() override { ResetCharacterIds(); }
    kvtest::TempDir dir;
};

} // namespace

// Four records, one per state, and one condition: the action offset is
// 4 x 7 + 1 + 2 and the only entry is the last, with size 0.
TEST_F(ButtonTags, DefineButton2WithOneRecordPerState)
{
    auto button = std::make_unique<FDTDefineButton2>(false);
    for (int state = 0; state < 4; ++state)
        button->AddButtonRecord(std::make_unique<FButtonRecord2>(State(state), 10 + state, 1, SWFMatrix()));
    button->AddCondAction(Condition({ 6 }, 0, Actions(std::make_unique<FActionGotoFrame>(1))));
    EXPECT_EQ(button->CharacterId(), 1);
    // The first two bytes are the word 0x08AC, tag code 34 x 64 plus a body of 44 bytes: 5 of
    // header, 28 of records, the end marker and 10 of action entry.
    EXPECT_EQ(kvtest::TagHex(*button),
        "AC 08 01 00 00 1F 00 "
        "01 0A 00 01 00 00 04 02 0B 00 01 00 00 04 04 0C 00 01 00 00 04 08 0D 00 01 00 00 04 00 "
        "00 00 08 00 81 02 00 01 00 00");

    std::vector<std::unique_ptr<FObj>> tags;
    tags.push_back(std::move(button));
    const Written w = WriteMovie(std::move(tags), dir / "four.swf");
    // The message is evaluated only on failure, so front() is not called when the movie reads back
    // well.
    ASSERT_TRUE(w.file.ok()) << w.file.problems.front();
    const auto buttons = w.file.all<kvtest::SwfButton>();
    ASSERT_EQ(buttons.size(), 1u);
    const kvtest::SwfButton& b = *buttons[0];
    ASSERT_EQ(b.records.size(), 4u);
    const uint8_t states[4] = { 1, 2, 4, 8 }; // up, over, down, hit
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.records[i].states, states[i]);
        EXPECT_EQ(b.records[i].characterId, 10 + i);
        EXPECT_EQ(b.records[i].depth, 1);
        // A record of the newer kind carries a transform even when it has no terms, so the reader
        // finds one with both flags clear.
        ASSERT_TRUE(b.records[i].cxform.has_value());
        EXPECT_FALSE(b.records[i].cxform->hasAdd || b.records[i].cxform->hasMult);
    }
    ASSERT_EQ(b.actions.size(), 1u);
    // The reader takes the first byte as the high one: bytes 08 00 are 0x0800 here, while
    // Condition() holds the same bits as 0x0008.
    EXPECT_EQ(b.actions[0].conditions, 0x0800); // OverDownToOverUp: released
    ASSERT_EQ(b.actions[0].actions.size(), 1u);
    EXPECT_EQ(b.actions[0].actions[0].code, 0x81);

    // The outside parser comes last, so the byte and read-back checks have already run if the
    // macro ends the test here.
    KV_SKIP_WITHOUT_WEB_CHECKS();
    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(dir / "four.swf");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.tagCounts.at("DefineButton"), 1);
    for (const char* field : { "\"trackAsMenu\":false", "\"stateUp\":true", "\"stateHitTest\":true" })
        EXPECT_NE(parsed.json.find(field), std::string::npos) << field << " in " << parsed.json;
}

// Every entry but the last carries its size; the condition words keep
// transitions and key apart.
TEST_F(ButtonTags, DefineButton2EntriesAndConditions)
{
    auto button = std::make_unique<FDTDefineButton2>(true);
    button->AddButtonRecord(std::make_unique<FButtonRecord2>(State(0), 10, 1, SWFMatrix()));
    button->AddCondAction(Condition({ 9 }, 13, Actions(std::make_unique<FActionPlay>())));
    button->AddCondAction(Condition({ 1, 7 }, 0, Actions(std::make_unique<FActionStop>())));
    button->AddCondAction(Condition({ 2 }, 0, Actions()));
    // The action offset is 10: one 7-byte record, the end marker and the offset field itself. Key
    // 13 with transition 9 is 0x1A01, written 01 1A. The last entry is 5 bytes long but has size
    // 0, which marks it as the last.
    EXPECT_EQ(kvtest::TagHex(*button),
        "9E 08 01 00 01 0A 00 01 0A 00 01 00 00 04 00 "
        "06 00 01 1A 06 00 "
        "06 00 04 01 07 00 "
        "00 00 80 00 00");
    // Each condition contributes one list, and the one without actions counts too.
    EXPECT_EQ(button->ActionLists().size(), 3u);

    std::vector<std::unique_ptr<FObj>> tags;
    tags.push_back(std::move(button));
    const Written w = WriteMovie(std::move(tags), dir / "conditions.swf");
    ASSERT_TRUE(w.file.ok()) << w.file.problems.front();
    const kvtest::SwfButton& b = *w.file.all<kvtest::SwfButton>().at(0);
    EXPECT_TRUE(b.trackAsMenu);
    ASSERT_EQ(b.actions.size(), 3u);
    // IdleToOverUp with key 13; OverDownToIdle and OverUpToOverDown; IdleToOverDown.
    EXPECT_EQ(b.actions[0].conditions, 0x0100 | 13 << 1);
    EXPECT_EQ(b.actions[1].conditions, 0x0401);
    EXPECT_EQ(b.actions[2].conditions, 0x8000);
    EXPECT_TRUE(b.actions[2].actions.empty());

    KV_SKIP_WITHOUT_WEB_CHECKS();
    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(dir / "conditions.swf");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_NE(parsed.json.find("\"trackAsMenu\":true"), std::string::npos) << parsed.json;
}

TEST_F(ButtonTags, DefineButton2WithoutConditionHasNoActionOffset)
{
    FDTDefineButton2 button;
    button.AddButtonRecord(std::make_unique<FButtonRecord2>(State(3), 4, 2, SWFMatrix()));
    // Without conditions the offset field stays zero, although a record and the end marker still
    // follow.
    EXPECT_EQ(kvtest::TagHex(button), "8D 08 01 00 00 00 00 08 04 00 02 00 00 04 00");
    EXPECT_TRUE(button.ActionLists().empty());
    EXPECT_THROW(button.AddCondAction(nullptr), SWFError);
}

TEST_F(ButtonTags, DefineButton2RecordsBeyondTheActionOffsetAreRefused)
{
    FDTDefineButton2 button;
    // 9362 records of 7 bytes and the end marker: 65535 bytes, offset 65537.
    for (int i = 0; i < 9362; ++i)
        button.AddButtonRecord(std::make_unique<FButtonRecord2>(State(0), 1, 1, SWFMatrix()));
    // The condition is what makes the offset necessary; its own content does not matter. Adding
    // the records succeeds, and only Write refuses, as 65537 is beyond a 16-bit field. One record
    // fewer would give 65530, which fits.
    button.AddCondAction(std::make_unique<ButtonCondAction>());
    SWFStream out;
    EXPECT_THROW(button.Write(out), SWFError);
}

// The older tag, the colour transform and the transition sounds, with what
// the outside reader makes of them.
TEST_F(ButtonTags, DefineButtonCxformAndSound)
{
    auto button = std::make_unique<FDTDefineButton>();
    button->AddButtonRecord(std::make_unique<FButtonRecord1>(State(0), 10, 1, SWFMatrix()));
    button->AddButtonRecord(std::make_unique<FButtonRecord1>(
        ButtonStates { true, true, true, false }, 11, 2, SWFMatrix(false, 0, 0, false, 0, 0, 40, -20)));
    button->AddAction(std::make_unique<FActionGotoFrame>(2));
    button->AddAction(std::make_unique<FActionPlay>());
    EXPECT_THROW(button->AddAction(nullptr), SWFError);
    // All actions of the older tag share a single list, as it has no conditions, and the refused
    // null leaves that list at two entries.
    ASSERT_EQ(button->ActionLists().size(), 1u);
    EXPECT_EQ(button->ActionLists()[0]->size(), 2u);
    // There is neither a flags byte nor an action offset: the script follows the end marker of the
    // records directly, and the records have no transform.
    EXPECT_EQ(kvtest::TagHex(*button),
        "D8 01 01 00 01 0A 00 01 00 00 0E 0B 00 02 00 0E A3 60 00 81 02 00 02 00 06 00");

    auto cxform = std::make_unique<FDTDefineButtonCXForm>(button->CharacterId(), std::make_unique<AddRed>());
    EXPECT_EQ(kvtest::TagHex(*cxform), "C5 05 01 00 91 C0 00");
    EXPECT_THROW(FDTDefineButtonCXForm(1, nullptr), SWFError);

    // Transitions without a sound carry no sound information.
    std::array<ButtonTransitionSound, 4> sounds;
    // Slots 0 and 2 keep sound id 0 and take two bytes each.
    sounds[1] = { 5, SoundInfo(SoundInfo::kSyncNoMultiple, false, false, false, 0, 0, 0) };
    sounds[3] = { 6, std::nullopt };
    auto sound = std::make_unique<FDTDefineButtonSound>(button->CharacterId(), std::move(sounds));
    // Id 6 has no sound information, yet a zero flags byte follows it, because a reader expects
    // information after any nonzero id. The body is 2 + 2 + 3 + 2 + 3 = 12 bytes.
    EXPECT_EQ(kvtest::TagHex(*sound), "4C 04 01 00 00 00 05 00 10 00 00 06 00 00");
    EXPECT_THROW(FDTDefineButtonSound(70000, {}), SWFError);

    // The other two tags took the button's id while the pointer was still valid; the button is
    // null after this move.
    std::vector<std::unique_ptr<FObj>> tags;
    tags.push_back(std::move(button));
    tags.push_back(std::move(cxform));
    tags.push_back(std::move(sound));
    const Written w = WriteMovie(std::move(tags), dir / "old.swf");
    ASSERT_TRUE(w.file.ok()) << w.file.problems.front();
    const kvtest::SwfButton& b = *w.file.all<kvtest::SwfButton>().at(0);
    ASSERT_EQ(b.records.size(), 2u);
    // Hit 8, down 4 and over 2 make 0x0E.
    EXPECT_EQ(b.records[1].states, 0x0E);
    EXPECT_EQ(b.records[1].matrix.translateX, 40);
    EXPECT_EQ(b.records[1].matrix.translateY, -20);
    EXPECT_FALSE(b.records[1].cxform.has_value());
    ASSERT_EQ(b.actions.size(), 1u);
    EXPECT_EQ(b.actions[0].actions.size(), 2u);
    const kvtest::SwfButtonSound& s = *w.file.all<kvtest::SwfButtonSound>().at(0);
    EXPECT_EQ(s.buttonId, 1);
    EXPECT_EQ(s.soundId[1], 5);
    EXPECT_EQ(s.info[1].flags, 0x10);
    EXPECT_EQ(s.soundId[3], 6);
    EXPECT_EQ(s.info[3].flags, 0);

    KV_SKIP_WITHOUT_WEB_CHECKS();
    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(dir / "old.swf");
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.tagCounts.at("DefineButton"), 1);
    EXPECT_EQ(parsed.tagCounts.at("DefineButtonColorTransform"), 1);
    EXPECT_EQ(parsed.tagCounts.at("DefineButtonSound"), 1);
}
