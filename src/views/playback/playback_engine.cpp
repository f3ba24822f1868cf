/*
 * Works out the state of an in-view playback afresh from the ticks since its start, so a late or
 * skipped tick loses no time. The driver calls Step and then NextEventTick, which builds on the
 * step count that Step stored. Once Step has recorded an end, later calls return that same end.
 */
#include "views/playback/playback_engine.h"

#include "views/playback/sound_schedule.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr uint64_t kStep = 100; // ms of movie time per step

// Movie ms after `real` ticks at the speed, kept inside 32 bits.
uint64_t MovieTime(uint32_t real, double speed)
{
    return uint64_t(std::min(std::floor(double(real) * speed), double(UINT32_MAX)));
}

// The index is also the number of times at or before t: for 0, 100, 250 and t = 100 it is 2.
size_t FirstAfter(const std::vector<uint32_t>& times, int64_t t)
{
    return size_t(std::upper_bound(times.begin(), times.end(), t, [](int64_t v, uint32_t x) { return v < x; })
        - times.begin());
}

} // namespace

// Members initialise in declaration order, so m_setup must stay declared before m_speed and
// m_position, which read it. Rewind doubles the speed just as fast forward does.
PlaybackEngine::PlaybackEngine(PlaybackSetup setup, uint32_t startTick)
    : m_setup(std::move(setup))
    , m_t0(startTick)
    , m_speed(PlaySpeed(m_setup.speed) * (m_setup.mode == PlayMode::Normal ? 1.0 : 2.0))
    , m_position(m_setup.start)
{
    const int64_t S = int64_t(m_setup.documentStart) + m_setup.start;
    if (m_setup.mode != PlayMode::Rewind) {
        const size_t f = FirstAfter(m_setup.stopFlags, S);
        if (f < m_setup.stopFlags.size())
            m_stopFlag = m_setup.stopFlags[f] - m_setup.documentStart;
    }
    // What is in force at the start is shown before the first step.
    m_nextFrame = FirstAfter(m_setup.frameTimes, S);
    m_nextSample = FirstAfter(m_setup.sampleTimes, S);
}

PlayStep PlaybackEngine::Ended() const
{
    PlayStep step;
    step.position = m_position;
    step.end = m_end;
    step.finalPosition = m_final;
    return step;
}

PlayStep PlaybackEngine::Step(uint32_t tick)
{
    if (finished())
        return Ended();
    // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32
    // ticks.
    const uint64_t v = MovieTime(tick - m_t0, m_speed);
    PlayStep step;
    if (m_setup.mode == PlayMode::Rewind) {
        m_steps = v / kStep;
        const int64_t p = int64_t(m_setup.start) - int64_t(v);
        m_position = uint32_t(std::max<int64_t>(p, 0));
        step.position = m_position;
        step.frameReached = true; // the view seeks every rewind step
        if (p <= 0) {
            m_end = PlayEnd::Beginning;
            m_final = 0;
            return Ended();
        }
        return step;
    }

    const uint64_t elapsed = v / kStep * kStep;
    m_steps = v / kStep;
    const int64_t pos = int64_t(m_setup.start) + int64_t(elapsed);
    // Tested before the range and movie ends, so a late tick past both stops at the flag. With
    // start 0 and a flag at 250, the step to 300 ends with 250 as the final position.
    if (m_stopFlag && pos >= int64_t(*m_stopFlag)) {
        m_end = PlayEnd::StopFlag;
        m_final = *m_stopFlag;
        return Ended();
    }
    const int64_t length = int64_t(m_setup.documentEnd) - int64_t(m_setup.documentStart);
    const int64_t limit = m_setup.range ? std::max(m_setup.range->first, m_setup.range->second) : length;
    if (pos > limit) {
        m_end = m_setup.range ? PlayEnd::RangeEnd : PlayEnd::MovieEnd;
        // The last step at or before the limit, also when a late tick went
        // past it without showing it.
        const int64_t start = m_setup.start;
        // Start 50 and limit 480 give 50 + 430 / 100 × 100 = 450; a limit before the start gives
        // the start.
        const int64_t lastStep
            = start + std::max<int64_t>(limit - start, 0) / int64_t(kStep) * int64_t(kStep);
        m_final = uint32_t(std::max<int64_t>(lastStep, m_position));
        return Ended();
    }
    const int64_t T = int64_t(m_setup.documentStart) + pos;
    const size_t frame = FirstAfter(m_setup.frameTimes, T);
    const size_t sample = FirstAfter(m_setup.sampleTimes, T);
    step.frameReached = frame > m_nextFrame;
    step.sampleReached = sample > m_nextSample;
    m_nextFrame = std::max(m_nextFrame, frame);
    m_nextSample = std::max(m_nextSample, sample);
    m_position = uint32_t(pos);
    step.position = m_position;
    return step;
}

uint32_t PlaybackEngine::NextEventTick() const
{
    const uint64_t target = (m_steps + 1) * kStep;
    // MovieTime is capped at 32 bits, so this step cannot come; half the tick range is the longest
    // wait SleepUntil accepts.
    if (target > UINT32_MAX)
        return m_t0 + UINT32_MAX / 2;
    // Rounded up: at speed 3, 33 ticks make only 99 ms, and 34 are the first to pass 100.
    double real = std::ceil(double(target) / m_speed);
    // Rounding must not leave the step short of its target.
    while (real < double(UINT32_MAX) && MovieTime(uint32_t(real), m_speed) < target)
        real += 1;
    return m_t0 + uint32_t(std::min(real, double(UINT32_MAX / 2)));
}

} // namespace kv
