/*
 * Takes the project's annotation objects, stacked in one list, and puts them and their sounds into
 * the SWF movie under construction. The passes share state in two places: flags written into the
 * objects themselves, which say which object carries a shared definition, and the export state,
 * whose eventSounds map leads from a file name to a sound that s.owned keeps alive. MarkFirstUses
 * and PrepareEventSounds therefore have to run before AddAnnotationObjects, which looks the sounds
 * up and then empties the map. Streaming sounds skip the map and get a stream object each, but
 * both kinds get their MP3 bytes from PrepareSoundMp3.
 */
#include "export/objects_in_movie.h"

#include "core/document/glimpser.h"
#include "core/sound/wave_reader.h"
#include "core/util/msglog.h"
#include "core/util/swf_callback.h"
#include "export/sound_preparation.h"
#include "export/swf_export_state.h"
#include "objects/project_file_name.h"
#include "objects/project_objects.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "platform/app_services.h"
#include "platform/atomic_file.h"
#include "swf/hf/hf_sound.h"
#include "swf/hf/hf_sound_stream.h"
#include "swf/sound/mp3_frames.h"
#include "swf/swf_error.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace kv {

namespace {

// Null when the project has no object store; the callers here treat that like a project without
// objects.
ShapList* ShapesOf(glimpser& project)
{
    ProjectObjects* objects = projectObjectsOf(project);
    return objects ? &objects->Shapes() : nullptr;
}

// The objects from the bottom of the drawing order to the top.
template <class F> void ForBottomToTop(glimpser& project, F f)
{
    ShapList* shapes = ShapesOf(project);
    if (!shapes)
        return;
    // The list holds the topmost object at its front, hence the reverse walk.
    for (auto it = shapes->objects.rbegin(); it != shapes->objects.rend(); ++it)
        f(**it);
}

// The type tag is tested first and the cast second, so an object whose tag and class disagree
// gives null.
SSoundA* AsSound(Shap& object)
{
    return object.type == SHAP_SOUND ? dynamic_cast<SSoundA*>(&object) : nullptr;
}

SImage* AsImage(Shap& object)
{
    return object.type == SHAP_IMAGE ? dynamic_cast<SImage*>(&object) : nullptr;
}

// The earliest-starting object of each name gets the flag; a later-met object
// only takes it over when it starts strictly earlier.
class FirstUse {
public:
    // Keeps a pointer to the flag, so the offered objects must stay where they are in memory while
    // this FirstUse is in use. With starts 300, 100 and 100 offered in turn, the second takes the
    // flag from the first and the third gets none.
    void Offer(const std::string& name, int32_t start, int32_t& flag)
    {
        flag = 0;
        auto [it, added] = m_holders.try_emplace(name, Holder { start, &flag });
        if (added) {
            // Compared as unsigned numbers, so a negative start counts as very late: -1 becomes
            // 4294967295 and loses the flag to an object starting at 500.
            flag = 1;
        } else if (uint32_t(it->second.start) > uint32_t(start)) {
            *it->second.flag = 0;
            flag = 1;
            it->second = Holder { start, &flag };
        }
    }

private:
    struct Holder {
        int32_t start;
        int32_t* flag;
    };
    std::map<std::string, Holder> m_holders;
};

// Clears the defines-picture flags in a group and the groups in it and,
// for a group the movie shows (images not null), offers its pictures from
// the bottom child up. The movie shows a group's children over the group's
// own span (SGroup::AddToMovie), so each starts when the outermost group
// does.
void OfferGroupPictures(SGroup& group, int32_t start, FirstUse* images)
{
    for (auto it = group.children.rbegin(); it != group.children.rend(); ++it) {
        Shap& child = **it;
        if (child.type == SHAP_GROUP) {
            // The outermost start is handed down unchanged, and the inner group's own visible and
            // scene fields are not consulted.
            if (auto* inner = dynamic_cast<SGroup*>(&child))
                OfferGroupPictures(*inner, start, images);
        } else if (SImage* image = AsImage(child)) {
            // Cleared even when the group is not shown, so that no picture in it keeps a flag from
            // before this pass.
            image->definesBitmap = 0;
            // Pictures that share an item compete under the item's name; the file name is the key
            // only for a picture without an item.
            if (images)
                images->Offer(image->item ? image->item->name : image->fileName, start, image->definesBitmap);
        }
    }
}

// The low-quality settings always give 11025 Hz mono frames of 16 kbit/s.
bool IsLowQualityForm(const Mp3FrameHeader& h)
{
    // Channel mode 3 is mono in an MPEG audio frame header.
    return h.sampleRate == 11025 && h.bitrateKbps == 16 && h.channelMode == 3;
}

// An MP3 made from the sound file at this quality, and not older than it.
bool CacheIsCurrent(const std::filesystem::path& wav, const std::filesystem::path& mp3, int quality)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(mp3, ec))
        return false;
    const auto mp3Time = std::filesystem::last_write_time(mp3, ec);
    if (ec)
        return false;
    const auto wavTime = std::filesystem::last_write_time(wav, ec);
    // Equal times count as current. When the sound file's time cannot be read, the MP3 is judged
    // by its frames alone.
    if (!ec && wavTime > mp3Time)
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(mp3, bytes))
        return false;
    const auto scan = ScanMp3Frames(bytes);
    // The form must match in both directions: at quality 0 an MP3 of the low form gives true ==
    // false, so it is not reused and gets encoded again.
    return scan && IsLowQualityForm(scan->first) == (quality == 1);
}

} // namespace

