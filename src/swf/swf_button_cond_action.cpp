/*
 * Collects the condition bits and action records of one button script and writes them as an entry.
 * Both public writers share the same body and differ in the size field, which is zero on the last
 * entry alone.
 */
#include "swf/swf_button_cond_action.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

namespace kv {

ButtonCondAction::ButtonCondAction() = default;
ButtonCondAction::~ButtonCondAction() = default;

void ButtonCondAction::SetTransition(int n)
{
    // Transition 1 sets 0x100 and each later one the next lower bit, down to 0x001 for 9.
    if (n >= 1 && n <= 9)
        m_condition |= 0x100u >> (n - 1);
}

void ButtonCondAction::SetKeyPress(uint32_t key)
{
    // The key code fills the top seven bits of the 16-bit condition word.
    if (key >= 1 && key <= 127)
        m_condition |= key * 512;
}

void ButtonCondAction::AddAction(std::unique_ptr<FActionRecord> record)
{
    m_actions.push_back(std::move(record));
}

void ButtonCondAction::WriteBody(SWFStream& stream) const
{
    stream.WriteWord(m_condition);
    for (const auto& record : m_actions)
        record->Write(stream);
    stream.FlushBits();
    stream.WriteByte(0);
}

void ButtonCondAction::Write(SWFStream& stream) const
{
    SWFStream body;
    WriteBody(body);
    // The size counts its own two bytes too, hence the 2 added.
    if (body.Size() + 2 > 0xFFFF)
        throw SWFError("a button condition's actions are longer than 65535 bytes");
    stream.WriteWord(uint32_t(body.Size() + 2));
    stream.Append(body);
}

void ButtonCondAction::WriteLast(SWFStream& stream) const
{
    stream.WriteWord(0);
    WriteBody(stream);
}

} // namespace kv
