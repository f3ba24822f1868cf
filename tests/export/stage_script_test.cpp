#include "export/stage_script.h"

#include "core/document/glimpser.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_stream.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

std::vector<uint8_t> scriptBytes(HFAction& action)
{
    FCTDoAction script;
    action.AddToDoAction(script);
    SWFStream out;
    for (const auto& record : script.Actions())
        record->Write(out);
    return out.ToBytes();
}

// The project's canvas, loading percentage and stop flags (unsorted, timed from
// the project's start) give the script of those values.
TEST(StageScriptFor, ReadsTheCanvasTheLoadingAndTheStopFlagsInTimeOrder)
{
    glimpser project;
    project.canvas_rect = { 10, 20, 138, 116 };
    project.preload_percent = 20;
    project.start_time = 5000;
    struct Case {
        std::vector<uint32_t> flags;
        double speed;
        std::vector<int32_t> frames;
    } cases[] = {
        { {}, 1.0, {} }, { { 7550, 5000, 6000 }, 1.0, { 1, 11, 26 } }, // 2550, 0 and 1000 ms into the movie
        { { 7550, 4000 }, 0.5, { 1, 13 } }, // a flag before the start; twice the play speed
    };
    for (const Case& c : cases) {
        project.stop_flags = c.flags;
        HFActionStageScript made = StageScriptFor(project, c.speed, 0);
        HFActionStageScript want(128, 96, 20, c.frames);
        EXPECT_EQ(scriptBytes(made), scriptBytes(want)) << c.flags.size() << " flags at speed " << c.speed;
    }
}

} // namespace
} // namespace kv