// Finds the MP3 path, then either probes an existing MP3 or encodes a new one, and reads the
// result back from disk. The object's sound fields change only after that read succeeds; on
// failure they keep their values and the reason goes to LeaveOutSound.
std::vector<uint8_t> PrepareSoundMp3(SwfExportState& s, glimpser& project, SSoundA& sound)
{
    const std::optional<std::filesystem::path> wav = ProjectFilePath(project.folder, sound.fileName);
    if (!wav) {
        msglog_add(
            "sound \"%s\" left out of the movie: not a file of the project folder\n", sound.fileName.c_str());
        s.LeaveOutSound(sound.fileName, Translated("it is not a file of the project folder"));
        return {};
    }
    const std::filesystem::path mp3 = Mp3CachePath(*wav);
    const int quality = project.sound_quality_low;
    SoundMp3Fields fields { sound.rateCode, sound.sampleSizeFlag, sound.role == 1 ? 1 : 0,
        sound.sampleCount };

    const ShapList* shapes = ShapesOf(project);
    const std::vector<std::string> named = shapes ? shapes->NamedFiles() : std::vector<std::string> {};
    // An MP3 that the project names is taken as it is, whatever its age or quality. A sound file
    // that is its own cache path fails both tests and goes to EncodeSoundToMp3.
    const bool usersOwn
        = mp3 != *wav && std::find(named.begin(), named.end(), mp3.filename().string()) != named.end();
    std::string failure;
    if (usersOwn || (mp3 != *wav && CacheIsCurrent(*wav, mp3, quality))) {
        ProbeMp3File(mp3, fields);
    } else {
        // The sound's own reason comes first: the encoder only repeats it.
        const WaveReader wave(*wav);
        if (wave.status() == WaveFileStatus::Read && !wave.ok())
            failure = wave.unreadable();
        EncodeSoundToMp3(fields, *wav, mp3, quality, s.createdMp3, failure.empty() ? &failure : nullptr);
    }

    std::vector<uint8_t> bytes;
    // Whether the file can be read decides success here; the encoder's own outcome only supplies
    // the reason.
    if (!ReadWholeFile(mp3, bytes)) {
        msglog_add("sound \"%s\" left out of the movie: no MP3 file %s\n", sound.fileName.c_str(),
            mp3.string().c_str());
        s.LeaveOutSound(sound.fileName, failure.empty() ? Translated("no MP3 could be made of it") : failure);
        return {};
    }
    sound.rateCode = fields.rateCode;
    sound.sampleSizeFlag = fields.is16Bit;
    sound.role = fields.stereo;
    sound.sampleCount = fields.sampleCount;
    return bytes;
}

// Walks twice because the set of event files has to be complete before any sound is offered: a
// streaming object may lie below the event object of the same file.
void MarkFirstUses(SwfExportState&, glimpser& project)
{
    // The files that event sounds play: a visible streaming object of such a
    // file is started as an event sound too.
    std::set<std::string> eventFiles;
    ForBottomToTop(project, [&](Shap& object) {
        if (SSoundA* sound = AsSound(object); sound && sound->streaming == 0)
            eventFiles.insert(sound->fileName);
    });

    FirstUse images, sounds;
    ForBottomToTop(project, [&](Shap& object) {
        if (SImage* image = AsImage(object)) {
            image->definesBitmap = 0;
            if (image->visible && image->scene == SCENE_MOVIE)
                images.Offer(image->item ? image->item->name : image->fileName, image->startTime,
                    image->definesBitmap);
        } else if (SSoundA* sound = AsSound(object)) {
            sound->definesSound = 0;
            if (sound->visible && eventFiles.count(sound->fileName))
                sounds.Offer(sound->fileName, sound->startTime, sound->definesSound);
        } else if (object.type == SHAP_GROUP) {
            // A hidden group, or one of another scene, passes null: its pictures get their flags
            // cleared but cannot carry a definition.
            if (auto* group = dynamic_cast<SGroup*>(&object))
                OfferGroupPictures(*group, group->startTime,
                    group->visible && group->scene == SCENE_MOVIE ? &images : nullptr);
        }
    });
}

