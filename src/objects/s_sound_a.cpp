/*
 * Keeps a sound file's name and sound parameters as a timeline object and brings it into the SWF
 * movie. MakeSwfSound builds the HFSound from the object and its MP3 data, so it has to succeed
 * before AddToMovie can place that sound in a frame.
 */
#include "objects/s_sound_a.h"

#include <algorithm>

#include "core/util/msglog.h"
#include "objects/editing_view.h"
#include "objects/object_dialogs.h"
#include "objects/project_file_name.h"
#include "platform/archive.h"
#include "swf/hf/hf_sound.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_tag.h"

namespace kv {

SSoundA::SSoundA(int32_t start, int32_t end)
    : Shap(start, end)
{
    type = SHAP_SOUND;
    x1 = y1 = x2 = y2 = kNoPlace;
    outlineX1 = outlineY1 = kNoPlace;
}

bool SSoundA::Serialize(Archive& ar, int version)
{
    Shap::Serialize(ar, version);
    ar.io(fileName);
    ar.io(rateCode);
    ar.io(sampleSizeFlag);
    ar.io(role);
    ar.io(sampleCount);
    // Checked once the whole record is read, so the archive stands at the next record; clearing
    // the name instead of throwing lets the rest load.
    if (ar.isLoading() && !fileName.empty() && !IsPlainFileName(fileName)) {
        msglog_add("SSoundA::Serialize ERROR[1] refused file name %s\n", fileName.c_str());
        fileName.clear();
    }
    return true;
}

bool SSoundA::Edit(ObjectDialogs& dialogs)
{
    SoundDialogValues values;
    values.hasFile = fileName.empty() ? 0 : 1;
    // hasFile doubles as the index: slot 1 holds the name of an existing file, slot 0 is used
    // without one.
    values.fileNames[size_t(values.hasFile)] = fileName;
    values.streaming = streaming;
    if (!dialogs.RunSoundDialog(values))
        return false;
    streaming = values.streaming;
    fileName = values.fileNames[values.hasFile ? 1 : 0];
    if (TimelineStrip* strip = CurrentTimelineStrip())
        strip->RedrawObjectRows();
    return true;
}

std::unique_ptr<Shap> SSoundA::Clone() const
{
    auto copy = std::make_unique<SSoundA>(0, 0);
    CopyBaseTo(*copy);
    copy->fileName = fileName;
    copy->rateCode = rateCode;
    copy->sampleSizeFlag = sampleSizeFlag;
    copy->role = role;
    copy->sampleCount = sampleCount;
    return copy;
}

bool SSoundA::AddToMovie(HFStage& stage, HFSound& sound, const glimpser* document, int depth, int frameOffset)
{
    if (definesSound == 1)
        sound.defined = false; // the definition goes with the earliest start
    sound.depth = depth;
    stage.GetFrame(uint32_t(MovieFrameOf(startTime, document, frameOffset))).AddObject(sound);
    return true;
}

std::unique_ptr<HFSound> MakeSwfSound(const SSoundA& sound, std::span<const uint8_t> mp3)
{
    try {
        // The mask keeps the rate code within 0 to 3, and a negative sample count becomes 0. Role
        // must already hold channels - 1: 1 gives stereo, while a click sound's own 1000 would
        // count as mono.
        return std::make_unique<HFSound>(uint8_t(sound.rateCode & 3), sound.sampleSizeFlag != 0,
            sound.role == 1, uint32_t(std::max(sound.sampleCount, 0)), mp3);
    } catch (const SWFError& error) {
        msglog_add("sound %s left out of the movie: %s", sound.fileName.c_str(), error.what());
        return nullptr;
    }
}

} // namespace kv
