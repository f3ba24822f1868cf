/*
 * Finds out whether a device takes a wave's format by opening it through a local AudioIn or
 * AudioOut that lasts only for the call. A format tag other than 1, or a layout AudioFormat finds
 * invalid, is turned down before a device is tried.
 */
#include "capture/sound/wave_device.h"

#include "capture/sound/wave.h"
#include "platform/audio/audio_in.h"
#include "platform/audio/audio_out.h"

namespace kv {

AudioFormat audioFormatOf(const CWave& wave)
{
    const WaveFormat& f = wave.GetFormat();
    return AudioFormat { f.channels, static_cast<int>(f.samplesPerSec), f.bitsPerSample };
}

bool CWaveDevice::IsFormatSupported(const CWave& wave) const
{
    AudioFormat format = audioFormatOf(wave);
    if (wave.GetFormat().formatTag != 1 || !format.isValid())
        return false;
    AudioIn in;
    return in.open(m_name, format, size_t(format.frameBytes()) * 1024, nullptr);
}

bool CWaveDevice::IsOutputFormatSupported(const CWave& wave) const
{
    AudioFormat format = audioFormatOf(wave);
    if (wave.GetFormat().formatTag != 1 || !format.isValid())
        return false;
    AudioOut out;
    return out.open(m_name, format);
}

} // namespace kv
