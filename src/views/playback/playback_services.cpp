/*
 * Hands in-view playback its clock and sound sink, falling back to the built-in one wherever no
 * other is installed.
 */
#include "views/playback/playback_services.h"

#include "views/playback/play_clock.h"
#include "views/playback/sound_sink.h"

namespace kv {

namespace {

Clock* g_clock = nullptr;
SoundSink* g_sink = nullptr;

} // namespace

Clock& PlaybackClock()
{
    static SteadyClock steady;
    return g_clock ? *g_clock : steady;
}

SoundSink* PlaybackSoundSink()
{
    // An installed sink keeps the program's sound engine from being created here.
    return g_sink ? g_sink : ProgramSoundSink();
}

void InstallPlaybackServices(Clock* clock, SoundSink* sink)
{
    g_clock = clock;
    g_sink = sink;
}

} // namespace kv
