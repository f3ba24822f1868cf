/*
 * Turns each high-level action into low-level records at the end of an FActionList. The two public
 * methods only pick their container's list and pass it to the virtual AppendTo. Jump distances and
 * frame numbers are checked in the constructors, so AppendTo can use them as they are. Because
 * those distances are fixed at construction, callers measure a body with ActionByteLength before
 * they create the jump or IF that skips it.
 */
#include "swf/hf/hf_actions.h"

#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"

namespace kv {

namespace {

int16_t CheckedOffset(int32_t offset, const char* what)
{
    // 32767 and -32768 still pass; 32768 would turn negative in the cast and jump backwards, so it
    // throws.
    if (offset < -32768 || offset > 32767)
        throw SWFError(std::string(what) + " of " + std::to_string(offset) + " bytes does not fit 16 bits");
    return int16_t(offset);
}

} // namespace

void HFListAction::AddToList(ButtonCondAction& condition)
{
    AppendTo(condition.Actions());
}

void HFListAction::AddToDoAction(FCTDoAction& doAction)
{
    AppendTo(doAction.Actions());
}

void HFActionPlay::AppendTo(FActionList& list) const
{
    list.push_back(std::make_unique<FActionPlay>());
}

void HFActionStop::AppendTo(FActionList& list) const
{
    list.push_back(std::make_unique<FActionStop>());
}

HFActionGoToFrame::HFActionGoToFrame(uint32_t frame)
    : m_frame(uint16_t(frame))
{
    // The initializer has already cut 65536 down to 0, but the throw means no object with that
    // wrong frame comes into being.
    if (frame > 0xFFFF)
        throw SWFError("frame " + std::to_string(frame) + " is beyond the 65536 frames a go-to can reach");
}

void HFActionGoToFrame::AppendTo(FActionList& list) const
{
    list.push_back(std::make_unique<FActionGotoFrame>(m_frame));
}

HFActionGetURL::HFActionGetURL(std::string url, std::string target)
    : m_url(std::move(url))
    , m_target(std::move(target))
{
}

HFActionGetURL::HFActionGetURL(std::string url)
    : HFActionGetURL(std::move(url), std::string())
{
}

void HFActionGetURL::AppendTo(FActionList& list) const
{
    list.push_back(std::make_unique<FActionGetURL>(m_url, m_target));
}

HFActionJump::HFActionJump(int32_t offset)
    : m_offset(CheckedOffset(offset, "a jump"))
{
}

void HFActionJump::AppendTo(FActionList& list) const
{
    list.push_back(std::make_unique<FActionJump>(m_offset));
}

HFActionIF::HFActionIF(std::string variable, std::string text, int32_t count)
    : m_variable(std::move(variable))
    , m_text(std::move(text))
    , m_count(CheckedOffset(count, "an IF body"))
{
}

void HFActionIF::AppendTo(FActionList& list) const
{
    // Equal: the If skips the 5-byte jump and the body runs; different: the
    // jump skips the body.
    list.push_back(std::make_unique<FActionPush>(m_variable));
    list.push_back(std::make_unique<FActionGetVariable>());
    list.push_back(std::make_unique<FActionPush>(m_text));
    list.push_back(std::make_unique<FActionStringEquals>());
    list.push_back(std::make_unique<FActionIf>(int16_t(5)));
    // The body must follow directly and take exactly m_count bytes. For a lone play record, 1 byte
    // long, the count is 1; with an ELSE, the body's closing 5-byte jump makes it 6.
    list.push_back(std::make_unique<FActionJump>(m_count));
}

HFActionSet::HFActionSet(std::string variable, std::string value)
    : m_variable(std::move(variable))
    , m_value(std::move(value))
{
}

void HFActionSet::AppendTo(FActionList& list) const
{
    // SetVariable pops the value first and then the name, so the name is pushed first.
    list.push_back(std::make_unique<FActionPush>(m_variable));
    list.push_back(std::make_unique<FActionPush>(m_value));
    list.push_back(std::make_unique<FActionSetVariable>());
}

size_t ActionByteLength(HFAction& action)
{
    ButtonCondAction scratch;
    action.AddToList(scratch);
    return ActionBytes(scratch.Actions());
}

} // namespace kv
