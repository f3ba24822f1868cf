#include "dialogs/widgets/mouse_sheet/sound_preview.h"

#include "core/sound/wave_file.h"
#include "platform/audio/audio_out.h"

namespace kv {

SoundPreview::SoundPreview() = default;
SoundPreview::~SoundPreview() = default;

bool SoundPreview::Play(const std::filesystem::path& file)
{
    m_out.reset();
    const WaveFile read = ReadWaveFile(file);
    if (read.status != WaveFileStatus::Read)
        return false;
    const std::vector<uint8_t>& bytes = read.bytes;
    const WavInfo& info = read.info;
    const AudioFormat format { info.channels, info.samplesPerSec, info.bytesPerSample * 8 };
    const std::span<const uint8_t> samples = WavSampleBytes(info, bytes);
    if (!format.isValid() || samples.empty())
        return false;
    auto out = std::make_unique<AudioOut>();
    const size_t whole = samples.size() - samples.size() % size_t(format.frameBytes());
    if (!out->open("", format) || !out->queue(samples.data(), whole) || !out->start())
        return false;
    m_out = std::move(out);
    return true;
}

} // namespace kv
