// The play bar of an exported movie: AddPlaybar puts the project's bar into
// frame 0 of the stage and sizes the stage for it. The frame numbering that
// results is in swf/swf_playbar_frames.h (StageFrameOffset,
// SplitFrameOffset, GotoFrameTarget); the bar's depths end below
// GetPlaybarFirstFreeId (swf/swf_playbar_tags.h).
#pragma once

#include <filesystem>

namespace kv {

class glimpser;
class HFStage;

// With bar style 1 to 3 and a usable bar file in folder: sets the stage to
// the canvas width and the canvas height plus the bar's height (twips), adds
// the bar to frame 0 and returns true. Otherwise (style 0, a style out of
// range, or a bar file that is missing or damaged, which is logged) it adds
// nothing, leaves the stage's size to the caller and returns false: the
// movie is then made without a bar.
// Must run before any definition tag of the movie is made (the bar owns
// character ids 1 to 256).
bool AddPlaybar(HFStage& stage, const glimpser& project, const std::filesystem::path& folder);
// The same with the bars of the program folder (AppServices).
bool AddPlaybar(HFStage& stage, const glimpser& project);

} // namespace kv
