/*
 * Translates between the dialog's two choices and the project's sound objects. Reading recovers
 * the choice from the click and key sounds in the object list; applying removes those same objects
 * and builds new ones from the samples of the pointer track. RoleSound decides in both directions
 * which objects belong to the choice, so sounds with another role are neither read nor removed.
 */
#include "dialogs/mouse_sheet/mouse_sound_choice.h"

#include "core/document/glimpser.h"
#include "dialogs/mouse_sheet/file_names.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"

#include <algorithm>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

// Null for anything but a click or key sound. The type is tested first because the static_cast is
// valid only for an SSoundA.
const SSoundA* RoleSound(const Shap& object)
{
    if (object.type != SHAP_SOUND)
        return nullptr;
    const auto* sound = static_cast<const SSoundA*>(&object);
    return sound->role == SOUND_ROLE_CLICK || sound->role == SOUND_ROLE_KEY ? sound : nullptr;
}

} // namespace

MouseSoundChoice ReadMouseSoundChoice(const glimpser& document)
{
    MouseSoundChoice choice;
    ProjectObjects* objects = projectObjectsOf(document);
    if (!objects)
        return choice;
    for (const auto& object : objects->Shapes().objects) {
        const SSoundA* sound = RoleSound(*object);
        if (!sound)
            continue;
        const bool click = sound->role == SOUND_ROLE_CLICK;
        int& which = click ? choice.click : choice.key;
        // Each role sound sets the source again, but only a custom one sets the name: "a.wav"
        // followed by "defclick.wav" gives SOUND_DEFAULT with click_name still "a.wav".
        which = SOUND_DEFAULT;
        if (sound->fileName != (click ? kDefaultClickSound : kDefaultKeySound)) {
            which = SOUND_CUSTOM;
            (click ? choice.click_name : choice.key_name) = sound->fileName;
        }
    }
    return choice;
}

void ApplyMouseSoundChoice(glimpser& document, const MouseSoundChoice& choice, const fs::path& programFolder)
{
    ProjectObjects* objects = projectObjectsOf(document);
    if (!objects)
        return;
    ShapList& shapes = objects->Shapes();
    // The objects are collected first, since removing from the list while looping over it would
    // upset the loop.
    std::vector<Shap*> old;
    for (const auto& object : shapes.objects)
        if (RoleSound(*object))
            old.push_back(object.get());
    for (Shap* object : old)
        shapes.RemoveObject(object);

    const fs::path folder = document.folder;
    // A project without a folder has no place for the copies; its sounds are still made and name
    // the default files.
    if (!folder.empty()) {
        if (choice.click == SOUND_DEFAULT)
            CopyIfMissing(programFolder / kDefaultClickSound, folder / kDefaultClickSound);
        if (choice.key == SOUND_DEFAULT)
            CopyIfMissing(programFolder / kDefaultKeySound, folder / kDefaultKeySound);
    }
    const std::string defaultClick = kDefaultClickSound;
    const std::string defaultKey = kDefaultKeySound;
    // Null means no sound, also for a value outside the enum. The pointers refer to the choice and
    // to the two default strings above, which outlive the loop below.
    auto fileOf
        = [](int which, const std::string& custom, const std::string& fallback) -> const std::string* {
        if (which == SOUND_DEFAULT)
            return &fallback;
        return which == SOUND_CUSTOM ? &custom : nullptr;
    };
    for (const mouse_item& sample : document.track.samples) {
        const bool click = sample.kind == SAMPLE_CLICK || sample.kind == SAMPLE_DOUBLE_CLICK;
        if (!click && sample.kind != SAMPLE_KEY)
            continue;
        const std::string* file = click ? fileOf(choice.click, choice.click_name, defaultClick)
                                        : fileOf(choice.key, choice.key_name, defaultKey);
        if (!file)
            continue;
        auto sound = std::make_unique<SSoundA>(int32_t(sample.time), int32_t(sample.time));
        sound->fileName = *file;
        sound->role = click ? SOUND_ROLE_CLICK : SOUND_ROLE_KEY;
        shapes.AddLast(std::move(sound));
    }
}

std::string TakeSoundIntoProject(const fs::path& file, const fs::path& projectFolder)
{
    const std::string name = file.filename().string();
    if (!projectFolder.empty() && !SameFolder(file.parent_path(), projectFolder))
        CopyIfMissing(file, projectFolder / name);
    return name;
}

} // namespace kv
