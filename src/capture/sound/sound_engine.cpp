/*
 * Mixes sounds in software into a ring of 16-bit stereo samples and feeds that ring to a
 * SoundOutput block by block. After snd_init, a start request loads its samples and joins a queue
 * sorted by start time. Each snd_update repositions the channels, works out how far the output has
 * come, paints the ring ahead of that point and submits finished blocks. Painting also moves due
 * requests onto channels and reports sounds that have played to their end. Times count stereo
 * frames, not seconds, and a queued sound is heard only once snd_update runs.
 */
#include "capture/sound/sound_engine.h"

#include "core/sound/wave_reader.h"
#include "core/util/msglog.h"
#include "platform/profile.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kv {

// A playing sound. A null sfx marks the channel as free; entity -1 marks a sound heard at its
// master volume on both sides, wherever the listener is.
struct SoundEngine::Channel {
    sfx_t* sfx = nullptr;
    int left = 0, right = 0; // 0 to 255
    int64_t end = 0; // painted time at which it ends
    int64_t pos = 0; // frame of the sound mixed next
    int entity = 0;
    int entityChannel = 0;
    SoundVec origin;
    // 0 turns off both distance fading and panning in Spatialize.
    float distanceFactor = 0;
    int masterVolume = 0; // 0 to 255
    bool fixedOrigin = false;
    // Called with 0 to fill in the current origin and with 1 when the sound has played to its end.
    SoundCallback callback;
};

// A start request waiting in m_pending. PaintChannels hands it to IssuePending, which copies it
// onto a channel, once the painted time reaches start.
struct SoundEngine::Pending {
    sfx_t* sfx = nullptr;
    int volume = 0; // 0 to 255
    float attenuation = 0;
    int entity = 0;
    int entityChannel = 0;
    bool fixedOrigin = false;
    SoundVec origin;
    SoundCallback callback;
    int64_t start = 0; // painted time to start at
    int64_t startFrame = 0; // frame of the sound to play from
};

