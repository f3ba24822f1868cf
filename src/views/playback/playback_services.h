// The clock and sound sink that in-view playback uses: the system clock and
// the program's sound engine unless others were installed (tests install a
// fake sink). GUI thread only.
#pragma once

namespace kv {

class Clock;
class SoundSink;

Clock& PlaybackClock();
// Null when the program has no working sound output.
SoundSink* PlaybackSoundSink();
// Installs a clock and a sink (not owned; they must outlive every playback);
// null restores the program's own.
void InstallPlaybackServices(Clock* clock, SoundSink* sink);

} // namespace kv
