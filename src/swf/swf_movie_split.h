// Helpers of the large-movie split (SWFMovie::SplitIntoClips): the go-to
// rewrite that makes a script reach a frame inside the clips, the clip length
// of the last split, and the interface through which tags other than DoAction
// (buttons) show their scripts to the rewrite.
//
// Layout of a split movie's main timeline: frame 0 ends the movie's first
// frame script (which gets the variables "islarg", "framenum", "clipnum" and
// "total"); with a play bar its three frames follow; then one frame per clip,
// which places clip k as "c<k>" at depth kClipDepth and stops the main
// timeline. Clip k holds frames k * ClipLength() .. of the original timeline.
#pragma once

#include "swf/swf_button_cond_action.h"

#include <cstdint>
#include <vector>

namespace kv {

// Depth of the clip on stage.
constexpr uint16_t kClipDepth = 65500;

// Tags that hold scripts besides DoAction (buttons) implement this so that
// the split can rewrite their go-tos.
class FScriptHolder {
public:
    virtual std::vector<FActionList*> ActionLists() = 0;

protected:
    ~FScriptHolder() = default;
};

// Frames per clip of the most recent split (0 before any). Process-wide, like
// the character ids: one movie is written at a time.
uint16_t ClipLength();

// Replaces every go-to-frame record of the list by records that show the
// intended frame of an unsplit movie in a split one: they go to the main
// timeline's frame of the clip that holds it and call that clip's
// gotoAndStop (gotoAndPlay when a play follows the go-to; that play is
// removed) with the frame counted from 1. Branches over a rewritten go-to
// are lengthened to land on the records they did. clipLength: frames per clip (not 0); frameOffset:
// SplitFrameOffset (swf_playbar_frames.h), 4 when the movie has a play bar,
// whose frames come before the stage's (see StageFrameOfGotoTarget), else 0.
void RewriteGotoActions(FActionList& list, uint32_t clipLength, uint32_t frameOffset);

} // namespace kv
