/*
 * Turns a sound into an MP3 with the LAME driver and reads from it the fields a sound tag needs.
 * EncodeSoundToMp3 first fills the fields from the WAVE header, then encodes, then lets
 * ProbeMp3File replace them with what the MP3's frames say. Encoder errors are caught in runLame,
 * logged and turned into a false result. Mp3CacheRecord collects the files that were encoded, so
 * that its owner can delete them later.
 */
#include "export/sound_preparation.h"

#include "core/sound/channel_mixdown.h"
#include "core/sound/wave_reader.h"
#include "core/util/msglog.h"
#include "platform/atomic_file.h"
#include "swf/sound/lame_driver.h"
#include "swf/sound/mp3_frames.h"

#include <algorithm>
#include <climits>
#include <string>
#include <system_error>
#include <vector>

namespace kv {

namespace {

int rateCodeOfWave(int rate)
{
    switch (rate) {
    case 8000:
        return 0;
    case 11025:
        return 1;
    case 22050:
        return 2;
    default:
        return 3;
    }
}

// MPEG rates without an SWF code of their own take that of a neighbour: 12000 and 16000 count as
// 11 kHz, 24000 as 22 kHz, and 32000 or 48000 fall to the default, 44 kHz.
int rateCodeOfMp3(int rate)
{
    switch (rate) {
    case 8000:
        return 0;
    case 11025:
    case 12000:
    case 16000:
        return 1;
    case 22050:
    case 24000:
        return 2;
    default:
        return 3;
    }
}

bool runLame(const std::vector<std::string>& args, std::string* failure = nullptr)
{
    try {
        RunLame(args);
        return true;
    } catch (const LameError& e) {
        msglog_add("%s\n", e.what());
        if (failure)
            *failure = e.what();
        return false;
    }
}

bool samePath(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Comparing the paths first also matches a file that does not exist. The equivalent call
    // catches two spellings of one existing file; when it fails it gives false through ec instead
    // of throwing.
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

} // namespace

std::filesystem::path Mp3CachePath(const std::filesystem::path& soundPath)
{
    // Only the file name changes, so the cache stays in the sound's folder
    // however short the name is.
    std::string name = soundPath.filename().string();
    // "click.wav" gives "click.mp3"; "beep", with only four characters, gives "beep.mp3".
    name = name.size() <= 4 ? name + ".mp3" : name.substr(0, name.size() - 4) + ".mp3";
    return soundPath.parent_path() / name;
}

void Mp3CacheRecord::Add(const std::filesystem::path& mp3)
{
    m_paths.insert(mp3);
}

bool Mp3CacheRecord::Contains(const std::filesystem::path& mp3) const
{
    return m_paths.count(mp3) != 0;
}

void Mp3CacheRecord::DeleteAll()
{
    for (const std::filesystem::path& p : m_paths) {
        // An error on one file must not keep the rest from being deleted. The record is cleared
        // afterwards either way, so a file that could not be removed is not tried again.
        std::error_code ignored;
        std::filesystem::remove(p, ignored);
    }
    m_paths.clear();
}

bool EncodeSoundToMp3(SoundMp3Fields& sound, const std::filesystem::path& wavPath,
    const std::filesystem::path& mp3Path, int quality, Mp3CacheRecord* created, std::string* failure)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(wavPath, ec) || samePath(wavPath, mp3Path)) {
        ProbeMp3File(mp3Path, sound);
        return false;
    }

    int rate = 0;
    // The chunks alone: the encoder reads the samples a block at a time.
    const WaveReader wave(wavPath);
    if (wave.status() == WaveFileStatus::Refused) {
        // No sound at all: the encoder never reads it.
        msglog_add("%s\n", wave.error().c_str());
        if (failure)
            *failure = wave.error();
        ProbeMp3File(mp3Path, sound);
        return false;
    }
    // A wave that is neither refused nor ok is still encoded. Its rate then stays 0, so the 8000
    // Hz case below is not chosen.
    if (wave.ok()) {
        const WavInfo& info = wave.info();
        const int channels = OutputChannelsOf(info.channels);
        if (WavFormatFitsMovie(channels, info.samplesPerSec)) {
            // These values are provisional: they last only when the probe at the end finds no
            // usable MP3.
            sound.rateCode = rateCodeOfWave(info.samplesPerSec);
            sound.is16Bit = 1;
            sound.stereo = channels - 1;
            sound.sampleCount = int(std::min<int64_t>(2 * int64_t(info.frameCount), INT_MAX));
            rate = info.samplesPerSec;
        }
    }

    std::vector<std::string> args;
    if (quality == 0 && rate == 8000)
        // MP3 in a movie cannot be of the 5.5 kHz class that 8000 Hz falls in.
        args = { "lame", "-h", "--abr", "128", "--resample", "11", wavPath.string(), mp3Path.string() };
    else if (quality == 0)
        args = { "lame", "-h", "--abr", "128", wavPath.string(), mp3Path.string() };
    else if (quality == 1)
        args = { "lame", "-b", "16", "-a", "--resample", "11", "--lowpass", "5", "--athtype", "2", "-X3",
            wavPath.string(), mp3Path.string() };
    // An empty argument list means an unknown quality and skips the encoder. The path is recorded
    // only after a successful run, because DeleteAll deletes whatever is recorded.
    if (!args.empty() && runLame(args, failure) && created)
        created->Add(mp3Path);

    ProbeMp3File(mp3Path, sound);
    return true;
}

bool ProbeMp3File(const std::filesystem::path& mp3Path, SoundMp3Fields& sound)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(mp3Path, bytes))
        return false;
    auto scan = ScanMp3Frames(bytes);
    if (!scan) {
        msglog_add("No MPEG audio frames in %s\n", mp3Path.string().c_str());
        return false;
    }
    sound.rateCode = rateCodeOfMp3(scan->first.sampleRate);
    sound.is16Bit = 1;
    sound.stereo = scan->first.channelMode <= 1 ? 1 : 0;
    sound.sampleCount = int(std::min<uint64_t>(scan->sampleCount, INT_MAX));
    return true;
}

int DecodeMp3ToWav(const std::filesystem::path& mp3Path, const std::filesystem::path& wavPath)
{
    runLame({ "lame", "--decode", mp3Path.string(), wavPath.string() });
    return 1;
}

} // namespace kv
