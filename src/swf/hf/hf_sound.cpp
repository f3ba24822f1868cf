/*
 * Cuts the whole Layer III frames out of MP3 bytes and hands them to a DefineSound tag that the
 * sound object owns at first. The first AddToFrame moves that tag into the frame, so the
 * definition comes before the StartSound that refers to it. Later calls add just a StartSound,
 * using the character id copied at construction.
 */
#include "swf/hf/hf_sound.h"

#include "swf/hf/hf_stage.h"
#include "swf/sound/mp3_frames.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_sound_tags.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace kv {

namespace {

bool StartsWith(std::span<const uint8_t> bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::equal(text.begin(), text.end(), bytes.begin());
}

} // namespace

std::span<const uint8_t> Mp3AudioFrames(std::span<const uint8_t> mp3)
{
    auto scan = ScanMp3Frames(mp3);
    if (!scan)
        throw SWFError("the sound is not MP3 data: no MPEG audio Layer III frame at byte "
            + std::to_string(Mp3Id3v2Length(mp3)));
    std::span<const uint8_t> rest = mp3.subspan(scan->endOffset);
    // A valid header at this point belongs to a last frame that the data ends inside, which is
    // accepted and left out of the result.
    const bool cutOff = ParseMp3FrameHeader(rest, 0).has_value();
    if (!rest.empty() && !cutOff && !StartsWith(rest, "TAG") && !StartsWith(rest, "APETAGEX")
        && !StartsWith(rest, "LYRICSBEGIN"))
        throw SWFError("the MP3 data is damaged: no MPEG audio frame at byte "
            + std::to_string(scan->endOffset) + " of " + std::to_string(mp3.size()));
    // The result is a view into mp3, not a copy, so the caller's bytes must outlive it. Offsets 10
    // and 1010, for example, give 1000 bytes from byte 10.
    return mp3.subspan(scan->firstOffset, scan->endOffset - scan->firstOffset);
}

HFSound::HFSound(
    uint8_t rateCode, bool is16Bit, bool stereo, uint32_t sampleCount, std::span<const uint8_t> mp3)
    : HFSound(
        std::make_unique<FDTDefineSoundMP3>(rateCode, is16Bit, stereo, sampleCount, Mp3AudioFrames(mp3)))
{
}

HFSound::HFSound(std::unique_ptr<FDTDefineSound> tag)
    : m_tag(std::move(tag))
{
    if (!m_tag)
        throw SWFError("a sound without its DefineSound");
    // Copied now because m_tag is null once a frame has taken it, while each later StartSound
    // still needs the id.
    characterId = m_tag->CharacterId();
}

HFSound::~HFSound() = default;

void HFSound::AddToFrame(HFStageFrame& frame, HFStage&)
{
    if (!defined) {
        // A sound defined once keeps its tag in the movie; clearing `defined`
        // later does not define it a second time.
        if (m_tag)
            frame.AddTag(std::move(m_tag));
        defined = true;
    }
    frame.AddTag(std::make_unique<FCTStartSound>(CheckedCharacterId(characterId),
        SoundInfo(SoundInfo::kSyncNoMultiple, false, false, false, 0, 0, 0)));
}

} // namespace kv
