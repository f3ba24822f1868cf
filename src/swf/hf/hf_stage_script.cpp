/*
 * Builds the action records that set the movie's size and loading variables and, if there are stop
 * frames, an array of them. The work happens in AddToDoAction, which appends to a DoAction script.
 * Record order matters throughout, because each operation takes its operands from the stack that
 * earlier pushes filled.
 */
#include "swf/hf/hf_stage_script.h"

#include "core/util/movie_frame.h"
#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Values per Push record, so that long stop lists stay within the record's
// 16-bit length.
constexpr size_t kValuesPerPush = 1000;

void SetVariable(FCTDoAction& script, const char* name, int32_t value)
{
    script.AddAction(PushNameAndValue(name, value));
    script.AddAction(std::make_unique<FActionSetVariable>());
}

} // namespace

// A negative offset counts as 0. The result is one above TimeToFrame's, so 24 becomes 25, as SWF
// frame numbers start at 1.
int32_t StopFrameNumber(uint32_t time, uint32_t start, double speed, int32_t offset)
{
    return int32_t(TimeToFrame(time, start, speed, uint32_t(std::max(offset, 0)))) + 1;
}

HFActionStageScript::HFActionStageScript(
    int32_t width, int32_t height, int32_t loaded, std::vector<int32_t> stopFrames)
    : m_width(width)
    , m_height(height)
    , m_loaded(loaded)
    , m_stopFrames(std::move(stopFrames))
{
}

void HFActionStageScript::AddToList(ButtonCondAction&) { }

void HFActionStageScript::AddToDoAction(FCTDoAction& script)
{
    SetVariable(script, "width", m_width);
    SetVariable(script, "height", m_height);
    SetVariable(script, "loaded", m_loaded);
    SetVariable(script, "islarg", 0);
    // Without stop frames the script leaves _stag undefined rather than making an empty array.
    if (m_stopFrames.empty())
        return;

    // _stag = new Array(frames...): the arguments go on the stack last one
    // first, then their count and the constructor's name.
    std::vector<std::unique_ptr<FActionPush>> values;
    // The variable name goes in first so that it lies beneath the constructor's operands until
    // DefineLocal takes it. Stops 5 and 9 are pushed as "_stag", 9, 5, 2, "Array".
    values.push_back(std::make_unique<FActionPush>("_stag"));
    for (auto it = m_stopFrames.rbegin(); it != m_stopFrames.rend(); ++it)
        values.push_back(std::make_unique<FActionPush>(*it));
    values.push_back(std::make_unique<FActionPush>(int32_t(m_stopFrames.size())));
    values.push_back(std::make_unique<FActionPush>("Array"));
    // The stack carries over from one Push to the next, so splitting does not change the result:
    // 2500 stops make 2503 values, in records of 1000, 1000 and 503.
    for (size_t i = 0; i < values.size(); i += kValuesPerPush) {
        auto push = std::make_unique<FActionPush2>();
        for (size_t k = i; k < std::min(values.size(), i + kValuesPerPush); ++k)
            push->AddValue(std::move(values[k]));
        script.AddAction(std::move(push));
    }
    script.AddAction(std::make_unique<FActionNewObject>());
    // NewObject has replaced its operands with the array, leaving the name and the value that this
    // record needs.
    script.AddAction(std::make_unique<FActionDefineLocal>());
}

} // namespace kv
