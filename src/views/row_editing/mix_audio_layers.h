// "Mix audio layers": the sound objects of the editing view's multi-selection
// become one new sound, "mix<n>.wav" in the project folder (see audio_mix.h),
// which starts where the earliest of them starts. The mixed sounds leave the
// project as one undoable removal, so nothing of them is lost.
//
// In three steps, so that reading and mixing long sounds can run on a worker
// while the GUI thread waits for nothing: PlanMix reads the selection (GUI
// thread), MakeMixFile reads the sounds' chunk headers and writes the mix,
// reading their samples chunk by chunk between its progress reports (any
// thread; it touches no object), AdoptMix puts the mix in the joined sounds'
// place (GUI thread, with the objects the plan names still in the project).
#pragma once

#include "views/row_editing/audio_mix.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

class ObjectEditor;
class SSoundA;

// The sound objects in the multi-selection.
int CountSelectedSounds(const ObjectEditor& editor);

struct MixOutcome {
    bool done = false;
    std::string error; // why nothing changed, for the user
    // With a mix done: the selected sounds left out of it (they stay in the
    // project), each with the reason; empty when every sound went in.
    std::string leftOut;
};

// The selected sounds with a file, as the worker needs them.
struct MixPlan {
    struct Sound {
        SSoundA* object = nullptr; // only for AdoptMix, on the GUI thread
        std::filesystem::path file;
        int64_t startMs = 0;
        bool streaming = false;
    };
    std::filesystem::path folder;
    std::vector<Sound> sounds;
};
MixPlan PlanMix(ObjectEditor& editor);

// The written mix, or why there is none.
struct MixFile {
    MixOutcome outcome; // done when the file is written
    std::string name; // in the plan's folder
    std::vector<size_t> joined; // the plan's sounds it holds
    int64_t startMs = 0;
    int32_t lengthMs = 0;
    bool streaming = false;
};

// Selected sounds whose files cannot be read are left out, stay and are
// named in the outcome's leftOut; when
// one of them is no sound file at all (a FIFO, a device, more than a WAVE
// file holds: the damaged-file message names it), none can be read, no free
// name is left or the file cannot be written, no file is made and the
// outcome says why. Stopped through progress, it makes no file and says
// nothing.
MixFile MakeMixFile(const MixPlan& plan, const MixProgress& progress = {});

// Replaces the joined sounds by the mix, as one undo step.
MixOutcome AdoptMix(ObjectEditor& editor, const MixPlan& plan, const MixFile& mix);

// The three steps at once, on the GUI thread.
MixOutcome MixAudioLayers(ObjectEditor& editor);

} // namespace kv
