/*
 * Reads a whole wave file into memory, checks its format and hands the samples to an AudioOut,
 * which m_out keeps so that playing can go on after Play returns.
 */
#include "dialogs/widgets/mouse_sheet/sound_preview.h"

#include "core/sound/pcm_sound.h"
#include "core/sound/wave_reader.h"
#include "platform/audio/audio_out.h"

namespace kv {

// Both are defined here because the header only declares AudioOut, and unique_ptr needs the full
// type to destroy it.
SoundPreview::SoundPreview() = default;
SoundPreview::~SoundPreview() = default;

bool SoundPreview::Play(const std::filesystem::path& file)
{
    // The earlier sound is dropped first, so it ends even when the new file cannot be played.
    m_out.reset();
    WaveReader reader(file);
    PcmSound sound;
    std::string why;
    if (!ReadPcmSound(reader, kMaxWaveFileBytes, sound, why) || sound.bytes.empty())
        return false;
    const AudioFormat format { sound.channels, sound.samplesPerSec, sound.bitsPerSample };
    if (!format.isValid())
        return false;
    auto out = std::make_unique<AudioOut>();
    if (!out->open("", format) || !out->queue(sound.bytes.data(), sound.bytes.size()) || !out->start())
        return false;
    m_out = std::move(out);
    return true;
}

} // namespace kv
