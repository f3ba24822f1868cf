/*
 * Assembles the button tags: each Write builds a body that starts with the character id and passes
 * it to WriteRecord. Button definitions draw a new id, while the colour transform and sound tags
 * take the id of the button they refer to. Records and scripts are written in the order they were
 * added, and ActionLists hands out the stored scripts themselves, so changes made through it show
 * up in later writes.
 */
#include "swf/swf_button_tags.h"

#include "swf/swf_error.h"
#include "swf/swf_stream.h"

namespace kv {

FDTDefineButton2::FDTDefineButton2(bool trackAsMenu)
    : FDT(NextCharacterId())
    , m_trackAsMenu(trackAsMenu)
{
}

FDTDefineButton2::~FDTDefineButton2() = default;

void FDTDefineButton2::AddButtonRecord(std::unique_ptr<FButtonRecord2> record)
{
    m_records.Add(std::move(record));
}

void FDTDefineButton2::AddCondAction(std::unique_ptr<ButtonCondAction> condition)
{
    if (!condition)
        throw SWFError("a button cannot hold an empty condition");
    m_conditions.push_back(std::move(condition));
}

void FDTDefineButton2::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    body.WriteByte(m_trackAsMenu ? 1 : 0);
    // The records go to a stream of their own because the offset written before them depends on
    // their size.
    SWFStream records;
    m_records.Write(records);
    records.WriteByte(0);
    // The offset counts from the offset field itself to the first entry.
    const uint64_t actionOffset = m_conditions.empty() ? 0 : records.Size() + 2;
    if (actionOffset > 0xFFFF)
        throw SWFError("a button's records take more than 65533 bytes");
    // Records of 20 bytes, end byte included, give 22 with the field's own two bytes; 0 says that
    // there are no conditions.
    body.WriteWord(uint32_t(actionOffset));
    body.Append(records);
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        if (i + 1 < m_conditions.size())
            m_conditions[i]->Write(body);
        else
            m_conditions[i]->WriteLast(body);
    }
    WriteRecord(stream, TagCode(), body);
}

// The pointers lead into conditions held by unique_ptr, so they stay valid when more conditions
// are added, for as long as the tag lives.
std::vector<FActionList*> FDTDefineButton2::ActionLists()
{
    std::vector<FActionList*> lists;
    for (const auto& condition : m_conditions)
        lists.push_back(&condition->Actions());
    return lists;
}

FDTDefineButton::FDTDefineButton()
    : FDT(NextCharacterId())
{
}

FDTDefineButton::~FDTDefineButton() = default;

void FDTDefineButton::AddButtonRecord(std::unique_ptr<FButtonRecord1> record)
{
    m_records.Add(std::move(record));
}

void FDTDefineButton::AddAction(std::unique_ptr<FActionRecord> record)
{
    if (!record)
        throw SWFError("a button script cannot hold an empty action");
    m_actions.push_back(std::move(record));
}

void FDTDefineButton::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    m_records.Write(body);
    body.WriteByte(0);
    for (const auto& record : m_actions)
        record->Write(body);
    body.FlushBits();
    // Ends the actions, as the zero byte above ends the records; it is written even when there are
    // no actions.
    body.WriteByte(0);
    WriteRecord(stream, TagCode(), body);
}

std::vector<FActionList*> FDTDefineButton::ActionLists()
{
    return { &m_actions };
}

FDTDefineButtonCXForm::FDTDefineButtonCXForm(int64_t buttonId, std::unique_ptr<FACXForm> colourTransform)
    : FDT(CheckedCharacterId(buttonId))
    , m_colourTransform(std::move(colourTransform))
{
    if (!m_colourTransform)
        throw SWFError("a button colour transform tag needs a transform");
}

FDTDefineButtonCXForm::~FDTDefineButtonCXForm() = default;

void FDTDefineButtonCXForm::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    m_colourTransform->Write(body);
    WriteRecord(stream, TagCode(), body);
}

FDTDefineButtonSound::FDTDefineButtonSound(int64_t buttonId, std::array<ButtonTransitionSound, 4> sounds)
    : FDT(CheckedCharacterId(buttonId))
    , m_sounds(std::move(sounds))
{
}

FDTDefineButtonSound::~FDTDefineButtonSound() = default;

void FDTDefineButtonSound::Write(SWFStream& stream) const
{
    SWFStream body;
    body.WriteWord(m_characterId);
    for (const ButtonTransitionSound& sound : m_sounds) {
        // The id is written even when it is 0, since a reader expects four entries: four silent
        // transitions give four zero words.
        body.WriteWord(sound.soundId);
        // A transition without a sound has no sound information.
        if (sound.soundId == 0)
            continue;
        // A sound without details gets a record with all flags clear, so that sound information
        // still follows its id.
        if (sound.info)
            sound.info->Write(body);
        else
            SoundInfo(0, false, false, false, 0, 0, 0).Write(body);
    }
    WriteRecord(stream, TagCode(), body);
}

} // namespace kv
