/*
 * Turns the recording control's flags into a phase and derives the recorded time from the ticks at
 * which phases change. Observe stores the phase and its ticks; elapsedMs and stateText only read
 * them. A change counts from the look that sees it, so ticks must come from one clock.
 */
#include "shell/recording/recording_window_model.h"

#include "shell/recording/recording_control.h"

#include <cstdio>

namespace kv {

RecordingPhase recordingPhaseOf(int state, bool armed, bool running, bool starting)
{
    if (running && starting)
        return RecordingPhase::Starting;
    if (running)
        return state == kRecordPaused ? RecordingPhase::Paused : RecordingPhase::Recording;
    return armed && state == kRecordArmed ? RecordingPhase::Armed : RecordingPhase::Hidden;
}

std::string elapsedText(uint32_t ms)
{
    // Part seconds are dropped: 3725900 ms is 3725 s, shown as 1:02:05.
    const uint32_t seconds = ms / 1000;
    char text[32];
    if (seconds < 3600)
        std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

bool RecordingWindowModel::Observe(RecordingPhase phase, uint32_t tick)
{
    // Repeated looks at the same phase must not move the start or pause tick.
    if (phase == m_phase)
        return false;
    const RecordingPhase was = m_phase;
    m_phase = phase;
    switch (phase) {
    case RecordingPhase::Hidden:
    case RecordingPhase::Armed:
    case RecordingPhase::Starting:
        m_startTick = m_pausedMs = m_pauseTick = 0;
        break;
    case RecordingPhase::Recording:
        if (was == RecordingPhase::Paused) {
            // Started at 1000, paused at 5000, resumed at 8000: 3000 is added, so at 10000
            // elapsedMs gives 6000. Unsigned subtraction holds across a tick wrap.
            m_pausedMs += tick - m_pauseTick;
        } else {
            m_startTick = tick;
            m_pausedMs = 0;
        }
        break;
    case RecordingPhase::Paused:
        if (was != RecordingPhase::Recording) {
            // Seen paused at once (a start and a pause between two looks).
            m_startTick = tick;
            m_pausedMs = 0;
        }
        m_pauseTick = tick;
        break;
    }
    return true;
}

uint32_t RecordingWindowModel::elapsedMs(uint32_t tick) const
{
    switch (m_phase) {
    case RecordingPhase::Recording:
        return tick - m_startTick - m_pausedMs;
    case RecordingPhase::Paused:
        // The pause under way is not in m_pausedMs yet, so the time stands still at its start.
        return m_pauseTick - m_startTick - m_pausedMs;
    default:
        return 0;
    }
}

const char* RecordingWindowModel::stateText() const
{
    switch (m_phase) {
    case RecordingPhase::Armed:
        return "Ready to record";
    case RecordingPhase::Starting:
        return "Waiting for the screen...";
    case RecordingPhase::Recording:
        return "Recording";
    case RecordingPhase::Paused:
        return "Paused";
    default:
        return "";
    }
}

} // namespace kv
