/*
 * Checks which commands are enabled and checked in each state of the program. CommandRule maps a
 * command id and a FrameState to an optional CommandState, so the tests need no window: they fill
 * in a state, change a field or two and ask again. A table of whole states comes first, then
 * single conditions at their edges. Later tests tie the rules to the command table and show how
 * the table joins its own rule with a handler's and runs commands through a filter.
 */
#include "shell/commands/command_rules.h"
#include "shell/commands/command_table.h"
#include "shell/commands/main_frame_commands.h"

#include <gtest/gtest.h>

#include <set>

namespace kv {
namespace {

// The program's states the rules tell apart.
FrameState NoProject()
{
    return {};
}

// The base for most other states here: the helpers below copy it and change one field, so a
// difference in enabled commands comes from that field alone.
FrameState ProjectOpen()
{
    FrameState s;
    s.project = s.view = s.viewDocument = s.ready = true;
    s.strip = s.tree = s.windows = s.projectOrPreviewActive = true;
    s.recordState = 104;
    return s;
}

FrameState Playing()
{
    FrameState s = ProjectOpen();
    s.playing = true;
    return s;
}

FrameState WithFocus()
{
    FrameState s = ProjectOpen();
    s.focus = true;
    return s;
}

FrameState WithSelection()
{
    FrameState s = ProjectOpen();
    s.multiSelection = true;
    return s;
}

FrameState LoadingScene()
{
    FrameState s = ProjectOpen();
    s.scene = 1;
    return s;
}

// Starts from an empty state rather than an open project, so none of the project fields are set
// while recording.
FrameState Recording()
{
    FrameState s;
    s.recordState = 102;
    s.mainWindowVisible = false;
    return s;
}

std::set<int> EnabledOf(const FrameState& state, const std::set<int>& ids)
{
    std::set<int> on;
    for (int id : ids) {
        // No rule means nothing forbids the command, so it counts as enabled, as it does in
        // CommandTable.
        const auto rule = CommandRule(id, state);
        if (!rule || rule->enabled)
            on.insert(id);
    }
    return on;
}

// A sample of commands from every group of the table, with the set each
// state enables among them.
const std::set<int> kSample = { 337, 287, 32772, 116, 57643, 57635, 57634, 206, 195, 32919, 32920, 207, 292,
    32796, 32798, 32804, 32776, 32777, 32779, 32781, 32935, 800, 160, 161, 32819, 32821, 240, 32905, 282,
    32826, 32832, 300, 324, 327, 304, 343, 154, 32790, 156, 32791, 32913 };

TEST(CommandRules, EachStateEnablesItsCommands)
{
    struct Case {
        const char* name;
        FrameState state;
        std::set<int> enabled;
    };
    // Whole sets are compared, so a command wrongly enabled fails as surely as one wrongly
    // disabled. Against "project open", playing adds 32777 and drops 32779, 32781, 32935, 800 and
    // 300. An id such as 57643, which is in no row, has to be disabled in all seven states.
    const Case cases[] = {
        { "no project", NoProject(), { 32913 } },
        { "project open", ProjectOpen(),
            { 337, 287, 32772, 116, 57634, 207, 32796, 32798, 32804, 32776, 32779, 32781, 32935, 800, 160,
                161, 240, 32905, 300, 324, 304, 343, 32913 } },
        { "playing", Playing(),
            { 337, 287, 32772, 116, 57634, 207, 32796, 32798, 32804, 32776, 32777, 160, 161, 240, 32905, 324,
                304, 343, 32913 } },
        { "focused object", WithFocus(),
            { 337, 287, 32772, 116, 57635, 57634, 206, 195, 207, 292, 32796, 32798, 32804, 32776, 32779,
                32781, 32935, 800, 160, 161, 32819, 32821, 240, 32905, 300, 324, 304, 343, 32913 } },
        { "multi-selection", WithSelection(),
            { 337, 287, 32772, 116, 57635, 57634, 206, 32919, 207, 292, 32796, 32798, 32804, 32776, 32779,
                32781, 32935, 800, 160, 161, 240, 32905, 32826, 32832, 300, 324, 304, 343, 32913 } },
        { "loading-screen scene", LoadingScene(),
            { 287, 32772, 116, 57634, 207, 32798, 800, 160, 161, 240, 32905, 343, 32913 } },
        { "recording", Recording(), { 32790, 32791, 32913 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnabledOf(c.state, kSample), c.enabled) << c.name;
}

TEST(CommandRules, ChecksFollowTheState)
{
    FrameState s = ProjectOpen();
    // One tool value checks both 32796 and 32981, while 32795 goes by a range: 13 leaves it
    // unchecked, and 5 below checks it.
    s.tool = 13;
    s.zoom = 200;
    s.trackShown = true;
    s.mainToolbarShown = true;
    EXPECT_TRUE(CommandRule(32796, s)->checked) << "note";
    EXPECT_TRUE(CommandRule(32981, s)->checked) << "colourful note shares the note tool";
    EXPECT_FALSE(CommandRule(32795, s)->checked) << "select is checked only below tool 10";
    EXPECT_TRUE(CommandRule(362, s)->checked) << "zoom preset 200";
    EXPECT_FALSE(CommandRule(361, s)->checked);
    EXPECT_TRUE(CommandRule(268, s)->checked);
    EXPECT_TRUE(CommandRule(32973, s)->checked);
    EXPECT_FALSE(CommandRule(251, s)->checked);

    s.tool = 5; // a drag in progress
    EXPECT_TRUE(CommandRule(32795, s)->checked);
    // The tool is still 5 and the project still open, so the scene alone turns 32796 off.
    s.scene = 1;
    EXPECT_FALSE(CommandRule(32796, s)->enabled) << "dialog inserts only in the movie scene";
    EXPECT_TRUE(CommandRule(32803, s)->enabled) << "text also on the loading screen";

    const FrameState none;
    // The result is dereferenced directly, so each of these ids must have a rule even without a
    // project. The comparison covers the whole state, not just the enabled flag.
    for (int id : { 32795, 32796, 32798, 32900, 32981, 32807, 268, 361 })
        EXPECT_EQ(*CommandRule(id, none), CommandState {}) << id << ": disabled and unchecked without a view";
}

TEST(CommandRules, EdgesOfTheirConditions)
{
    FrameState s = ProjectOpen();
    // The two ends of the zoom range: 400 disables 160 and 25 disables 161. At the zoom of a
    // freshly opened project the table above has both enabled.
    s.zoom = 400;
    EXPECT_FALSE(CommandRule(160, s)->enabled);
    EXPECT_TRUE(CommandRule(161, s)->enabled);
    s.zoom = 25;
    EXPECT_TRUE(CommandRule(160, s)->enabled);
    EXPECT_FALSE(CommandRule(161, s)->enabled);

    EXPECT_FALSE(CommandRule(282, s)->enabled) << "next flag needs a stop flag";
    s.stopFlags = 1;
    EXPECT_TRUE(CommandRule(283, s)->enabled);

    // Fields pile up from here: atEnd is still set when dubbing is added, and the fresh
    // ProjectOpen below clears both.
    s.atEnd = true;
    EXPECT_FALSE(CommandRule(32781, s)->enabled);
    EXPECT_TRUE(CommandRule(32782, s)->enabled);
    s.dubbing = true;
    EXPECT_FALSE(CommandRule(32776, s)->enabled);
    EXPECT_TRUE(CommandRule(800, s)->enabled) << "dub stays on while dubbing";

    s = ProjectOpen();
    s.timeRange = true;
    // The table above has 206 disabled for a plain open project, so the marked range is what
    // enables it.
    EXPECT_TRUE(CommandRule(206, s)->enabled) << "delete a marked range";
    // 32905 and 32908 trade places: an action at the position disables the first, which a plain
    // open project allows, and enables the second.
    s.actionAtPosition = true;
    EXPECT_FALSE(CommandRule(32905, s)->enabled);
    EXPECT_TRUE(CommandRule(32908, s)->enabled);

    // One sound is not enough for 32976; it takes two.
    s.selectedSounds = 1;
    EXPECT_FALSE(CommandRule(32976, s)->enabled);
    s.selectedSounds = 2;
    EXPECT_TRUE(CommandRule(32976, s)->enabled);

    s = WithFocus();
    // Focus alone leaves 32920 disabled in the table above; the focused object has to be a group
    // as well.
    s.focusIsGroup = true;
    EXPECT_TRUE(CommandRule(32920, s)->enabled);
    EXPECT_TRUE(CommandRule(32938, s)->enabled);
    s.multiSelection = true;
    EXPECT_FALSE(CommandRule(32920, s)->enabled) << "ungroup only without a multi-selection";

    s = ProjectOpen();
    EXPECT_FALSE(CommandRule(327, s)->enabled);
    // 331 follows the play bar style and 327 the loading screen. Style 2 enables 331 by itself,
    // and style 0 disables it again although the loading screen is still set.
    s.playBarStyle = 2;
    EXPECT_TRUE(CommandRule(331, s)->enabled) << "a play bar without a loading screen";
    s.loadingScreen = true;
    EXPECT_TRUE(CommandRule(327, s)->enabled);
    EXPECT_TRUE(CommandRule(331, s)->enabled);
    s.playBarStyle = 0;
    EXPECT_FALSE(CommandRule(331, s)->enabled);

    // Starts from an empty state, so the record state alone decides: 101 enables 154, while 103
    // disables it and enables 156.
    FrameState armed;
    armed.recordState = 101;
    EXPECT_TRUE(CommandRule(154, armed)->enabled);
    armed.recordState = 103;
    EXPECT_FALSE(CommandRule(154, armed)->enabled);
    EXPECT_TRUE(CommandRule(156, armed)->enabled);
}

TEST(CommandRules, EveryRuleNamesACommandOfTheTable)
{
    const CommandTable table = MainFrameCommandTable();
    const FrameState open = ProjectOpen();
    // Tries every 16-bit id in two states, so a rule that answers in just one of them is still
    // found. The check runs one way: a command in the table without a rule is not reported.
    for (int id = 0; id < 65536; ++id)
        if (CommandRule(id, open) || CommandRule(id, FrameState {})) {
            EXPECT_NE(table.Find(id), nullptr) << id;
        }
}

TEST(CommandTableRules, TheTableRuleAndTheHandlersRuleTogether)
{
    CommandTable table;
    table.Add({ 1, "One", "", "", true });
    table.Add({ 2, "Two", "", "", false });
    // Both lambdas below capture these by reference, so a changed value takes effect at the next
    // State call without registering the rules again.
    bool tableOn = false;
    bool ownOn = true;
    table.SetRuleSource([&](int id) -> std::optional<CommandState> {
        if (id == 1)
            return CommandState { tableOn, true };
        // No answer for command 2, which has no rule from its handler either, so it stays enabled.
        return std::nullopt;
    });
    int runs = 0;
    table.SetHandler(
        1, [&] { ++runs; },
        [&] {
            // The handler's rule says unchecked while the table's says checked; the check below
            // expects checked to win.
            return CommandState { ownOn, false };
        });
    table.SetHandler(2, [&] { ++runs; });
    EXPECT_FALSE(table.State(1).enabled);
    EXPECT_TRUE(table.State(1).checked) << "the table's rule checks";
    tableOn = true;
    EXPECT_TRUE(table.State(1).enabled);
    ownOn = false;
    EXPECT_FALSE(table.State(1).enabled) << "the handler's rule may refuse what the table allows";
    EXPECT_TRUE(table.State(2).enabled) << "no rule anywhere: enabled";

    std::vector<int> filtered;
    table.SetCommandFilter([&](int id) { filtered.push_back(id); });
    // Command 1 is still refused by its handler's rule, so Run returns false and its handler is
    // not called. The filter has already seen the id by then, and the single run counted below is
    // command 2's.
    EXPECT_FALSE(table.Run(1));
    EXPECT_TRUE(table.Run(2));
    EXPECT_EQ(filtered, (std::vector<int> { 1, 2 })) << "the filter sees disabled commands too";
    EXPECT_EQ(runs, 1);
}

TEST(CommandRules, OnlyThePlayCommandsKeepPlaybackRunning)
{
    // The ids are listed one by one because they are not a full run: 32778 is in neither list.
    for (int id : { 32776, 32777, 32779, 32780, 32781, 32782 })
        EXPECT_TRUE(IsPlayCommand(id)) << id;
    // 800 and 32935 are disabled during playback in the table above, yet they do not count as play
    // commands.
    for (int id : { 57634, 206, 32935, 32936, 800, 160, 32772 })
        EXPECT_FALSE(IsPlayCommand(id)) << id;
}

} // namespace
} // namespace kv
