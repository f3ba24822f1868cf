// Control tags of the main timeline and of clips: ShowFrame,
// SetBackgroundColor, DoAction, StartSound, Protect and FrameLabel.
// The placement tags are in swf_place_tags.h.
#pragma once

#include "swf/sound/sound_info.h"
#include "swf/swf_action_record.h"
#include "swf/swf_color.h"
#include "swf/swf_tag.h"

#include <memory>
#include <string>
#include <vector>

namespace kv {

// Ends a frame (code 1, no body).
class FCTShowFrame : public FCT {
public:
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 1; }
    bool IsShowFrame() const override { return true; }
};

// The movie's background colour (code 9), always written as RGB.
class FCTSetBackgroundColor : public FCT {
public:
    explicit FCTSetBackgroundColor(const SWFColor& colour);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 9; }

private:
    SWFColor m_colour;
};

// A frame script (code 12): its action records in order, then the end byte.
// The tag owns its records.
class FCTDoAction : public FCT {
public:
    FCTDoAction();
    ~FCTDoAction() override;
    void AddAction(std::unique_ptr<FActionRecord> record);
    // The records in order, for passes that rewrite a script in place.
    std::vector<std::unique_ptr<FActionRecord>>& Actions() { return m_actions; }
    const std::vector<std::unique_ptr<FActionRecord>>& Actions() const { return m_actions; }

    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 12; }

private:
    std::vector<std::unique_ptr<FActionRecord>> m_actions;
};

// Starts an event sound (code 15): the sound's character id and how to play it.
class FCTStartSound : public FCT {
public:
    FCTStartSound(uint16_t soundId, const SoundInfo& info);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 15; }

private:
    uint16_t m_soundId;
    SoundInfo m_info;
};

// Marks the movie as not to be imported by editors (code 24, no password).
class FCTProtect : public FCT {
public:
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 24; }
};

// Names the frame it stands in (code 43).
class FCTFrameLabel : public FCT {
public:
    explicit FCTFrameLabel(std::string name);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 43; }

private:
    std::string m_name;
};

} // namespace kv
