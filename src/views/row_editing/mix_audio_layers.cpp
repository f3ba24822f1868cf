/*
 * Joins the selected sounds into one WAVE file and puts a single sound object in their place.
 * PlanMix copies paths, start times and flags out of the objects, so MakeMixFile works from the
 * plan alone and uses no object pointer. MakeMixFile reports back which plan entries went in as
 * indices, and AdoptMix looks those up in plan.sounds, so both must get the same unchanged plan.
 * Nothing in the project changes until AdoptMix sees outcome.done.
 */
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

// An object counts only when its type tag and its dynamic type both say sound. The result keeps
// the selection's order and owns nothing.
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

MixPlan PlanMix(ObjectEditor& editor)
{
    MixPlan plan;
    const glimpser* doc = editor.core().document();
    if (!doc || !editor.objects())
        return plan;
    plan.folder = doc->file_path().parent_path();
    // A sound without a file name gets no entry, so the plan can hold fewer sounds than
    // CountSelectedSounds returns.
    for (SSoundA* sound : SelectedSounds(editor))
        if (!sound->fileName.empty())
            plan.sounds.push_back(
                { sound, plan.folder / sound->fileName, sound->startTime, sound->streaming == 1 });
    return plan;
}

MixFile MakeMixFile(const MixPlan& plan, const MixProgress& progress)
{
    MixFile mix;
    std::vector<MixInput> inputs;
    for (size_t i = 0; i < plan.sounds.size(); ++i) {
        const MixPlan::Sound& sound = plan.sounds[i];
        // Only the chunks are read here: the samples are read chunk by
        // chunk as the mix goes, between its progress reports.
        const WaveReader read(sound.file);
        // This check comes before MixInputOf because a refused file ends the whole mix, while one
        // that merely yields no input is skipped below.
        if (read.status() == WaveFileStatus::Refused) {
            // No sound at all (a FIFO, a device, more than a WAVE file
            // holds): the user learns which, and nothing is mixed.
            mix.outcome.error = damaged_file_text(sound.file.string(), 0);
            return mix;
        }
        auto input = MixInputOf(read, sound.file, sound.startMs);
        if (!input) {
            const std::string& why = !read.unreadable().empty() ? read.unreadable() : read.error();
            mix.outcome.leftOut += "\n" + sound.file.filename().string() + (why.empty() ? "" : ": " + why);
            continue;
        }
        mix.streaming = mix.streaming || sound.streaming;
        // The index is the one in plan.sounds, not in inputs: with the second of three sounds
        // unreadable, joined is {0, 2} while inputs has two elements.
        mix.joined.push_back(i);
        inputs.push_back(std::move(*input));
    }
    if (inputs.empty()) {
        // leftOut belongs to a finished mix, so here the list moves into the error text and is
        // then cleared.
        mix.outcome.error = "None of the selected sounds can be read:" + mix.outcome.leftOut;
        mix.outcome.leftOut.clear();
        return mix;
    }
    const auto name = FreeMixName(plan.folder);
    if (!name) {
        mix.outcome.error
            = "The project folder holds mix0.wav to mix998.wav already: no name is left for a new mix.";
        return mix;
    }
    if (!WriteMix(plan.folder / *name, inputs, &mix.outcome.error, progress))
        return mix;
    if (!mix.outcome.leftOut.empty())
        mix.outcome.leftOut = "These sounds could not be read and were left out of the mix; they stay in the "
                              "project:"
            + mix.outcome.leftOut;
    mix.name = *name;
    // inputs is not empty here, so front() is a valid first guess for the minimum. The length
    // below is cut to whole milliseconds: 10000 samples at 22050 Hz are 453.5 ms and give 453.
    mix.startMs = inputs.front().startMs;
    for (const MixInput& in : inputs)
        mix.startMs = std::min(mix.startMs, in.startMs);
    // The mix's length as its file gives it, without reading it back.
    mix.lengthMs = int32_t(std::trunc(double(MixLength(inputs)) / kMixRate * 1000.0));
    // Set last, so that each earlier return leaves done false and AdoptMix changes nothing.
    mix.outcome.done = true;
    return mix;
}

MixOutcome AdoptMix(ObjectEditor& editor, const MixPlan& plan, const MixFile& mix)
{
    glimpser* doc = editor.core().document();
    ShapList* objects = editor.objects();
    if (!mix.outcome.done || !doc || !objects)
        return mix.outcome;
    objects->newFiles.push_back(plan.folder / mix.name);

    // The joined sounds give way to the mix as one undo step.
    ObjectEditScope step(doc, "Mix Audio Layers");
    for (size_t i : mix.joined)
        if (auto removed = objects->RemoveObject(plan.sounds[i].object)) {
            // The host is told while removed still holds the object, and before its resources go.
            editor.host().ObjectRemoved(removed.get());
            removed->ReleaseResources();
        }
    editor.ClearMultiSelection();

    auto mixed = std::make_unique<SSoundA>(int32_t(mix.startMs), int32_t(mix.startMs + mix.lengthMs));
    mixed->scene = editor.core().scene;
    mixed->x1 = mixed->y1 = 0;
    mixed->fileName = mix.name;
    mixed->streaming = mix.streaming ? 1 : 0;
    // AddObject takes the object over, leaving mixed empty, so the focus needs the returned
    // pointer.
    Shap* added = editor.AddObject(std::move(mixed));
    editor.SetFocusObject(added, true);
    return mix.outcome;
}

// Runs without a progress callback, so it cannot be stopped midway. With no document, object list
// or selection it returns an outcome that is neither done nor carries an error.
MixOutcome MixAudioLayers(ObjectEditor& editor)
{
    if (!editor.core().document() || !editor.objects() || editor.selection().empty())
        return {};
    const MixPlan plan = PlanMix(editor);
    return AdoptMix(editor, plan, MakeMixFile(plan));
}

} // namespace kv