void PrepareEventSounds(SwfExportState& s, glimpser& project)
{
    ForBottomToTop(project, [&](Shap& object) {
        SSoundA* sound = AsSound(object);
        // The lowest event object of a file makes the sound; objects above it find the file in the
        // map and share it. Visibility is not tested, matching the set that MarkFirstUses builds.
        if (!sound || sound->streaming != 0 || s.eventSounds.count(sound->fileName))
            return;
        const std::vector<uint8_t> mp3 = PrepareSoundMp3(s, project, *sound);
        if (mp3.empty())
            return;
        std::unique_ptr<HFSound> event = MakeSwfSound(*sound, mp3);
        if (!event) {
            s.LeaveOutSound(sound->fileName, Translated("its MP3 frames could not be read"));
            return;
        }
        // The definition goes with the object that carries it (defines-sound
        // flag), in the earliest frame that starts the sound.
        event->defined = true;
        // The map takes the bare pointer before the move below, which leaves event null.
        s.eventSounds[sound->fileName] = event.get();
        s.owned.push_back(std::move(event));
    });
}

void AddAnnotationObjects(SwfExportState& s, glimpser& project)
{
    // Done for all picture items before the walk, so that each object's AddToMovie finds its
    // picture prepared.
    if (ShapList* shapes = ShapesOf(project))
        for (const auto& item : shapes->images)
            item->PrepareExport();

    const int64_t movieStart = s.start;
    ForBottomToTop(project, [&](Shap& object) {
        s.Step();
        if (SSoundA* sound = AsSound(object)) {
            if (!sound->visible)
                return;
            auto it = s.eventSounds.find(sound->fileName);
            if (it == s.eventSounds.end())
                return;
            sound->AddToMovie(s.stage, *it->second, &project, s.nextDepth, int(s.frameOffset));
            ++s.nextDepth;
            return;
        }
        if (object.scene != SCENE_MOVIE || !object.visible)
            return;
        // With a movie start of 1000, an object from 200 to 600 is moved to 1000 to 1100, while
        // one from 200 to 3000 only has its start moved. The 64-bit sums are capped before they go
        // back into 32-bit fields.
        if (object.startTime < movieStart) {
            object.startTime = int32_t(std::min<int64_t>(movieStart, INT32_MAX));
            if (object.endTime < movieStart)
                object.endTime = int32_t(std::min<int64_t>(movieStart + 100, INT32_MAX));
        }
        s.nextDepth
            += object.AddToMovie(s.origin.x, s.origin.y, s.stage, &project, s.nextDepth, int(s.frameOffset));
    });
    // Drops only the pointers; the sounds themselves stay in s.owned.
    s.eventSounds.clear();
}

void AddStreamingSounds(SwfExportState& s, glimpser& project)
{
    ForBottomToTop(project, [&](Shap& object) {
        SSoundA* sound = AsSound(object);
        if (!sound || !sound->visible || sound->streaming != 1)
            return;
        const std::vector<uint8_t> mp3 = PrepareSoundMp3(s, project, *sound);
        if (mp3.empty())
            return;
        std::unique_ptr<HFStreamSound> stream;
        try {
            // The constructor reports MP3 data it cannot use by throwing; the catch leaves out
            // this one sound and the walk goes on.
            stream = std::make_unique<HFStreamSound>(
                uint8_t(sound->rateCode & 3), sound->sampleSizeFlag != 0, sound->role == 1, mp3);
        } catch (const SWFError& error) {
            msglog_add("sound %s left out of the movie: %s\n", sound->fileName.c_str(), error.what());
            s.LeaveOutSound(sound->fileName, error.what());
            return;
        }
        // The blocks follow one per frame from the start's frame: the sound
        // keeps its own speed whatever the play speed.
        const uint32_t first = s.FrameOf(uint32_t(std::max(sound->startTime, 0)));
        const auto& blocks = stream->Blocks();
        for (size_t i = 0; i < blocks.size(); ++i) {
            // Leaving out a block with at most four bytes does not shift the later ones, because
            // each frame comes from the block's own time: 250 ms lands at first + 2.
            if (!blocks[i].data || blocks[i].data->size() <= 4)
                continue;
            // The same stream object is added to every frame, so the block has to be chosen before
            // each AddObject.
            stream->SetCurrentBlock(i);
            s.stage.GetFrame(first + blocks[i].timeMs / 100).AddObject(*stream);
        }
        s.owned.push_back(std::move(stream));
    });
}

} // namespace kv