namespace {

float Dot(SoundVec a, SoundVec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Scales v to length 1 and returns its length (0 leaves it as it is).
float Normalize(SoundVec& v)
{
    const float length = std::sqrt(Dot(v, v));
    if (length > 0) {
        v.x /= length;
        v.y /= length;
        v.z /= length;
    }
    return length;
}

// Any value but 44 and 22 gives the lowest rate, so 48 gives 11025.
int OutputRateOf(int khz)
{
    return khz == 44 ? 44100 : khz == 22 ? 22050 : 11025;
}

} // namespace

SoundSettings LoadSoundSettings(const Profile& profile)
{
    const SoundSettings d;
    SoundSettings s;
    // Up to four times louder: the 32-bit mix of every channel at full scale
    // overflows a little above eight times.
    s.volume = std::clamp(profile.GetProfileInt("config", "s_volume", d.volume), 0, 400);
    s.khz = profile.GetProfileInt("config", "s_khz", d.khz);
    s.loadAs8Bit = profile.GetProfileInt("config", "s_loadas8bit", d.loadAs8Bit);
    s.mixAhead = profile.GetProfileInt("config", "s_mixahead", d.mixAhead);
    s.show = profile.GetProfileInt("config", "s_show", d.show);
    s.testSound = profile.GetProfileInt("config", "s_testsound", d.testSound);
    return s;
}

SoundEngine::SoundEngine(std::unique_ptr<SoundOutput> output, SoundSettings settings)
    : m_output(std::move(output))
    , m_settings(settings)
    , m_channels(kMaxChannels)
{
}

SoundEngine::~SoundEngine()
{
    ShutdownOutput();
}

bool SoundEngine::OpenOutput()
{
    msglog_add("Initializing wave sound\n");
    m_rate = OutputRateOf(m_settings.khz);
    msglog_add("...opening waveform device: ");
    if (!m_output || !m_output->Open(m_rate)) {
        msglog_add("failed\n");
        if (m_output && !m_output->ErrorText().empty())
            msglog_add("%s\n", m_output->ErrorText().c_str());
        return false;
    }
    // Filled only after a successful open, because a non-empty buffer is how ShutdownOutput and
    // Submit know that the output is open.
    m_buffer.assign(kBufferBytes / 2, 0);
    m_blocksSent = m_blocksDone = 0;
    return true;
}

void SoundEngine::ShutdownOutput()
{
    if (m_buffer.empty())
        return;
    msglog_add("--- Shutting down sound system\n");
    if (m_output)
        m_output->Close();
    m_buffer.clear();
    m_blocksSent = m_blocksDone = 0;
    // A reopened output starts at block 0 again; an old position kept here would look like a wrap
    // to UpdateSoundTime.
    m_wraps = m_oldSamplePos = 0;
}

// Opens the output and sets the mixer's clock to 0. Once the first attempt has failed, later calls
// return false without trying the device again.
bool SoundEngine::snd_init()
{
    msglog_add("\n------- sound initialization -------\n");
    bool opened = false;
    if (m_firstInit || m_outputWorked) {
        opened = OpenOutput();
        if (!opened)
            msglog_add("Wave sound init failed\n");
        else if (m_firstInit)
            msglog_add("Wave sound init succeeded\n");
        m_outputWorked = opened;
    }
    m_firstInit = false;
    if (!opened)
        return false;
    m_volume = float(m_settings.volume) / 100.0f;
    BuildScaleTable();
    m_paint.assign(size_t(kPaintFrames) * 2, 0);
    // Must be set before snd_stop_all_sounds, which does nothing while the engine is not started.
    m_started = true;
    m_soundTime = m_paintedTime = 0;
    m_nextStartOffset = 0;
    msglog_add("--- sound sampling rate: %i\n", m_rate);
    snd_stop_all_sounds();
    msglog_add("------------------------------------\n");
    return true;
}

void SoundEngine::snd_restart()
{
    // An engine that started once opens its output again, also when the
    // output did not open at the last restart (the device was busy then).
    if (m_firstInit || !m_outputWorked)
        return;
    ShutdownOutput();
    m_started = OpenOutput();
    // Queued start times and channel ends belong to the old clock, so everything queued or playing
    // is dropped as well.
    m_soundTime = m_paintedTime = 0;
    if (m_started)
        snd_stop_all_sounds();
}

// Precomputes 8-bit mixing: row v is a side volume divided by 8, column j the sample's byte read
// as signed. Results carry 8 fraction bits. At volume 1.0, v 31 and sample 127 give 31 * 2048 *
// 127 = 8062976, which TransferPaintBuffer shifts down to 31496.
void SoundEngine::BuildScaleTable()
{
    m_scaleTable.assign(32 * 256, 0);
    for (int v = 0; v < 32; ++v)
        for (int j = 0; j < 256; ++j)
            m_scaleTable[size_t(v * 256 + j)] = int32_t(m_volume * float(v) * 2048.0f) * int8_t(uint8_t(j));
}

sfx_t* SoundEngine::snd_find_name(const std::string& name, bool create)
{
    if (name.empty()) {
        msglog_add("snd_find_name: empty name\n");
        return nullptr;
    }
    for (auto& s : m_sounds)
        if (s->name == name)
            return s.get();
    if (!create)
        return nullptr;
    // An entry with an empty name is free and is reused before the list grows.
    for (auto& s : m_sounds)
        if (s->name.empty()) {
            *s = sfx_t {};
            s->name = name;
            s->registration = m_registration;
            return s.get();
        }
    if (int(m_sounds.size()) >= kMaxSounds) {
        msglog_add("snd_find_name: out of sfx_t\n");
        return nullptr;
    }
    // Sounds are allocated one by one, so the raw pointers in channels and requests stay valid
    // when the list grows.
    m_sounds.push_back(std::make_unique<sfx_t>());
    m_sounds.back()->name = name;
    m_sounds.back()->registration = m_registration;
    return m_sounds.back().get();
}

// Returns the sound's samples, reading the file on first use and the cache afterwards. A failure
// is not remembered, so the next call tries the file again. Names starting with '*' are never
// loaded.
const sfxcache_t* SoundEngine::Load(sfx_t& sfx)
{
    if (sfx.name.empty() || sfx.name[0] == '*')
        return nullptr;
    if (sfx.cache)
        return sfx.cache.get();
    const std::string& file = sfx.alias.empty() ? sfx.name : sfx.alias;
    WaveReader reader(file);
    if (reader.status() != WaveFileStatus::Read) {
        msglog_add("Couldn't load %s\n", file.c_str());
        return nullptr;
    }
    std::optional<sfxcache_t> samples = ConvertWaveSamples(file, reader, m_rate, m_settings.loadAs8Bit != 0);
    if (!samples)
        return nullptr;
    sfx.cache = std::make_unique<sfxcache_t>(std::move(*samples));
    return sfx.cache.get();
}

sfx_t* SoundEngine::snd_register_sound(const std::string& name)
{
    if (!m_started)
        return nullptr;
    sfx_t* sfx = snd_find_name(name, true);
    if (sfx)
        Load(*sfx);
    return sfx;
}

void SoundEngine::snd_reload_sound(sfx_t* sfx)
{
    if (!m_started || !sfx)
        return;
    // A channel may still be playing this sound. PaintChannels skips it while there is no cache,
    // and MixChannel limits its reading to the new length.
    sfx->cache.reset();
    Load(*sfx);
}

// A deep copy, samples included, which stays usable after the engine frees its own sounds.
std::unique_ptr<sfx_t> SoundEngine::snd_copy_sfx(const sfx_t& sfx) const
{
    auto copy = std::make_unique<sfx_t>();
    copy->name = sfx.name;
    copy->registration = sfx.registration;
    copy->alias = sfx.alias;
    if (sfx.cache)
        copy->cache = std::make_unique<sfxcache_t>(*sfx.cache);
    return copy;
}

void SoundEngine::snd_free_all_sounds()
{
    if (!m_started)
        return;
    ShutdownOutput();
    m_started = false;
    m_sounds.clear();
    // Requests and channels point into the sounds just freed, so they must be emptied too.
    m_pending.clear();
    for (Channel& ch : m_channels)
        ch = Channel {};
}

void SoundEngine::snd_start_local_sound(
    const std::string& name, float volume, double startSeconds, double delaySeconds, SoundCallback callback)
{
    if (!m_started)
        return;
    sfx_t* sfx = snd_register_sound(name);
    const sfxcache_t* sc = sfx ? Load(*sfx) : nullptr;
    if (!sc)
        return;
    // A start time beyond the sound is held at its length. The sound then has no frames to mix,
    // and painting ends it at once.
    const int64_t startFrame
        = std::clamp<int64_t>(int64_t(std::max(startSeconds, 0.0) * m_rate), 0, int64_t(sc->length));
    StartSound(sfx, 1, 0, nullptr, volume, 1.0f, delaySeconds, startFrame, std::move(callback));
}

void SoundEngine::StartSound(sfx_t* sfx, int entity, int entityChannel, const SoundVec* origin, float volume,
    float attenuation, double delaySeconds, int64_t startFrame, SoundCallback callback)
{
    if (!m_started || !sfx || !Load(*sfx) || int(m_pending.size()) >= kMaxPending)
        return;
    Pending p;
    p.sfx = sfx;
    p.fixedOrigin = origin != nullptr;
    if (origin)
        p.origin = *origin;
    p.attenuation = attenuation;
    p.entityChannel = entityChannel;
    // Full volume 1.0 becomes 255, and 0.5 becomes 127.
    p.volume = int(volume * 255);
    p.entity = entity;
    p.callback = std::move(callback);
    p.startFrame = startFrame;

    // Delays count from s. After the clock was set back, the stored offset can lie far ahead of
    // the painted time, and a lead above 0.3 seconds is cut to 0.1. At 44100 Hz with offset 100000
    // and painted time 0, s becomes 4410.
    int64_t s = std::max(m_nextStartOffset, m_paintedTime);
    if (s - m_paintedTime > int64_t(0.3 * m_rate))
        s = m_paintedTime + int64_t(0.1 * m_rate);
    else
        m_nextStartOffset = s - 10;
    p.start = delaySeconds != 0 ? int64_t(delaySeconds * m_rate) + s : m_paintedTime;

    // Inserting before the first later request keeps the queue sorted, as PaintChannels needs, and
    // leaves requests with equal times in order of arrival.
    auto at = std::find_if(
        m_pending.begin(), m_pending.end(), [&](const Pending& q) { return q.start > p.start; });
    m_pending.insert(at, std::move(p));
}

// Chooses the channel for a new sound. A nonzero entityChannel replaces the same entity's sound on
// that channel; otherwise the channel with the least time left is taken, which prefers free ones
// because their end is 0. Playing sounds of entity -1 are not taken for other entities, so the
// result can be null.
SoundEngine::Channel* SoundEngine::PickChannel(int entity, int entityChannel)
{
    if (entityChannel < 0)
        msglog_add("snd_pick_channel: entchannel < 0\n");
    Channel* choice = nullptr;
    int64_t lifeLeft = INT64_MAX;
    for (Channel& ch : m_channels) {
        if (entityChannel != 0 && ch.entity == entity && ch.entityChannel == entityChannel)
            return &ch;
        if (ch.entity == -1 && ch.sfx && entity != -1)
            continue;
        if (ch.end - m_paintedTime < lifeLeft) {
            lifeLeft = ch.end - m_paintedTime;
            choice = &ch;
        }
    }
    return choice;
}

void SoundEngine::Spatialize(Channel& ch)
{
    if (ch.entity == -1) {
        ch.left = ch.right = ch.masterVolume;
        return;
    }
    // A sound without a fixed origin asks its callback where it is now, so it can move while
    // playing.
    if (!ch.fixedOrigin && ch.callback)
        ch.callback(0, ch.entity, &ch.origin);
    SoundVec v { ch.origin.x - m_listenerOrigin.x, ch.origin.y - m_listenerOrigin.y,
        ch.origin.z - m_listenerOrigin.z };
    // Normalize also shortens v to length 1, which the dot product below relies on. A source
    // exactly at the listener leaves v zero and gives both sides half the volume.
    const float distance = std::max(Normalize(v) - 80.0f, 0.0f) * ch.distanceFactor;
    float leftScale = 1, rightScale = 1;
    if (ch.distanceFactor != 0) {
        const float dot = Dot(m_listenerRight, v);
        rightScale = (1 + dot) / 2;
        leftScale = (1 - dot) / 2;
    }
    ch.right = std::max(int(float(ch.masterVolume) * (1 - distance) * rightScale), 0);
    ch.left = std::max(int(float(ch.masterVolume) * (1 - distance) * leftScale), 0);
}

void SoundEngine::IssuePending(const Pending& p)
{
    if (m_settings.show)
        msglog_add("Issue %i\n", int(p.start));
    Channel* ch = PickChannel(p.entity, p.entityChannel);
    const sfxcache_t* sc = p.sfx->cache.get();
    if (!ch || !sc)
        return;
    *ch = Channel {};
    // With attenuation 1 the sound fades out 2000 units beyond the first 80; with 3 the factor is
    // 0.003 and it is gone after about 333.
    ch->distanceFactor = p.attenuation * (p.attenuation == 3 ? 0.001f : 0.0005f);
    ch->masterVolume = p.volume;
    ch->entity = p.entity;
    ch->entityChannel = p.entityChannel;
    ch->sfx = p.sfx;
    ch->callback = p.callback;
    ch->origin = p.origin;
    ch->fixedOrigin = p.fixedOrigin;
    Spatialize(*ch);
    // The channel plays from the start frame to the sound's end.
    ch->pos = p.startFrame;
    ch->end = m_paintedTime + (sc->length - p.startFrame);
}

// Drops everything queued or playing without telling the callbacks, and silences the ring.
void SoundEngine::snd_stop_all_sounds()
{
    if (!m_started)
        return;
    m_pending.clear();
    for (Channel& ch : m_channels)
        ch = Channel {};
    std::fill(m_buffer.begin(), m_buffer.end(), int16_t(0));
    Submit();
}

int SoundEngine::activeChannels() const
{
    return int(std::count_if(m_channels.begin(), m_channels.end(),
        [](const Channel& ch) { return ch.sfx && (ch.left || ch.right); }));
}

void SoundEngine::snd_update(SoundVec origin, SoundVec forward, SoundVec right, SoundVec up)
{
    if (!m_started)
        return;
    const float volume = float(m_settings.volume) / 100.0f;
    // The scale table has the volume built in, so a new volume means building it again.
    if (volume != m_volume) {
        m_volume = volume;
        BuildScaleTable();
    }
    m_listenerOrigin = origin;
    m_listenerForward = forward;
    m_listenerRight = right;
    m_listenerUp = up;

    for (Channel& ch : m_channels) {
        if (!ch.sfx)
            continue;
        Spatialize(ch);
        // A sound that has become inaudible gives up its channel for good; it does not resume when
        // the listener comes back.
        if (!ch.left && !ch.right)
            ch = Channel {};
    }
    if (m_settings.show) {
        int shown = 0;
        for (const Channel& ch : m_channels)
            if (ch.sfx && (ch.left || ch.right)) {
                msglog_add("%3i %3i %s\n", ch.left, ch.right, ch.sfx->name.c_str());
                ++shown;
            }
        msglog_add("----(%i)\n---- painted: %i\n", shown, int(m_paintedTime));
    }

    UpdateSoundTime();
    // UpdateSoundTime can submit blocks, and a failed write there closes the output and leaves no
    // ring to paint.
    if (!m_started)
        return;
    if (m_paintedTime < m_soundTime) {
        msglog_add("snd_update_ : overflow\n");
        m_paintedTime = m_soundTime;
    }
    const int64_t bufferFrames = int64_t(m_buffer.size()) / 2;
    // mixAhead counts hundredths of a second. At 44100 Hz, 20 gives 8820 frames, which from sound
    // time 0 rounds up to 9216, the next multiple of 512.
    int64_t end = m_soundTime + int64_t(m_settings.mixAhead) * m_rate / 100;
    const int64_t chunk = 512;
    end = (end + chunk - 1) / chunk * chunk;
    // Painting more than one ring ahead would overwrite frames painted in the same round.
    end = std::min(end, m_soundTime + bufferFrames);
    PaintChannels(end);
    Submit();
}

// Derives the sound time from the blocks sent so far, as whole trips round the ring plus the
// position in it.
void SoundEngine::UpdateSoundTime()
{
    const int64_t samples = int64_t(m_buffer.size());
    const int64_t fullFrames = samples / 2;
    const int64_t samplePos = (m_blocksSent * kBlockBytes / 2) % samples;
    // A smaller position than last time means the ring has wrapped. In a ring of 32768 samples,
    // going from 32256 to 0 adds a wrap, and the sound time becomes 16384 frames.
    if (samplePos < m_oldSamplePos) {
        ++m_wraps;
        if (m_paintedTime > 0x40000000) {
            // Timing starts over long before the counters could overflow.
            m_wraps = 0;
            m_paintedTime = fullFrames;
            snd_stop_all_sounds();
        }
    }
    m_oldSamplePos = samplePos;
    m_soundTime = m_wraps * fullFrames + samplePos / 2;
}

// Paints up to endTime in pieces of at most kPaintFrames, each also cut at the next queued start
// so that a sound begins on its exact frame. Painting 1000 to 2048 with a request at 1300 ends a
// piece at 1300.
void SoundEngine::PaintChannels(int64_t endTime)
{
    while (m_paintedTime < endTime) {
        int64_t end = std::min(endTime, m_paintedTime + kPaintFrames);
        while (!m_pending.empty()) {
            if (m_pending.front().start <= m_paintedTime) {
                // Copied and taken off the queue first, because IssuePending may call the sound's
                // callback, which could queue further sounds.
                const Pending p = m_pending.front();
                m_pending.erase(m_pending.begin());
                IssuePending(p);
            } else {
                end = std::min(end, m_pending.front().start);
                break;
            }
        }
        const int count = int(end - m_paintedTime);
        std::fill(m_paint.begin(), m_paint.begin() + count * 2, 0);
        for (Channel& ch : m_channels) {
            if (!ch.sfx || (!ch.left && !ch.right) || !ch.sfx->cache)
                continue;
            // Not positive when the sound starts at its own end or the painted time has jumped
            // past it; the channel is then only released.
            const int n = int(std::min(ch.end, end) - m_paintedTime);
            if (n > 0)
                MixChannel(ch, 0, n);
            if (ch.end <= end) {
                // The channel is cleared before the callback runs, so the callback finds it
                // already free.
                SoundCallback done = std::move(ch.callback);
                const int entity = ch.entity;
                ch = Channel {};
                if (done)
                    done(1, entity, nullptr);
            }
        }
        TransferPaintBuffer(end);
        m_paintedTime = end;
    }
}

// Adds count frames of the channel to the paint buffer, sending a mono sample to both sides.
// 16-bit samples end up with the same 8 fraction bits as the table: at volume 1.0, left 255 and
// sample 32767 give 8355585, later shifted down to 32639.
void SoundEngine::MixChannel(Channel& ch, int offset, int count)
{
    const sfxcache_t& sc = *ch.sfx->cache;
    const int left = std::min(ch.left, 255), right = std::min(ch.right, 255);
    const int64_t scale = int64_t(m_volume * 256);
    // Negative if a reloaded sound is now shorter than the position reached; nothing is mixed
    // then, and the position stays put.
    count = int(std::min<int64_t>(count, sc.length - ch.pos));
    for (int i = 0; i < count; ++i) {
        const int64_t frame = ch.pos + i;
        const int32_t l = sc.SampleAt(frame, 0);
        const int32_t r = sc.channels == 2 ? sc.SampleAt(frame, 1) : l;
        int32_t* out = &m_paint[size_t(offset + i) * 2];
        if (sc.width == 1) {
            out[0] += m_scaleTable[size_t((left >> 3) * 256 + uint8_t(int8_t(l)))];
            out[1] += m_scaleTable[size_t((right >> 3) * 256 + uint8_t(int8_t(r)))];
        } else {
            out[0] += int32_t(left * l * scale / 256);
            out[1] += int32_t(right * r * scale / 256);
        }
    }
    ch.pos += std::max(count, 0);
}

// Copies the painted frames into the ring, going round at its end. It must run before
// m_paintedTime advances, since that is where it starts writing.
void SoundEngine::TransferPaintBuffer(int64_t endTime)
{
    const int64_t samples = int64_t(m_buffer.size());
    int64_t at = (m_paintedTime * 2) % samples;
    for (int64_t t = m_paintedTime; t < endTime; ++t) {
        const size_t i = size_t(t - m_paintedTime) * 2;
        for (int side = 0; side < 2; ++side) {
            int64_t sum = m_paint[i + size_t(side)];
            // The test tone replaces the mix: 0.1 radians per frame is about 702 Hz at 44100 Hz.
            if (m_settings.testSound)
                sum = int64_t(std::sin(double(t) * 0.1) * 20000 * 256);
            // The shift removes the fraction bits, and the clamp makes loud mixes clip instead of
            // wrapping round.
            m_buffer[size_t(at)] = int16_t(std::clamp<int64_t>(sum >> 8, -32768, 32767));
            at = (at + 1) % samples;
        }
    }
}

void SoundEngine::Submit()
{
    if (!m_started || m_buffer.empty())
        return;
    // Rounded up, so a block the device has only partly played still counts as waiting.
    const int64_t waiting = int64_t((m_output->Pending() + kBlockBytes - 1) / kBlockBytes);
    m_blocksDone = std::max(m_blocksDone, m_blocksSent - waiting);
    if (m_blocksSent > 0 && m_blocksDone == m_blocksSent)
        msglog_add("Sound overrun\n");
    // Sends only blocks that are painted in full, and keeps fewer than kBlocksInFlight waiting
    // before each write. With 1000 frames painted, 1000 / 256 allows three blocks in total.
    while (m_blocksSent - m_blocksDone < kBlocksInFlight && m_paintedTime / 256 > m_blocksSent) {
        const size_t block = size_t(m_blocksSent % kBlocks);
        if (!m_output->Write(m_buffer.data() + block * (kBlockBytes / 2), kBlockBytes)) {
            msglog_add("Failed to write block to device\n");
            // A failed write stops the engine; snd_restart can open the output again.
            ShutdownOutput();
            m_started = false;
            return;
        }
        ++m_blocksSent;
    }
}

} // namespace kv
