#include "views/row_editing/mix_audio_layers.h"

#include "core/document/glimpser.h"
#include "objects/s_sound_a.h"
#include "objects/shap_list.h"
#include "views/row_editing/audio_mix.h"
#include "views/tools/object_editor.h"
#include "views/view_core.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

std::vector<SSoundA*> SelectedSounds(const ObjectEditor& editor)
{
    std::vector<SSoundA*> sounds;
    for (Shap* object : editor.selection())
        if (object->type == SHAP_SOUND)
            if (auto* sound = dynamic_cast<SSoundA*>(object))
                sounds.push_back(sound);
    return sounds;
}

} // namespace

int CountSelectedSounds(const ObjectEditor& editor)
{
    return int(SelectedSounds(editor).size());
}

MixOutcome MixAudioLayers(ObjectEditor& editor)
{
    MixOutcome outcome;
    glimpser* doc = editor.core().document();
    ShapList* objects = editor.objects();
    if (!doc || !objects || editor.selection().empty())
        return outcome;
    const std::filesystem::path folder = doc->file_path().parent_path();

    std::vector<SSoundA*> joined;
    std::vector<MixInput> inputs;
    bool streaming = false;
    for (SSoundA* sound : SelectedSounds(editor)) {
        if (sound->fileName.empty())
            continue;
        const std::filesystem::path file = folder / sound->fileName;
        WaveFile read = ReadWaveFile(file);
        if (read.refused()) {
            // No sound at all (a FIFO, a device, more than a WAVE file
            // holds): the user learns which, and nothing is mixed.
            outcome.error = damaged_file_text(file.string(), 0);
            return outcome;
        }
        auto input = MixInputOf(std::move(read), sound->startTime);
        if (!input)
            continue;
        streaming = streaming || sound->streaming == 1;
        joined.push_back(sound);
        inputs.push_back(std::move(*input));
    }
    if (joined.empty()) {
        outcome.error = "None of the selected sounds can be read.";
        return outcome;
    }
    const auto name = FreeMixName(folder);
    if (!name) {
        outcome.error
            = "The project folder holds mix0.wav to mix998.wav already: no name is left for a new mix.";
        return outcome;
    }
    const std::filesystem::path path = folder / *name;
    if (!WriteMix(path, inputs, &outcome.error))
        return outcome;
    objects->newFiles.push_back(path);

    int64_t start = inputs.front().startMs;
    for (const MixInput& in : inputs)
        start = std::min(start, in.startMs);
    // The joined sounds give way to the mix as one undo step.
    ObjectEditScope step(doc, "Mix Audio Layers");
    for (SSoundA* sound : joined)
        if (auto removed = objects->RemoveObject(sound)) {
            editor.host().ObjectRemoved(removed.get());
            removed->ReleaseResources();
        }
    editor.ClearMultiSelection();

    // The mix's length as its file gives it, without reading it back.
    const int32_t lengthMs = int32_t(std::trunc(double(MixLength(inputs)) / kMixRate * 1000.0));
    auto mixed = std::make_unique<SSoundA>(int32_t(start), int32_t(start + lengthMs));
    mixed->scene = editor.core().scene;
    mixed->x1 = mixed->y1 = 0;
    mixed->fileName = *name;
    mixed->streaming = streaming ? 1 : 0;
    Shap* added = editor.AddObject(std::move(mixed));
    editor.SetFocusObject(added, true);
    outcome.done = true;
    return outcome;
}

} // namespace kv
