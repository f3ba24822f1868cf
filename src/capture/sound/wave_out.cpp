/*
 * Plays part of a wave by queueing its bytes on an output device and then starting it. Device and
 * wave must be set before Open, which takes the name and format from them. Play and GetPosition
 * share m_playTo, the byte offset in the wave where the queued data ends.
 */
#include "capture/sound/wave_out.h"

#include "platform/audio/audio_out.h"

#include <algorithm>

namespace kv {

CWaveOut::CWaveOut()
    : m_audio(std::make_unique<AudioOut>())
{
}

CWaveOut::~CWaveOut()
{
    Close();
}

bool CWaveOut::Open()
{
    if (!m_audio->open(m_device.GetName(), audioFormatOf(m_wave))) {
        m_error = m_audio->errorText();
        return false;
    }
    m_error.clear();
    return true;
}

bool CWaveOut::Play(int64_t from, int64_t to)
{
    if (!m_audio->isOpen()) {
        m_error = "The playback device is not open";
        return false;
    }
    const int64_t frames = int64_t(m_wave.GetNumSamples());
    const int64_t align = m_wave.GetFormat().blockAlign;
    // The start is clamped first because it is the lower bound for the end. In a wave of 1000
    // frames, (200, 5000) plays 200 to 1000, and an end before the start gives an empty range.
    from = from < 0 ? 0 : std::min(from, frames);
    to = to < 0 ? frames : std::clamp(to, from, frames);
    m_audio->clear();
    m_playFrom = from * align;
    m_playTo = to * align;
    for (int64_t at = m_playFrom; at < m_playTo; at += int64_t(kBlockBytes)) {
        size_t n = size_t(std::min<int64_t>(int64_t(kBlockBytes), m_playTo - at));
        if (!m_audio->queue(m_wave.GetBuffer() + at, n)) {
            m_error = m_audio->errorText();
            return false;
        }
    }
    return Restart();
}

bool CWaveOut::Pause()
{
    return !m_audio->isOpen() || m_audio->pause();
}

bool CWaveOut::Restart()
{
    return !m_audio->isOpen() || m_audio->start();
}

bool CWaveOut::Reset()
{
    if (!m_audio->isOpen())
        return true;
    m_audio->pause();
    m_audio->clear();
    m_playFrom = m_playTo = 0;
    return true;
}

bool CWaveOut::Close()
{
    m_audio->close();
    return true;
}

int64_t CWaveOut::GetPosition() const
{
    const int64_t align = m_wave.GetFormat().blockAlign;
    if (!m_audio->isOpen() || align == 0)
        return -1;
    // What is still queued is counted back from the end: with m_playTo 4000, 1000 bytes queued and
    // 4-byte frames, the position is 750.
    return (m_playTo - int64_t(m_audio->queuedBytes())) / align;
}

} // namespace kv
