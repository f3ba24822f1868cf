/*
 * Turns action records into the bytes of a script. Records that are only a code write one byte;
 * the others write a code, a 16-bit length and a payload. Where the length depends on strings or
 * pushed values, the payload is first built in a local stream and then appended behind a header
 * made from its size. Sizes of values and of whole lists are found by writing to a scratch stream
 * and reading its size, so they follow the written format without rules of their own.
 */
#include "swf/swf_action_records.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"
#include "swf/swf_string.h"

namespace kv {

namespace {

// Writes code, the payload's length and the payload.
void WriteLong(SWFStream& stream, uint8_t code, SWFStream& payload)
{
    // The length field has 16 bits, and checking before the code byte is written leaves the target
    // stream unchanged when this throws.
    if (payload.Size() > 0xFFFF)
        throw SWFError("an action's payload is longer than 65535 bytes");
    stream.WriteByte(code);
    stream.WriteWord(uint32_t(payload.Size()));
    stream.Append(payload);
}

} // namespace

void FActionCodeOnly::Write(SWFStream& stream) const
{
    stream.WriteByte(m_code);
}

void FActionGotoFrame::Write(SWFStream& stream) const
{
    stream.WriteByte(0x81);
    stream.WriteWord(2);
    stream.WriteWord(m_frame);
}

FActionGetURL::FActionGetURL(std::string url, std::string target)
    : m_url(std::move(url))
    , m_target(std::move(target))
{
}

void FActionGetURL::Write(SWFStream& stream) const
{
    SWFStream payload;
    WriteSWFString(payload, m_url, true);
    WriteSWFString(payload, m_target, true);
    WriteLong(stream, 0x83, payload);
}

FActionSetTarget::FActionSetTarget(std::string target)
    : m_target(std::move(target))
{
}

void FActionSetTarget::Write(SWFStream& stream) const
{
    SWFStream payload;
    WriteSWFString(payload, m_target, true);
    WriteLong(stream, 0x8B, payload);
}

FActionPush::FActionPush(std::string text)
    : m_isString(true)
    , m_text(std::move(text))
{
}

FActionPush::FActionPush(const char* text)
    : FActionPush(std::string(text))
{
}

FActionPush::FActionPush(int32_t value)
    : m_isString(false)
    , m_value(value)
{
}

void FActionPush::WriteValue(SWFStream& stream) const
{
    if (m_isString) {
        stream.WriteByte(0);
        WriteSWFString(stream, m_text, true);
    } else {
        stream.WriteByte(7);
        stream.WriteDWord(uint32_t(m_value));
    }
}

size_t FActionPush::ValueLength() const
{
    SWFStream scratch;
    WriteValue(scratch);
    return scratch.Size();
}

void FActionPush::Write(SWFStream& stream) const
{
    SWFStream payload;
    WriteValue(payload);
    WriteLong(stream, 0x96, payload);
}

FActionPush2::FActionPush2() = default;
FActionPush2::~FActionPush2() = default;

void FActionPush2::AddValue(std::unique_ptr<FActionPush> value)
{
    m_values.push_back(std::move(value));
}

void FActionPush2::Write(SWFStream& stream) const
{
    SWFStream payload;
    for (const auto& value : m_values)
        value->WriteValue(payload);
    WriteLong(stream, 0x96, payload);
}

void FActionBranch::Write(SWFStream& stream) const
{
    stream.WriteByte(m_code);
    stream.WriteWord(2);
    // The cast keeps the two's complement bits of a backward branch: -5 is written as 0xFFFB,
    // which leads back to the start of this five-byte record.
    stream.WriteWord(uint16_t(m_offset));
}

size_t ActionBytes(const std::vector<std::unique_ptr<FActionRecord>>& records)
{
    SWFStream scratch;
    for (const auto& record : records)
        record->Write(scratch);
    return scratch.Size();
}

std::unique_ptr<FActionPush2> PushNameAndValue(const std::string& name, int32_t value)
{
    auto push = std::make_unique<FActionPush2>();
    // The name goes first, so the value ends on top of the stack, the order in which
    // ActionSetVariable pops them.
    push->AddValue(std::make_unique<FActionPush>(name));
    push->AddValue(std::make_unique<FActionPush>(value));
    return push;
}

} // namespace kv
