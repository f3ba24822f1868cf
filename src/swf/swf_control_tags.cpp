/*
 * Writes the small tags that steer a timeline. ShowFrame and Protect have no body and go straight
 * out as a bare tag header. The others fill a temporary SWFStream first and pass it to
 * WriteRecord, because a tag's header, which comes before the body, carries its length.
 */
#include "swf/swf_control_tags.h"

#include "swf/swf_stream.h"
#include "swf/swf_string.h"

namespace kv {

void FCTShowFrame::Write(SWFStream& stream) const
{
    stream.WriteTag(TagCode(), 0, nullptr);
}

// Works on a copy, so the caller's colour keeps its flag; clearing it makes SWFColor::Write stop
// after blue.
static SWFColor withoutAlpha(SWFColor colour)
{
    colour.hasAlpha = false;
    return colour;
}

FCTSetBackgroundColor::FCTSetBackgroundColor(const SWFColor& colour)
    : m_colour(withoutAlpha(colour))
{
}

void FCTSetBackgroundColor::Write(SWFStream& stream) const
{
    SWFStream body;
    m_colour.Write(body);
    WriteRecord(stream, TagCode(), body);
}

FCTDoAction::FCTDoAction() = default;
FCTDoAction::~FCTDoAction() = default;

void FCTDoAction::AddAction(std::unique_ptr<FActionRecord> record)
{
    m_actions.push_back(std::move(record));
}

void FCTDoAction::Write(SWFStream& stream) const
{
    SWFStream body;
    for (const auto& record : m_actions)
        record->Write(body);
    // Completes a partly filled byte before the end byte, which an empty script gets as well.
    body.FlushBits();
    body.WriteByte(0);
    WriteRecord(stream, TagCode(), body);
}

FCTStartSound::FCTStartSound(uint16_t soundId, const SoundInfo& info)
    : m_soundId(soundId)
    , m_info(info)
{
}

void FCTStartSound::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_soundId);
    m_info.Write(body);
    WriteRecord(stream, TagCode(), body);
}

void FCTProtect::Write(SWFStream& stream) const
{
    stream.WriteTag(TagCode(), 0, nullptr);
}

FCTFrameLabel::FCTFrameLabel(std::string name)
    : m_name(std::move(name))
{
}

void FCTFrameLabel::Write(SWFStream& stream) const
{
    SWFStream body;
    WriteSWFString(body, m_name, true);
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv
