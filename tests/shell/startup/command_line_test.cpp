/*
 * Checks the way from the program's arguments to the decision how to start. The arguments are
 * joined into one line, the line is parsed into a kind and an argument, and the kind gives the
 * request for a running instance. Whether that request was handed over then decides between a
 * frame, a hidden frame, the options sheet and leaving. The tests are mostly tables and set up no
 * window, socket or profile.
 */
#include "shell/app/command_line.h"
#include "shell/app/single_instance.h"
#include "shell/app/startup_plan.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(CommandLine, QuotesAreDroppedAndOptionsCompareWithoutCase)
{
    struct Case {
        const char* line;
        CommandLine::Kind kind;
        const char* argument;
    };
    // One quote at most comes off each end, with or without a partner, and the rest is compared as
    // a whole. So a quoted option still counts, while a leading space or further text makes the
    // line Other. The argument keeps its spelling in either case.
    const Case cases[] = {
        { "", CommandLine::Other, "" },
        { "\"", CommandLine::Other, "" }, // a lone quote is an empty line
        { "\"\"", CommandLine::Other, "" },
        { "\"/home/u/My Projects/demo.kvr\"", CommandLine::Other, "/home/u/My Projects/demo.kvr" },
        { "/home/u/My Projects/demo.kvr", CommandLine::Other, "/home/u/My Projects/demo.kvr" },
        { "\"/home/u/Demo.KVR", CommandLine::Other, "/home/u/Demo.KVR" }, // case kept
        { "/home/u/demo.kvr\"", CommandLine::Other, "/home/u/demo.kvr" },
        { "\"\"a\"\"", CommandLine::Other, "\"a\"" }, // one quote each side only
        { "-ppBeginRecord", CommandLine::BeginRecord, "-ppBeginRecord" },
        { "-PPBEGINRECORD", CommandLine::BeginRecord, "-PPBEGINRECORD" },
        { "\"-ppbeginrecord\"", CommandLine::BeginRecord, "-ppbeginrecord" },
        { "-ppEndRecord", CommandLine::EndRecord, "-ppEndRecord" },
        { "-ppAddinConfig", CommandLine::AddinConfig, "-ppAddinConfig" },
        { "-ppBeginRecord now", CommandLine::Other, "-ppBeginRecord now" }, // option plus text is a path
        { " -ppbeginrecord", CommandLine::Other, " -ppbeginrecord" },
    };
    for (const Case& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line;
        EXPECT_EQ(parsed.argument, c.argument) << c.line;
    }
}

TEST(CommandLine, ArgumentsJoinIntoOneLine)
{
    EXPECT_EQ(JoinCommandLine({}), "");
    // The joining space restores an unquoted path that was split at its space.
    EXPECT_EQ(JoinCommandLine({ "/home/u/My", "Projects/a.kvr" }), "/home/u/My Projects/a.kvr");
    // A lone quote passes through the join unchanged and then parses to nothing.
    EXPECT_EQ(ParseCommandLine(JoinCommandLine({ "\"" })).argument, "");
}

TEST(CommandLine, RelativeProjectPathsAreTakenFromTheStartingFolder)
{
    // An empty path stays empty and does not turn into the starting folder.
    EXPECT_EQ(ProjectPathFrom("", "/home/u"), "");
    EXPECT_EQ(ProjectPathFrom("/srv/a.kvr", "/home/u"), "/srv/a.kvr");
    EXPECT_EQ(ProjectPathFrom("demo.kvr", "/home/u"), "/home/u/demo.kvr");
    // The result is normalised: x and the .. after it cancel, which leaves /home/u.
    EXPECT_EQ(ProjectPathFrom("../p/My demo.kvr", "/home/u/x"), "/home/u/p/My demo.kvr");
}

TEST(StartPlan, EachCommandLineHandsOverOrStartsAsTheDesignSays)
{
    const CommandLine none = ParseCommandLine("");
    const CommandLine path = ParseCommandLine("/tmp/a.kvr");
    const CommandLine begin = ParseCommandLine("-ppbeginrecord");
    const CommandLine end = ParseCommandLine("-ppendrecord");
    const CommandLine options = ParseCommandLine("-ppaddinconfig");

    // 0 means that there is nothing to ask of a running instance; the new process handles the
    // start itself.
    EXPECT_EQ(HandOverRequest(none), 0u);
    EXPECT_EQ(HandOverRequest(path), instance::kOpenFile);
    EXPECT_EQ(HandOverRequest(begin), instance::kBeginSlideShow);
    EXPECT_EQ(HandOverRequest(end), instance::kEndSlideShow);
    EXPECT_EQ(HandOverRequest(options), 0u);

    struct Case {
        // A reference, so the parsed lines above must outlive the table.
        const CommandLine& command;
        bool live, handedOver;
        StartPlan::Outcome outcome;
        bool registers;
    };
    // The end request leaves in each state and the options start shows its sheet with or without a
    // live instance. For a path or a begin request the hand-over decides.
    const Case cases[] = {
        { none, false, false, StartPlan::FullFrame, true },
        // A second start without a path runs in full but leaves `one` alone.
        { none, true, false, StartPlan::FullFrame, false },
        { path, false, false, StartPlan::FullFrame, true },
        { path, true, true, StartPlan::Exit, false },
        // A failed hand-over makes this start a full instance that registers.
        { path, true, false, StartPlan::FullFrame, true },
        { begin, false, false, StartPlan::HiddenFrame, true },
        { begin, true, true, StartPlan::Exit, false },
        { begin, true, false, StartPlan::HiddenFrame, true },
        { end, false, false, StartPlan::Exit, false },
        { end, true, true, StartPlan::Exit, false },
        { end, true, false, StartPlan::Exit, false },
        { options, false, false, StartPlan::OptionsSheet, false },
        { options, true, false, StartPlan::OptionsSheet, false },
    };
    for (const Case& c : cases) {
        // Names the row in a failure, for example "/tmp/a.kvr live handed over".
        SCOPED_TRACE(c.command.argument + (c.live ? " live" : "") + (c.handedOver ? " handed over" : ""));
        const StartPlan plan = PlanStart(c.command, c.live, c.handedOver);
        EXPECT_EQ(plan.outcome, c.outcome);
        EXPECT_EQ(plan.registerInstance, c.registers);
    }
}

} // namespace
} // namespace kv
