// "Mix audio layers": the sound objects of the editing view's multi-selection
// become one new sound, "mix<n>.wav" in the project folder (see audio_mix.h),
// which starts where the earliest of them starts. The mixed sounds leave the
// project as one undoable removal, so nothing of them is lost. GUI thread only.
#pragma once

#include <string>

namespace kv {

class ObjectEditor;

// The sound objects in the multi-selection.
int CountSelectedSounds(const ObjectEditor& editor);

struct MixOutcome {
    bool done = false;
    std::string error; // why nothing changed, for the user
};

// Selected sounds whose files cannot be read are left out and stay; when
// one of them is no sound file at all (a FIFO, a device, more than a WAVE
// file holds: the damaged-file message names it), none can be read, no free
// name is left or the file cannot be written, nothing in the project
// changes and the outcome says why.
MixOutcome MixAudioLayers(ObjectEditor& editor);

} // namespace kv
