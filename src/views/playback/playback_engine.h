// PlaybackEngine: the timing of one in-view playback, without a window. It
// turns ticks of a Clock into play positions, says which steps reach a frame
// or a pointer sample, finds where the playback stops and when its next
// event is due, so that its driver sleeps until then instead of polling.
//
// Rules (times in ms):
// - Movie time advances in 100-ms steps: v = trunc(real elapsed × speed),
//   elapsed = v / 100 × 100, position = start + elapsed. Fast forward plays
//   at twice the speed; rewind moves back from the start by v, to 0.
// - The playback stops on the first stop flag later than the start (a flag
//   at the start is not one); with a selected range, once the position
//   passes the range's later end; otherwise once it passes the movie's end.
// - A frame or pointer sample is reached when its time lies at or before
//   the position.
//
// Positions are ms from the movie's start; the document's frame, sample and
// stop-flag times are absolute. Not synchronised: one thread drives it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kv {

enum class PlayMode : int { Normal = 0, FastForward = 5, Rewind = 6 };

enum class PlayEnd { None, StopFlag, RangeEnd, MovieEnd, Beginning };

struct PlaybackSetup {
    uint32_t start = 0; // the play position when playback starts
    uint32_t documentStart = 0;
    uint32_t documentEnd = 0;
    double speed = 1.0; // the document's play speed
    PlayMode mode = PlayMode::Normal;
    std::vector<uint32_t> frameTimes; // ascending
    std::vector<uint32_t> sampleTimes; // ascending
    std::vector<uint32_t> stopFlags; // ascending
    // The strip's selected range, its ends in either order.
    std::optional<std::pair<uint32_t, uint32_t>> range;
};

struct PlayStep {
    uint32_t position = 0;
    bool frameReached = false;
    bool sampleReached = false;
    // The playback has ended; the view then shows finalPosition (the stop
    // flag's time when one was reached, else the last position).
    PlayEnd end = PlayEnd::None;
    uint32_t finalPosition = 0;

    // A new composition is needed, not only a pointer step.
    bool redraw() const { return frameReached || sampleReached; }
};

class PlaybackEngine {
public:
    // startTick: the clock's tick at which playback starts.
    PlaybackEngine(PlaybackSetup setup, uint32_t startTick);

    // The state at tick; after an end every call returns that end.
    PlayStep Step(uint32_t tick);
    // The tick of the next 100-ms step of movie time after the last Step (its
    // earliest possible change of position, frame or sample).
    uint32_t NextEventTick() const;
    bool finished() const { return m_end != PlayEnd::None; }
    double speed() const { return m_speed; }
    // The stop flag ahead as ms from the movie start; none without one.
    std::optional<uint32_t> stopFlag() const { return m_stopFlag; }

private:
    PlayStep Ended() const;

    PlaybackSetup m_setup;
    uint32_t m_t0;
    double m_speed;
    std::optional<uint32_t> m_stopFlag;
    uint64_t m_steps = 0; // 100-ms steps of movie time taken so far
    size_t m_nextFrame = 0; // the first frame not yet reached
    size_t m_nextSample = 0;
    PlayEnd m_end = PlayEnd::None;
    uint32_t m_position = 0;
    uint32_t m_final = 0;
};

} // namespace kv
