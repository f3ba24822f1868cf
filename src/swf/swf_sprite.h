// FDTSprite: a clip (DefineSprite) with its own timeline of control tags.
// The large-movie split fills clips with the main timeline's tags and uses
// FinishClip to make each clip start with what was on stage when the previous
// one ended and end with a script that hands playback back.
//
// Ownership: a clip refers to its tags without owning them; the same tag
// object may stand in several clips and in the movie, which owns it. Only
// the closing script that FinishClip makes belongs to the clip. Every tag a
// clip refers to must outlive it.
#pragma once

#include "swf/swf_tag.h"

#include <memory>
#include <vector>

namespace kv {

class FCTDoAction;

// Placements still on stage at the end of a clip, in the order they were
// made (PlaceObject and PlaceObject2 tags, not owned).
using CarryList = std::vector<FObj*>;

class FDTSprite : public FDT {
public:
    // Takes the next character id.
    FDTSprite();
    ~FDTSprite() override;

    // Appends a tag; a frame-ending tag counts one more frame.
    void AddTag(FObj* tag);
    void Write(SWFStream& stream) const override;
    uint16_t TagCode() const override { return 39; }

    const std::vector<FObj*>& Tags() const { return m_tags; }
    uint32_t FrameCount() const { return m_frameCount; }

    // Re-places the carried placements at the clip's start, leaves in carry
    // the placements still on stage at the clip's end, and puts a script
    // before the last ShowFrame: a stop when last, else one that plays the
    // parent timeline on.
    void FinishClip(CarryList& carry, bool last);
    // For a RemoveObject or RemoveObject2, drops the first carried placement
    // at the same depth; other tags change nothing.
    static void ForgetPlacement(CarryList& carry, const FObj& removal);

private:
    std::vector<FObj*> m_tags;
    uint32_t m_frameCount = 0;
    std::unique_ptr<FCTDoAction> m_closingScript;
};

} // namespace kv
