// Button definition tags: DefineButton2 (the one buttons are written with),
// the older DefineButton, and DefineButtonCxform and DefineButtonSound, which
// add a colour transform and transition sounds to a button already defined.
//
// DefineButton2 and DefineButton hold scripts, so they show them to the
// large-movie split through FScriptHolder.
#pragma once

#include "swf/sound/sound_info.h"
#include "swf/swf_button_cond_action.h"
#include "swf/swf_button_records.h"
#include "swf/swf_movie_split.h"
#include "swf/swf_tag.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace kv {

// DefineButton2 (code 34): state records, then condition entries each with
// its own script. Takes the next character id.
class FDTDefineButton2 : public FDT, public FScriptHolder {
public:
    explicit FDTDefineButton2(bool trackAsMenu = false);
    ~FDTDefineButton2() override;

    void AddButtonRecord(std::unique_ptr<FButtonRecord2> record);
    void AddCondAction(std::unique_ptr<ButtonCondAction> condition);

    // Writes an action offset of 0 and no entries when the button has no
    // condition. Throws SWFError when the records take more than the
    // 16-bit action offset can span.
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 34; }
    std::vector<FActionList*> ActionLists() override;

private:
    bool m_trackAsMenu;
    FButtonRecordList m_records;
    std::vector<std::unique_ptr<ButtonCondAction>> m_conditions;
};

// DefineButton (code 7): state records and one script, run when the button
// is released. Takes the next character id.
class FDTDefineButton : public FDT, public FScriptHolder {
public:
    FDTDefineButton();
    ~FDTDefineButton() override;

    void AddButtonRecord(std::unique_ptr<FButtonRecord1> record);
    void AddAction(std::unique_ptr<FActionRecord> record);

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 7; }
    std::vector<FActionList*> ActionLists() override;

private:
    FButtonRecordList m_records;
    FActionList m_actions;
};

// DefineButtonCxform (code 23): a colour transform (CXFORM) for every state
// of a DefineButton. Throws SWFError for a null transform.
class FDTDefineButtonCXForm : public FDT {
public:
    FDTDefineButtonCXForm(int64_t buttonId, std::unique_ptr<FACXForm> colourTransform);
    ~FDTDefineButtonCXForm() override;
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 23; }

private:
    std::unique_ptr<FACXForm> m_colourTransform;
};

// The sound of one state transition; sound id 0 plays nothing.
struct ButtonTransitionSound {
    uint16_t soundId = 0;
    // How the sound starts; a plain start when absent.
    std::optional<SoundInfo> info;
};

// DefineButtonSound (code 17): sounds for the transitions over-up to idle,
// idle to over-up, over-up to over-down and over-down to over-up, in that
// order. A transition without a sound writes its id 0 alone.
class FDTDefineButtonSound : public FDT {
public:
    FDTDefineButtonSound(int64_t buttonId, std::array<ButtonTransitionSound, 4> sounds);
    ~FDTDefineButtonSound() override;
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 17; }

private:
    std::array<ButtonTransitionSound, 4> m_sounds;
};

} // namespace kv
