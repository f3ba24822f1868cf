// SSoundA: a sound file of the project's folder placed on the timeline (kind
// 17). It has no place on the canvas (its corners are -9999) and draws
// nothing; the timeline shows it. Sounds come from the user, from the
// recording (the microphone track, usually streaming), from the mouse-sound
// settings (click and key sounds with a role) and from the document's click
// settings (generated sounds, never saved, rebuilt after loading).
#pragma once

#include "objects/shap.h"

#include <memory>
#include <span>
#include <string>

namespace kv {

class HFSound;

enum SoundRole : int32_t { SOUND_ROLE_NONE = 0, SOUND_ROLE_CLICK = 1000, SOUND_ROLE_KEY = 1001 };

class SSoundA : public Shap {
public:
    static constexpr int32_t kNoPlace = -9999;

    SSoundA(int32_t start, int32_t end);

    // The common record, the file name, then rate code, sample-size flag, role
    // and sample count. A file name read from a file that is not a plain file
    // name (a folder part, "..", an absolute path) is refused: the sound reads
    // back without a file, and the message log says so.
    bool Serialize(Archive& ar, int version) override;
    void Draw(Canvas&, int, int, int, int, int32_t) override { }
    void ReleaseResources() override { }
    void DrawHandles(Canvas&, int, int, int) override { }
    // The sound dialog: has-file, the file name and the streaming flag; on OK
    // the timeline's object rows are redrawn.
    bool Edit(ObjectDialogs& dialogs) override;
    // The base fields, the file name and the four integers; the clone is
    // never generated and has no defines-sound flag.
    std::unique_ptr<Shap> Clone() const override;

    // Name of the sound file inside the project folder (no folder part).
    std::string fileName;
    // The SWF rate code of the file (0: 8000 Hz, 1: 11025, 2: 22050, 3: other),
    // written by the export's sound pass, as are the next ones.
    int32_t rateCode = 0;
    int32_t sampleSizeFlag = 0;
    // SoundRole; the export's copy holds the channel flag here.
    int32_t role = SOUND_ROLE_NONE;
    int32_t sampleCount = 0;
    int32_t definesSound = 0;
    // Made by the document from the mouse track's click settings; never saved.
    uint8_t generated = 0;

    // Starts the export's SWF sound object of this sound's file, at depth
    // `depth`, in the movie frame of the start time (MovieFrameOf); it plays
    // to its end and is never removed. With the defines-sound flag 1 the
    // sound's definition goes into that frame. True.
    bool AddToMovie(HFStage& stage, HFSound& sound, const glimpser* document, int depth, int frameOffset);
};

// The SWF event sound of a sound object's MP3 data, from the rate code,
// sample size flag, role (channels - 1) and sample count the export's sound
// pass wrote into its copy; null, with a log entry, for MP3 data the sound
// tags cannot take.
std::unique_ptr<HFSound> MakeSwfSound(const SSoundA& sound, std::span<const uint8_t> mp3);

} // namespace kv
