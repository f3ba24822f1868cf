// HFSound: an event sound. Its DefineSound goes into the first frame it is
// added to; every frame it is added to starts it with a StartSound that does
// not start it again while it still plays. Not placed on the display list.
#pragma once

#include "swf/hf/hf_object.h"

#include <cstdint>
#include <memory>
#include <span>

namespace kv {

class FDTDefineSound;

// The MPEG audio Layer III frames of an MP3 file's bytes, for the sound tags:
// from the first frame after any ID3v2 tags to the end of the last whole
// frame. After the frames may come nothing, a frame cut off by the end of the
// data (left out) or a trailing ID3v1, APE or Lyrics3 tag (left out). Throws
// SWFError, saying where, for data that holds no whole frame at its start and
// for anything else after the frames (damaged data).
std::span<const uint8_t> Mp3AudioFrames(std::span<const uint8_t> mp3);

class HFSound : public HFObject {
public:
    // An MP3 sound: rateCode is the SWF sound rate (0 5.5 kHz, 1 11 kHz,
    // 2 22 kHz, 3 44 kHz), sampleCount the sample frames the MP3 holds. Only
    // the whole Layer III frames of mp3 are kept (see Mp3AudioFrames); the
    // bytes are copied. Throws SWFError when mp3 holds no such frame.
    HFSound(uint8_t rateCode, bool is16Bit, bool stereo, uint32_t sampleCount, std::span<const uint8_t> mp3);
    // A sound from a DefineSound tag made elsewhere (ADPCM, for instance).
    explicit HFSound(std::unique_ptr<FDTDefineSound> tag);
    ~HFSound() override;

    // Appends the DefineSound unless defined (the tag then belongs to the
    // movie), then a StartSound of characterId with SyncNoMultiple set.
    // Whoever sets `defined` before the first call (the sound is already in
    // the movie under characterId) gets only the StartSound; the unused tag
    // is freed with the object.
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

private:
    std::unique_ptr<FDTDefineSound> m_tag; // until a frame takes it
};

} // namespace kv
