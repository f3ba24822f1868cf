// Natively on sway our windows go to a workspace no output shows while the
// screen's picture is taken, and come back: each to its own workspace, a
// floating one to its place, the focused one focused.
#include "platform/wayland/sway_windows_aside.h"

#include <gtest/gtest.h>

namespace {

// Workspace "1" holds our frame (tiled, id 5) and another program (6), and
// our wizard floating (7, focused); workspace "2 \"b\"" our message box in a
// floating split container (9 in 8); the scratchpad one more of ours (11).
const char* const kTree = R"({"id":1,"type":"root","nodes":[
  {"id":100,"type":"output","name":"__i3","nodes":[{"id":101,"type":"workspace","name":"__i3_scratch",
    "floating_nodes":[{"id":11,"type":"floating_con","pid":99,"name":"Hidden","rect":{"x":0,"y":0}}]}]},
  {"id":2,"type":"output","name":"HEADLESS-1","nodes":[
    {"id":3,"type":"workspace","name":"1","nodes":[
        {"id":5,"type":"con","pid":99,"name":"Kelvaro","rect":{"x":0,"y":0}},
        {"id":6,"type":"con","pid":70,"name":"Editor","rect":{"x":640,"y":0}}],
     "floating_nodes":[
        {"id":7,"type":"floating_con","pid":99,"name":"Create new project","focused":true,
         "rect":{"x":340,"y":120}}]},
    {"id":4,"type":"workspace","name":"2 \"b\"","nodes":[],"floating_nodes":[
        {"id":8,"type":"floating_con","nodes":[
            {"id":9,"type":"con","pid":99,"name":"Message","rect":{"x":10,"y":20}}]}]}]}]})";

TEST(SwayWindowsAside, OurShownWindowsGoAsideAndComeBackWhereTheyWere)
{
    const kv::SwayAsideCommands commands = kv::SwayAsideCommandsOf(kTree, 99, "kelvo-aside");
    EXPECT_EQ(commands.takeAside,
        "[con_id=5] move container to workspace \"kelvo-aside\"; "
        "[con_id=7] move container to workspace \"kelvo-aside\"; "
        "[con_id=9] move container to workspace \"kelvo-aside\"");
    EXPECT_EQ(commands.putBack,
        "[con_id=5] move container to workspace \"1\"; "
        "[con_id=7] move container to workspace \"1\", move absolute position 340 120; "
        "[con_id=9] move container to workspace \"2 \\\"b\\\"\"; "
        "[con_id=7] focus");

    const kv::SwayAsideCommands none = kv::SwayAsideCommandsOf(kTree, 12, "kelvo-aside");
    EXPECT_EQ(none.takeAside, "");
    EXPECT_EQ(none.putBack, "");
    EXPECT_EQ(kv::SwayAsideCommandsOf("not json", 99, "kelvo-aside").takeAside, "");
}

} // namespace
