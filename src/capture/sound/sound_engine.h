// SoundEngine: plays the project's sound files while the editing view plays a
// project, and single sounds for the sound dialog.
//
// It keeps a table of sounds by file name, their samples converted once to
// the output rate (sound_samples.h); a pool of sounds waiting for their start
// time; 32 mixing channels; and one looping 64 KiB buffer of 16-bit stereo
// output, cut into 64 blocks of 1024 bytes, that it mixes a little ahead of
// the output (settings' mixAhead) and hands to it block by block, at most 16
// blocks ahead of what the output has played. Mixing sums 32-bit values and
// clamps them into the 16-bit buffer.
//
// Times are in output frames (samples per channel at the output rate): the
// painted time is how far the buffer is mixed, the sound time how far it has
// been handed to the output.
//
// Threads: the engine has no lock of its own; its owner serialises every
// call. Nothing blocks: the output plays on its own.
#pragma once

#include "capture/sound/sound_output.h"
#include "capture/sound/sound_samples.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct SoundVec {
    float x = 0, y = 0, z = 0;
};

// The profile's sound settings (section "config").
struct SoundSettings {
    int volume = 100; // s_volume: master volume, percent
    int khz = 22; // s_khz: 44 → 44100, 22 → 22050, else 11025 frames per second
    int loadAs8Bit = 0; // s_loadas8bit: keep converted samples as 8 bits
    int mixAhead = 20; // s_mixahead: hundredths of a second mixed ahead
    int show = 0; // s_show: log started sounds and active channels
    int testSound = 0; // s_testsound: a test tone instead of the mix
};

class Profile;

// The settings as the profile holds them, with their defaults.
SoundSettings LoadSoundSettings(const Profile& profile);

// One sound of the table.
struct sfx_t {
    std::string name; // the file path; a name beginning with '*' is never loaded
    int32_t registration = 0;
    std::unique_ptr<sfxcache_t> cache; // converted samples once loaded
    std::string alias; // a file loaded instead, when set
};

// Called with (0, entity, origin to fill) for a sound's place, and with
// (1, entity, null) once when it ends.
using SoundCallback = std::function<void(int event, int entity, SoundVec* origin)>;

class SoundEngine {
public:
    static constexpr int kMaxSounds = 512;
    static constexpr int kMaxChannels = 32;
    static constexpr int kMaxPending = 128;
    static constexpr int kBufferBytes = 65536;
    static constexpr int kBlockBytes = 1024;
    static constexpr int kBlocks = kBufferBytes / kBlockBytes;
    static constexpr int kBlocksInFlight = 16;
    static constexpr int kPaintFrames = 2048;

    SoundEngine(std::unique_ptr<SoundOutput> output, SoundSettings settings);
    ~SoundEngine();
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    // Opens the output at the settings' rate and starts the engine. False when
    // the output does not open: the engine then stays stopped and every other
    // call does nothing.
    bool snd_init();
    // Closes and opens the output again; the sounds stay.
    void snd_restart();
    // Takes the listener, works out the channels' volumes, mixes up to the
    // mix-ahead and hands the output the blocks it may take. The play loop
    // calls it over and over.
    void snd_update(SoundVec origin, SoundVec forward, SoundVec right, SoundVec up);
    void snd_stop_all_sounds();
    // Finds or adds the sound and loads it; null when it cannot be held.
    sfx_t* snd_register_sound(const std::string& name);
    // Starts the sound at `volume` (0 to 1) from `startSeconds` into it (its
    // end at most), `delaySeconds` after the mixed time (0: at once).
    void snd_start_local_sound(const std::string& name, float volume, double startSeconds,
        double delaySeconds = 0, SoundCallback callback = {});
    // Loads the sound's file again (after it changed).
    void snd_reload_sound(sfx_t* sfx);
    // Stops the output, leaves the engine stopped and empties the table.
    void snd_free_all_sounds();
    // The entry of a name; with create a new one when there is none. Null for
    // an empty name or a full table (both logged).
    sfx_t* snd_find_name(const std::string& name, bool create);
    // An independent copy with its own samples.
    std::unique_ptr<sfx_t> snd_copy_sfx(const sfx_t& sfx) const;

    bool started() const { return m_started; }
    int outputRate() const { return m_rate; }
    int64_t paintedTime() const { return m_paintedTime; }
    int64_t soundTime() const { return m_soundTime; }
    int activeChannels() const;
    int soundCount() const { return int(m_sounds.size()); }
    // For tests of long plays: moves the painted time on as if that much had
    // been mixed.
    void SetPaintedTimeForTest(int64_t t) { m_paintedTime = t; }

private:
    struct Channel;
    struct Pending;

    bool OpenOutput();
    void ShutdownOutput();
    void BuildScaleTable();
    const sfxcache_t* Load(sfx_t& sfx);
    void StartSound(sfx_t* sfx, int entity, int entityChannel, const SoundVec* origin, float volume,
        float attenuation, double delaySeconds, int64_t startFrame, SoundCallback callback);
    void IssuePending(const Pending& p);
    Channel* PickChannel(int entity, int entityChannel);
    void Spatialize(Channel& ch);
    void UpdateSoundTime();
    void PaintChannels(int64_t endTime);
    void MixChannel(Channel& ch, int offset, int count);
    void TransferPaintBuffer(int64_t endTime);
    void Submit();

    std::unique_ptr<SoundOutput> m_output;
    SoundSettings m_settings;
    bool m_started = false;
    bool m_outputWorked = true;
    bool m_firstInit = true;
    int m_rate = 0;
    float m_volume = 1.0f; // the master volume the scale table was built for

    std::vector<std::unique_ptr<sfx_t>> m_sounds;
    int32_t m_registration = 1;
    std::vector<Channel> m_channels;
    std::vector<Pending> m_pending; // ordered by start time
    int64_t m_nextStartOffset = 0;

    SoundVec m_listenerOrigin, m_listenerForward, m_listenerRight, m_listenerUp;
    std::vector<int32_t> m_scaleTable; // 32 volume steps × 256 sample values
    std::vector<int32_t> m_paint; // kPaintFrames × (left, right)
    std::vector<int16_t> m_buffer; // the looping output buffer
    int64_t m_paintedTime = 0;
    int64_t m_soundTime = 0;
    int64_t m_wraps = 0;
    int64_t m_oldSamplePos = 0;
    int64_t m_blocksSent = 0;
    int64_t m_blocksDone = 0;
};

} // namespace kv
