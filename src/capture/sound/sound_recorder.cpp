/*
 * Records from a chosen source through the wave-in object and writes the result to a WAVE file on
 * request. Start switches the mixer first and then opens the device; Stop puts back the states
 * Start saved and closes the device. Stop leaves m_recorded set, so SaveWave can run after it,
 * until the next Start clears the flag. Each use of m_waveIn is made under m_deviceLock.
 */
#include "capture/sound/sound_recorder.h"

#include "core/util/msglog.h"
#include "platform/shown_name.h"

namespace kv {

SoundRecorder::SoundRecorder(CMixer::DeviceLister lister)
    : m_lister(std::move(lister))
{
}

void SoundRecorder::fail(std::string text)
{
    msglog_add("%s", text.c_str());
    m_error = std::move(text);
}

int SoundRecorder::Start(int source, int channels, int samplesPerSec, int bitsPerSample)
{
    m_error.clear();
    m_recorded = false;
    m_source = source;
    {
        CMixer mixer(kMixerDestinationWaveIn, kMixerNoSource, kMixerControlMux, m_lister);
        if (source != kSourceSystem) {
            uint32_t on = source != 0 ? 1 : 0;
            mixer.SelectSource(kMixerSourceMicrophone, on, &m_savedMicrophone);
            // Source 0 turns the microphone off and wave-out on; source 1 does the reverse and
            // ends here. Only source 0 goes on to the analog and then the undefined line, each
            // tried when the one before returned 0.
            if (mixer.SelectSource(kMixerSourceWaveOut, !on, &m_savedPlayback) == 0 && source == 0
                && mixer.SelectSource(kMixerSourceAnalog, 1, &m_savedPlayback) == 0)
                mixer.SelectSource(kMixerSourceUndefined, 1, &m_savedPlayback);
        }
    }

    m_wave.SetPcmFormat(channels, samplesPerSec, bitsPerSample);
    // Asked after the mixer selection, so that the device follows the source just chosen.
    CWaveDevice device(CMixer::SelectedSource());
    if (!device.IsFormatSupported(m_wave)) {
        fail("Format mon support?");
        return 0;
    }
    std::lock_guard lock(m_deviceLock);
    m_waveIn.SetFormat(channels, samplesPerSec, bitsPerSample);
    m_waveIn.SetDevice(device);
    if (!m_waveIn.Open() || !m_waveIn.Record(CWaveIn::kDefaultBlockBytes)) {
        fail(m_waveIn.GetErrorText());
        return 0;
    }
    m_recorded = true;
    return 1;
}

void SoundRecorder::Stop()
{
    if (m_source != kSourceSystem) {
        CMixer mixer(kMixerDestinationWaveIn, kMixerNoSource, kMixerControlMux, m_lister);
        uint32_t ignored = 0;
        mixer.SelectSource(kMixerSourceMicrophone, m_savedMicrophone, &ignored);
        // The lines are tried in Start's order, but a saved state of 0 ends the search at
        // wave-out.
        if (mixer.SelectSource(kMixerSourceWaveOut, m_savedPlayback, &ignored) == 0 && m_savedPlayback != 0
            && mixer.SelectSource(kMixerSourceAnalog, m_savedPlayback, &ignored) == 0)
            mixer.SelectSource(kMixerSourceUndefined, m_savedPlayback, &ignored);
    }
    std::lock_guard lock(m_deviceLock);
    if (!m_waveIn.Close())
        msglog_add("%s", m_waveIn.GetErrorText().c_str());
}

int SoundRecorder::SaveWave(const std::filesystem::path& path)
{
    m_error.clear();
    if (!m_recorded) {
        fail("No sound recorded: the recording device did not start");
        return 0;
    }
    {
        // The lock covers only the taking of the samples; the file is written outside it, so a
        // slow disk does not hold up Pause or Resume.
        std::lock_guard lock(m_deviceLock);
        m_wave = m_waveIn.MakeWave();
    }
    if (m_wave.GetNumSamples() == 0) {
        fail("No sound recorded: the recording device delivered no samples");
        return 0;
    }
    if (!m_wave.SaveToFile(path)) {
        fail("Cannot write the sound file " + ShownName(path.string()));
        return 0;
    }
    return 1;
}

void SoundRecorder::Pause()
{
    std::lock_guard lock(m_deviceLock);
    m_waveIn.Pause();
}

void SoundRecorder::Resume()
{
    std::lock_guard lock(m_deviceLock);
    m_waveIn.Resume();
}

int64_t SoundRecorder::GetPosition() const
{
    std::lock_guard lock(m_deviceLock);
    return m_waveIn.GetPosition();
}

} // namespace kv
