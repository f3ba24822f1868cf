// The play bar of an exported movie: AddPlaybar puts the project's bar into
// frame 0 of the stage and sizes the stage for it. The frame numbering that
// results is in swf/swf_playbar_frames.h (StageFrameOffset,
// SplitFrameOffset, GotoFrameTarget); the bar's depths end below
// GetPlaybarFirstFreeId (swf/swf_playbar_tags.h).
#pragma once

#include "platform/file_result.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kv {

class glimpser;
class HFStage;

// The body of the project's bar file in folder (the program folder), checked
// as ReadPlaybarBody does. Style 0 and a style out of range (logged) ask for
// no bar: success with body empty. A bar file that cannot be read or is no
// play bar is a failure that names the file and says why: the user chose a
// bar, and a movie without it is not the movie asked for.
FileResult LoadProjectPlaybar(
    const glimpser& project, const std::filesystem::path& folder, std::vector<uint8_t>& body);

// With bar style 1 to 3 and a usable bar file in folder: sets the stage to
// the canvas width and the canvas height plus the bar's height (twips), adds
// the bar to frame 0 and returns true. With style 0 or a style out of range
// it adds nothing, leaves the stage's size to the caller and returns false.
// A bar file that is missing or damaged throws SWFError with
// LoadProjectPlaybar's reason, adding nothing.
// Must run before any definition tag of the movie is made (the bar owns
// character ids 1 to 256).
bool AddPlaybar(HFStage& stage, const glimpser& project, const std::filesystem::path& folder);
// The same with the bars of the program folder (AppServices).
bool AddPlaybar(HFStage& stage, const glimpser& project);

} // namespace kv
