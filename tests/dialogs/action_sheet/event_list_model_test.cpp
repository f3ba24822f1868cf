/*
 * Tests the editing of an action's event list. EventListModel works directly on the SAction it is
 * given, so the tests edit through the model and check the action's events, while selected() gives
 * the entry that the next call acts on, or -1 for none. The indented display texts and the hotkey
 * table come from free functions beside the model.
 */
#include "dialogs/action_sheet/event_list_model.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

std::vector<std::string> Kinds(const SAction& a)
{
    std::vector<std::string> out;
    for (const auto& e : a.events)
        out.push_back(EventName(e->kind));
    return out;
}

TEST(EventListModel, AnIfComesWithItsElseAndEndIfAfterTheSelectedEntry)
{
    SAction action;
    EventListModel list(action);
    list.Add(EVENT_PLAY);
    list.Add(EVENT_STOP);
    list.Add(EVENT_GOTOFRAME);
    // With Stop selected, the new IF goes to index 2, its ELSE and END IF to 3 and 4, and Goto
    // Frame moves to 5. The selection lands on the IF.
    list.Select(1);
    list.Add(EVENT_IF, "answer");
    EXPECT_EQ(
        Kinds(action), (std::vector<std::string> { "Play", "Stop", "IF", "ELSE", "END IF", "Goto Frame" }));
    EXPECT_EQ(list.selected(), 2);
    EXPECT_EQ(action.events[2]->text2, "answer");

    // What lies between IF and ELSE, or ELSE and END IF, is indented.
    list.Select(2);
    list.Add(EVENT_SET, "v");
    // The Set added at 3 has pushed the ELSE from 3 to 4.
    list.Select(4);
    list.Add(EVENT_STOP);
    EXPECT_EQ(list.Texts(),
        (std::vector<std::string> { "Play", "Stop", "IF answer = \"\"", "  Set v = \"\"", "ELSE", "  Stop",
            "END IF", "Goto Frame \"0\"" }));
}

TEST(EventListModel, IndentingNeverGoesBelowZeroAndNestsByTwoBlanks)
{
    SAction action;
    // Pushed straight into the action, because Add would supply an ELSE and END IF with each IF
    // and the list could not be unbalanced. The third END IF has no IF left to close, so the depth
    // stays at 0.
    for (uint8_t k : { EVENT_IF, EVENT_IF, EVENT_PLAY, EVENT_ENDIF, EVENT_ENDIF, EVENT_ENDIF, EVENT_ELSE }) {
        auto e = std::make_unique<SEvent>();
        e->kind = k;
        action.events.push_back(std::move(e));
    }
    EXPECT_EQ(IndentedEventTexts(action.events),
        (std::vector<std::string> {
            "IF  = \"\"", "  IF  = \"\"", "    Play", "  END IF", "END IF", "END IF", "ELSE" }));
}

TEST(EventListModel, DeleteAndMoveWorkOneEntryAtATime)
{
    SAction action;
    EventListModel list(action);
    list.Add(EVENT_IF);
    list.Select(1); // the ELSE
    // Only the selected entry goes: the IF and END IF stay without their ELSE, and the selection
    // steps back to the entry before.
    list.Delete();
    EXPECT_EQ(Kinds(action), (std::vector<std::string> { "IF", "END IF" }));
    EXPECT_EQ(list.selected(), 0);
    list.Delete();
    EXPECT_EQ(list.selected(), 0); // the first stays first
    list.Delete();
    EXPECT_EQ(list.selected(), -1);
    list.Delete(); // nothing selected: nothing happens
    list.MoveUp();

    list.Add(EVENT_PLAY);
    list.Add(EVENT_STOP);
    list.MoveUp();
    EXPECT_EQ(Kinds(action), (std::vector<std::string> { "Stop", "Play" }));
    // The selection follows the moved entry.
    EXPECT_EQ(list.selected(), 0);
    list.MoveUp(); // already first
    list.Select(1);
    list.MoveDown(); // already last
    EXPECT_EQ(list.selected(), 1);
}

TEST(EventListModel, UpdateCommitsWhatTheKindTakes)
{
    SAction action;
    EventListModel list(action);
    list.Add(EVENT_GETURL);
    EXPECT_EQ(action.events[0]->text3, "_self");
    EXPECT_EQ(action.events[0]->value, 0);
    EXPECT_FALSE(action.events[0]->text1.empty());
    // The second argument picks the target window: 1 stands for "_blank", where a new entry starts
    // with "_self".
    ASSERT_TRUE(list.Update("http://a.example/", 1, {}));
    EXPECT_EQ(action.events[0]->text3, "_blank");
    EXPECT_EQ(EventListText(*action.events[0]), "Get URL \"http://a.example/\"");

    list.Add(EVENT_GOTOFRAME);
    // The cases build on each other, as a refused number leaves the former one in place: "99999"
    // keeps 50 and "-3" keeps 99998. Text after the digits is ignored, and text without digits
    // counts as 0.
    struct Case {
        const char* typed;
        int32_t stored;
    } cases[] = { { "50", 50 }, { "99999", 50 }, { "99998", 99998 }, { "-3", 99998 }, { "12abc", 12 },
        { "abc", 0 } };
    for (const Case& c : cases) {
        list.Update(c.typed, 0, {});
        EXPECT_EQ(action.events[1]->value, c.stored) << c.typed;
    }

    list.Add(EVENT_ELSE);
    EXPECT_FALSE(list.Update("x", 0, "y")); // an ELSE has nothing to commit
}

TEST(EventListModel, HotkeysOfferNamedKeysThenCharacters)
{
    const auto& keys = HotkeyChoices();
    // 14 named keys, then the characters from blank (32) to '}' (125), which makes 125 - 32 + 1 =
    // 94.
    ASSERT_EQ(keys.size(), 14u + 94u);
    EXPECT_EQ(keys[0].text, "left button");
    EXPECT_EQ(keys[6].code, 6);
    // Code 7 is skipped, so from here on a named key's position and its code differ.
    EXPECT_EQ(keys[7].code, 8);
    EXPECT_EQ(keys[8].code, 13);
    EXPECT_EQ(keys[13].code, 18);
    EXPECT_EQ(keys[14].text, " ");
    EXPECT_EQ(keys.back().text, "}");
    EXPECT_EQ(HotkeyPosition(13), 8);
    // 'A' is 65, so its position is 14 + 33 = 47.
    EXPECT_EQ(HotkeyPosition('A'), 14 + ('A' - 32));
    // Unknown codes fall back to the first choice, so a result of 0 does not prove that the code
    // was found.
    EXPECT_EQ(HotkeyPosition(7), 0); // no key has it
    EXPECT_EQ(HotkeyPosition(200), 0);
}

} // namespace
} // namespace kv
