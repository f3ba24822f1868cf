/*
 * Cuts an MP3 stream into blocks of whole frames when the object is built, then adds one chosen
 * block per AddToFrame call. AddToFrame does not advance by itself: the caller picks the block
 * with SetCurrentBlock first. Block 0 brings the stream head with it, so it has to be added before
 * the others.
 */
#include "swf/hf/hf_sound_stream.h"

#include "swf/hf/hf_sound.h"
#include "swf/hf/hf_stage.h"
#include "swf/sound/mp3_frames.h"
#include "swf/swf_error.h"
#include "swf/swf_sound_tags.h"

#include <string>

namespace kv {

namespace {

constexpr uint32_t kBlockMs = 100;

} // namespace

HFStreamSound::HFStreamSound(uint8_t rateCode, bool is16Bit, bool stereo, std::span<const uint8_t> mp3)
    : m_rateCode(rateCode)
    , m_is16Bit(is16Bit)
    , m_stereo(stereo)
{
    const std::span<const uint8_t> frames = Mp3AudioFrames(mp3);
    const auto first = ParseMp3FrameHeader(frames, 0);
    // The division drops fractions: 44100 Hz gives 4410 samples, 11025 Hz gives 1102.
    m_samplesPerBlock = uint16_t(first->sampleRate * kBlockMs / 1000);

    // Every header in `frames` is valid and its frame whole, so each step
    // moves on by at least one frame's length.
    size_t blockStart = 0, at = 0;
    uint32_t blockSamples = 0, nextSamples = 0;
    uint16_t seek = 0;
    // Ends the block at byte offset end. The seek written is the shortfall left by earlier blocks,
    // so it must be stored before it is updated for the next one.
    auto closeBlock = [&](size_t end) {
        auto data = std::make_shared<std::vector<uint8_t>>();
        data->reserve(4 + end - blockStart);
        data->push_back(uint8_t(blockSamples));
        data->push_back(uint8_t(blockSamples >> 8));
        data->push_back(uint8_t(seek));
        data->push_back(uint8_t(seek >> 8));
        data->insert(data->end(), frames.begin() + blockStart, frames.begin() + end);
        m_blocks.push_back(
            { std::move(data), uint16_t(blockSamples), seek, uint32_t(m_blocks.size()) * kBlockMs });
        // At 44100 Hz with 1152-sample frames, block 0 closes after three frames (3456 samples),
        // leaving a seek of 954. Block 1 then takes four frames (4608), and the seek falls to 954
        // + 4410 - 4608 = 756.
        seek = uint16_t(seek + m_samplesPerBlock - blockSamples);
        blockStart = end;
        blockSamples = 0;
    };
    while (at < frames.size()) {
        const auto header = ParseMp3FrameHeader(frames, at);
        at += header->length;
        blockSamples += uint32_t(header->samples);
        // After the last frame there is no next header, so nextSamples keeps its earlier value.
        if (at < frames.size())
            nextSamples = uint32_t(ParseMp3FrameHeader(frames, at)->samples);
        // Close the block when the next frame would take it past 100 ms,
        // counting the samples earlier blocks came short by.
        if (blockSamples - seek + nextSamples > m_samplesPerBlock)
            closeBlock(at);
    }
    // blockSamples is 0 when the loop has just closed a block, which avoids adding an empty one.
    if (blockSamples > 0)
        closeBlock(at);
}

HFStreamSound::~HFStreamSound() = default;

void HFStreamSound::SetCurrentBlock(size_t index)
{
    if (index >= m_blocks.size())
        throw SWFError(
            "sound stream block " + std::to_string(index) + " of " + std::to_string(m_blocks.size()));
    m_current = index;
}

void HFStreamSound::AddToFrame(HFStageFrame& frame, HFStage&)
{
    if (m_blocks.empty())
        return;
    if (m_current == 0)
        frame.AddTag(std::make_unique<FDTSoundStreamHead>(FDTSoundStreamHead::kPlaybackMono11k16Bit,
            kSoundFormatMp3, m_rateCode, m_is16Bit, m_stereo, m_samplesPerBlock));
    frame.AddTag(std::make_unique<FDTSoundStreamBlock>(m_blocks[m_current].data));
}

} // namespace kv
