// RecordingWindowModel: what the recording window shows where the desktop
// has no tray: the recording's phase (ready, recording, paused), the time
// recorded so far with the pauses left out, and which of its buttons act.
// It follows the recording by observation: whoever changes the recording
// (its buttons, the commands, the hotkeys, a slide show) the window reads
// the recording control's state again, so one place sees every change.
// Times are tick counts (ms, 32 bits, compared with wrap-around). Plain
// values; GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

enum class RecordingPhase {
    Hidden, // nothing armed, or a recording being saved
    Armed, // a recording waits for its start
    Starting, // started, waiting for the screen's first picture
    Recording,
    Paused,
};

// The phase a recording control's state shows as (RecordState values);
// starting: a running recording still waits for its first picture.
RecordingPhase recordingPhaseOf(int state, bool armed, bool running, bool starting = false);

// "m:ss" below an hour, else "h:mm:ss".
std::string elapsedText(uint32_t ms);

class RecordingWindowModel {
public:
    // Takes the recording's phase at `tick`; true when it changed.
    bool Observe(RecordingPhase phase, uint32_t tick);
    RecordingPhase phase() const { return m_phase; }

    // Time recorded up to `tick`, pauses left out; 0 before the first
    // picture.
    uint32_t elapsedMs(uint32_t tick) const;
    // The phase's name as shown (untranslated).
    const char* stateText() const;

    bool canStart() const { return m_phase == RecordingPhase::Armed; }
    // Pause while recording, Resume while paused.
    bool canPause() const
    {
        return m_phase == RecordingPhase::Recording || m_phase == RecordingPhase::Paused;
    }
    const char* pauseText() const { return m_phase == RecordingPhase::Paused ? "Resume" : "Pause"; }
    // Stop ends a recording; before its first picture it gives it up.
    bool canStop() const { return m_phase != RecordingPhase::Hidden; }

private:
    RecordingPhase m_phase = RecordingPhase::Hidden;
    uint32_t m_startTick = 0;
    uint32_t m_pausedMs = 0; // pauses that ended
    uint32_t m_pauseTick = 0; // start of the pause under way
};

} // namespace kv
