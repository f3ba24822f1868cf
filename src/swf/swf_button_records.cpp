/*
 * Checks and writes the records that place characters in a button's states. Ids, depths and states
 * are checked on construction, so writing only has to emit fields: a part shared by both record
 * kinds, then a colour transform for the newer kind. The list refuses null records when they are
 * added, so its write loop can call each one unchecked.
 */
#include "swf/swf_button_records.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

namespace kv {

FAButtonRecord::FAButtonRecord(
    ButtonStates states, int64_t characterId, int64_t depth, const SWFMatrix& matrix)
    : m_states(states)
    , m_characterId(CheckedCharacterId(characterId))
    , m_depth(CheckedDepth(depth))
    , m_matrix(matrix)
{
    if (!states.hitTest && !states.down && !states.over && !states.up)
        throw SWFError("a button record must show its character in at least one state");
}

FAButtonRecord::~FAButtonRecord() = default;

void FAButtonRecord::WriteCommon(SWFStream& stream) const
{
    // Four reserved bits and the four flags fill one byte, so the words after it start aligned; a
    // record for the up state alone begins with 0x01.
    stream.WriteBits(0, 4);
    stream.WriteBits(m_states.hitTest, 1);
    stream.WriteBits(m_states.down, 1);
    stream.WriteBits(m_states.over, 1);
    stream.WriteBits(m_states.up, 1);
    stream.WriteWord(m_characterId);
    stream.WriteWord(m_depth);
    m_matrix.Write(stream);
}

FButtonRecord2::FButtonRecord2(ButtonStates states, int64_t characterId, int64_t depth,
    const SWFMatrix& matrix, std::unique_ptr<FACXForm> colourTransform)
    : FAButtonRecord(states, characterId, depth, matrix)
    , m_colourTransform(std::move(colourTransform))
{
}

FButtonRecord2::~FButtonRecord2() = default;

void FButtonRecord2::Write(SWFStream& stream) const
{
    WriteCommon(stream);
    if (m_colourTransform) {
        m_colourTransform->Write(stream);
        return;
    }
    // No add terms, no multiply terms, a field width of 1.
    stream.WriteBits(0, 2);
    // With the two flag bits this makes 000001, which the flush pads with zeros to the single byte
    // 0x04.
    stream.WriteBits(1, 4);
    stream.FlushBits();
}

FButtonRecord1::FButtonRecord1(
    ButtonStates states, int64_t characterId, int64_t depth, const SWFMatrix& matrix)
    : FAButtonRecord(states, characterId, depth, matrix)
{
}

void FButtonRecord1::Write(SWFStream& stream) const
{
    WriteCommon(stream);
}

void FButtonRecordList::Add(std::unique_ptr<FAButtonRecord> record)
{
    if (!record)
        throw SWFError("a button record list cannot hold an empty record");
    m_records.push_back(std::move(record));
}

void FButtonRecordList::Write(SWFStream& stream) const
{
    for (const auto& record : m_records)
        record->Write(stream);
}

} // namespace kv
