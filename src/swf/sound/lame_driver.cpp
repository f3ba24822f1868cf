/*
 * Runs libmp3lame from a command-line style argument list, turning a WAVE file into MP3 or an MP3
 * back into WAVE. RunLame has parse check the whole list first and then calls encode or decode.
 * Encoding pulls blocks of samples through Pcm, while decoding loads the whole input and feeds the
 * decoder the range that ScanMp3Frames finds. Both collect their result in memory and write it in
 * one step at the end, so a failure on the way leaves no partial output. Errors leave as
 * LameError, and the only state shared between calls is the setup lock.
 */
#include "swf/sound/lame_driver.h"

#include "core/sound/channel_mixdown.h"
#include "core/sound/riff_chunks.h"
#include "core/sound/wav_chunks.h"
#include "core/sound/wave_reader.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"
#include "swf/sound/mp3_frames.h"

#include <lame/lame.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace kv {

namespace {

// libmp3lame fills some shared tables the first time an encoder or decoder is
// set up; setting up runs under this lock, the coding itself does not.
std::mutex g_setupLock;

// Takes the library's error, debug and message reports and drops them; failures are noticed
// through return values instead.
void quiet(const char*, va_list) { }

struct LameFlagsDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LameFlags = std::unique_ptr<lame_global_flags, LameFlagsDeleter>;

struct HipDeleter {
    void operator()(hip_global_flags* hip) const { hip_decode_exit(hip); }
};
using HipDecoder = std::unique_ptr<hip_global_flags, HipDeleter>;

// An optional left empty means the matching setter is not called, so the encoder keeps its own
// default.
struct Options {
    bool decode = false;
    bool highQuality = false; // -h
    std::optional<int> abrKbps; // --abr
    std::optional<int> cbrKbps; // -b
    bool downmix = false; // -a
    std::optional<int> resampleHz; // --resample, in kHz on the command line
    std::optional<int> lowpassHz; // --lowpass, in kHz below 50, else Hz
    std::optional<int> athType; // --athtype
    std::optional<int> quantComp; // -X
    std::vector<std::string> paths;
};

[[noreturn]] void refuse(const std::string& why)
{
    throw LameError("lame: " + why);
}

// The number must fill the whole text and lie in low..high, both included, so "128k" is refused
// even though it starts with a valid number.
int intValue(const std::string& option, const std::string& text, int low, int high)
{
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        refuse("bad value \"" + text + "\" for " + option);
    return value;
}

// from_chars also accepts "inf" and "nan", hence the isfinite test; zero and negative values are
// refused too.
double numberValue(const std::string& option, const std::string& text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value <= 0)
        refuse("bad value \"" + text + "\" for " + option);
    return value;
}

// Takes kHz or Hz and ignores the fraction of a kHz: "11", "11.025" and "11025" all come to 11 and
// give 11025.
int resampleRate(const std::string& text)
{
    double value = numberValue("--resample", text);
    if (value >= 1000)
        value /= 1000;
    switch (int(value)) {
    case 8:
        return 8000;
    case 11:
        return 11025;
    case 12:
        return 12000;
    case 16:
        return 16000;
    case 22:
        return 22050;
    case 24:
        return 24000;
    case 32:
        return 32000;
    case 44:
        return 44100;
    case 48:
        return 48000;
    default:
        refuse("bad value \"" + text + "\" for --resample");
    }
}

Options parse(const std::vector<std::string>& args)
{
    Options o;
    bool encoding = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i onto the value so that the loop does not read it again as an option or a path.
        // The reference a still names the option, since it is bound to the string and not to i.
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                refuse(a + " needs a value");
            return args[++i];
        };
        // A lone "-" and an empty argument count as paths here; "-" is then refused by name below.
        if (a.empty() || a[0] != '-' || a == "-") {
            o.paths.push_back(a);
            continue;
        }
        if (a == "--decode") {
            o.decode = true;
            continue;
        }
        // Reached by every dashed argument except --decode, which lets the check after the loop
        // refuse a mix of the two in either order.
        encoding = true;
        if (a == "-h")
            o.highQuality = true;
        else if (a == "--abr")
            o.abrKbps = intValue(a, next(), 8, 320);
        else if (a == "-b")
            o.cbrKbps = intValue(a, next(), 8, 320);
        else if (a == "-a")
            o.downmix = true;
        else if (a == "--resample")
            o.resampleHz = resampleRate(next());
        else if (a == "--lowpass") {
            // Below 50 the value is kHz, from 50 on it is Hz: "5" gives 5000 and "5000" gives 5000
            // as well. Adding 0.5 rounds to the nearest whole Hz.
            double value = numberValue(a, next());
            if (value > 50000)
                refuse("bad value for --lowpass");
            o.lowpassHz = int(value * (value < 50 ? 1000 : 1) + 0.5);
        } else if (a == "--athtype")
            o.athType = intValue(a, next(), 0, 4);
        else if (a == "-X")
            o.quantComp = intValue(a, next(), 0, 9);
        else if (a.size() > 2 && a.compare(0, 2, "-X") == 0)
            o.quantComp = intValue("-X", a.substr(2), 0, 9);
        else
            refuse("unknown option \"" + a + "\"");
    }
    if (o.decode && encoding)
        refuse("--decode takes no encoding options");
    if (o.abrKbps && o.cbrKbps)
        refuse("--abr and -b exclude each other");
    if (o.paths.size() != 2)
        refuse("an input and an output path are needed");
    if (o.paths[0] == "-" || o.paths[1] == "-")
        refuse("standard input and output are not used");
    // equivalent also finds one file under two spellings or links. With an error code it returns
    // false instead of throwing, so an output that does not exist yet passes.
    std::error_code ec;
    if (o.paths[0] == o.paths[1] || std::filesystem::equivalent(o.paths[0], o.paths[1], ec))
        refuse("the output file is the input file: " + ShownName(o.paths[1]));
    return o;
}

std::vector<uint8_t> readInput(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FileResult read = ReadWholeFile(path, bytes);
    if (!read)
        throw LameError("lame: " + read.error);
    return bytes;
}

// The two parts are written one after the other; encode passes an empty header because MP3 frames
// need none.
void writeOutput(const std::string& path, std::span<const uint8_t> header, std::span<const uint8_t> body)
{
    FileResult written = WriteFileAtomically(path, { header, body });
    if (!written)
        throw LameError("lame: " + written.error);
}

// The WAVE file to encode, read a block at a time.
struct Pcm {
    // The checks run from the file's kind to its contents, and the format is used only once the
    // reader reports it as readable.
    explicit Pcm(const std::string& path)
        : reader(path)
    {
        auto bad = [&](const std::string& why) { return LameError("lame: " + ShownName(path) + ": " + why); };
        if (reader.status() == WaveFileStatus::NotWave)
            throw bad("not a WAVE file");
        if (reader.status() != WaveFileStatus::Read)
            throw LameError("lame: " + reader.error());
        if (!reader.ok())
            throw bad("not encoded: " + reader.unreadable());
        sourceChannels = reader.format().channels;
        channels = OutputChannelsOf(sourceChannels);
        sampleRate = reader.format().samplesPerSec;
        if (!WavFormatFitsMovie(channels, sampleRate))
            throw bad("only sounds of 1000 to 200000 Hz are encoded");
        frames = size_t(reader.Frames());
    }

    // Frames [first, first + count) as full-scale 32-bit values per channel,
    // more than two channels mixed down to two.
    void toInt(size_t first, size_t count, std::vector<int>& left, std::vector<int>& right)
    {
        // count must not exceed the size of left and right, which the caller allocates.
        if (!reader.ReadFrames(first, count, block))
            throw LameError("lame: " + reader.error());
        MixDownChannels(block, sourceChannels, channels, mixed);
        // Clearing first means a block that comes back short is filled up with silence rather than
        // samples of the block before. For mono, right stays all zero.
        std::fill(left.begin(), left.end(), 0);
        std::fill(right.begin(), right.end(), 0);
        const size_t got = mixed.size() / size_t(channels);
        for (size_t f = 0; f < got && f < count; ++f)
            for (int c = 0; c < channels; ++c)
                (c == 0 ? left : right)[f] = mixed[f * size_t(channels) + size_t(c)];
    }

    WaveReader reader;
    std::vector<int32_t> block, mixed;
    int sourceChannels = 0;
    int channels = 0;
    int sampleRate = 0;
    size_t frames = 0;
};

void encode(const Options& o)
{
    // Opened before the encoder is set up, so an unsuitable input is refused without taking the
    // lock.
    Pcm pcm(o.paths[0]);

    LameFlags flags;
    {
        // Held until lame_init_params has returned, since that call belongs to the setup as well.
        std::lock_guard lock(g_setupLock);
        flags.reset(lame_init());
        if (!flags)
            throw LameError("lame: cannot start the encoder");
        lame_global_flags* g = flags.get();
        lame_set_errorf(g, quiet);
        lame_set_debugf(g, quiet);
        lame_set_msgf(g, quiet);
        lame_set_num_channels(g, pcm.channels);
        lame_set_in_samplerate(g, pcm.sampleRate);
        // Counted per channel, so it is the number of frames and not of single values.
        lame_set_num_samples(g, unsigned(pcm.frames));
        lame_set_write_id3tag_automatic(g, 0);
        // Left on, this would put an information frame without sound at the start of the output.
        lame_set_bWriteVbrTag(g, 0);
        if (o.highQuality)
            lame_set_quality(g, 2);
        if (o.abrKbps) {
            lame_set_VBR(g, vbr_abr);
            lame_set_VBR_mean_bitrate_kbps(g, *o.abrKbps);
        }
        if (o.cbrKbps) {
            lame_set_brate(g, *o.cbrKbps);
            lame_set_VBR_min_bitrate_kbps(g, *o.cbrKbps);
        }
        if (o.downmix)
            lame_set_mode(g, MONO); // a stereo input is mixed down by the encoder
        if (o.resampleHz)
            lame_set_out_samplerate(g, *o.resampleHz);
        if (o.lowpassHz)
            lame_set_lowpassfreq(g, *o.lowpassHz);
        if (o.athType)
            lame_set_ATHtype(g, *o.athType);
        // Long and short blocks have separate settings; -X applies to both.
        if (o.quantComp) {
            lame_set_quant_comp(g, *o.quantComp);
            lame_set_quant_comp_short(g, *o.quantComp);
        }
        // Makes the settings above take effect, so they all have to come before it.
        if (lame_init_params(g) < 0)
            throw LameError("lame: the encoder refused these settings");
    }

    constexpr size_t kChunk = 8192;
    std::vector<uint8_t> mp3;
    // The library's documented worst case for one call is 1.25 times the samples plus 7200 bytes,
    // here 17440.
    std::vector<uint8_t> buffer(kChunk * 5 / 4 + 7200);
    std::vector<int> left(kChunk), right(kChunk);
    for (size_t at = 0; at < pcm.frames; at += kChunk) {
        size_t n = std::min(kChunk, pcm.frames - at);
        pcm.toInt(at, n, left, right);
        // The result is the number of bytes written. It can be 0 while the encoder is still
        // gathering samples for a frame.
        int got = lame_encode_buffer_int(flags.get(), left.data(),
            pcm.channels == 2 ? right.data() : left.data(), int(n), buffer.data(), int(buffer.size()));
        if (got < 0)
            throw LameError("lame: encoding failed (" + std::to_string(got) + ")");
        mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + got);
    }
    // Brings out the frames the encoder still holds; without it the end of the sound would be
    // lost.
    int got = lame_encode_flush(flags.get(), buffer.data(), int(buffer.size()));
    if (got < 0)
        throw LameError("lame: encoding failed (" + std::to_string(got) + ")");
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + got);
    writeOutput(o.paths[1], {}, mp3);
}

std::vector<uint8_t> waveHeader(int channels, int sampleRate, size_t dataBytes)
{
    std::vector<uint8_t> h(44);
    auto put16 = [&](size_t at, uint32_t v) { h[at] = uint8_t(v), h[at + 1] = uint8_t(v >> 8); };
    std::copy_n("RIFF", 4, h.begin());
    // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the data.
    WriteLe32(&h[4], uint32_t(36 + dataBytes));
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    WriteLe32(&h[16], 16);
    put16(20, 1);
    put16(22, uint32_t(channels));
    WriteLe32(&h[24], uint32_t(sampleRate));
    // Bytes per second, at 2 bytes a sample: 44100 Hz stereo gives 176400, with 4 bytes per sample
    // frame in the next field.
    WriteLe32(&h[28], uint32_t(sampleRate * channels * 2));
    put16(32, uint32_t(channels * 2));
    put16(34, 16);
    std::copy_n("data", 4, h.begin() + 36);
    WriteLe32(&h[40], uint32_t(dataBytes));
    return h;
}

void decode(const Options& o)
{
    std::vector<uint8_t> input = readInput(o.paths[0]);
    // Limits decoding to the run of whole valid frames, so leading ID3v2 tags and trailing data do
    // not reach the decoder.
    auto scan = ScanMp3Frames(input);
    if (!scan)
        throw LameError("lame: " + ShownName(o.paths[0]) + ": no MPEG audio frames");

    HipDecoder hip;
    {
        std::lock_guard lock(g_setupLock);
        hip.reset(hip_decode_init());
    }
    if (!hip)
        throw LameError("lame: cannot start the decoder");
    hip_set_errorf(hip.get(), quiet);
    hip_set_debugf(hip.get(), quiet);
    hip_set_msgf(hip.get(), quiet);

    // The decoder's output starts 528 + 1 samples late.
    constexpr size_t kDecoderDelay = 529;
    constexpr size_t kFeed = 4096;
    std::vector<short> left(8192), right(8192);
    std::vector<uint8_t> pcm;
    // Kept outside take so that the count carries over from one decoded frame to the next.
    size_t skip = kDecoderDelay;
    int channels = 0;
    int sampleRate = 0;
    auto take = [&](int n, const mp3data_struct& info) {
        // The first decoded frame settles the channel count and rate, because a WAVE header has
        // room for one of each.
        if (channels == 0) {
            channels = std::clamp(info.stereo, 1, 2);
            sampleRate = info.samplerate;
        }
        for (int i = 0; i < n; ++i) {
            if (skip > 0) {
                --skip;
                continue;
            }
            for (int c = 0; c < channels; ++c) {
                short s = (c == 0 ? left : right)[size_t(i)];
                // Low byte first, as WAVE stores 16-bit samples.
                pcm.push_back(uint8_t(s));
                pcm.push_back(uint8_t(uint16_t(s) >> 8));
            }
        }
    };
    // The decoder returns at most one frame per call; calls without new bytes
    // take the frames it holds until it needs more.
    mp3data_struct info {};
    // A positive n is the number of samples per channel now in left and right, 0 asks for more
    // bytes and a negative n is an error. take must run before the next call, which overwrites
    // both buffers.
    auto drain = [&](int n) {
        while (n > 0) {
            take(n, info);
            n = hip_decode1_headers(hip.get(), nullptr, 0, left.data(), right.data(), &info);
        }
        if (n < 0)
            throw LameError("lame: " + ShownName(o.paths[0]) + ": the MPEG audio cannot be decoded");
    };
    for (size_t at = scan->firstOffset; at < scan->endOffset; at += kFeed) {
        size_t len = std::min(kFeed, scan->endOffset - at);
        drain(hip_decode1_headers(hip.get(), input.data() + at, len, left.data(), right.data(), &info));
    }
    drain(hip_decode1_headers(hip.get(), nullptr, 0, left.data(), right.data(), &info));
    // No samples came out, so the header is filled from the first frame that the scan found;
    // channel mode 3 is mono.
    if (channels == 0) {
        channels = scan->first.channelMode == 3 ? 1 : 2;
        sampleRate = scan->first.sampleRate;
    }
    // The RIFF size field is 32 bits wide and holds the data size plus 36.
    if (pcm.size() > 0xFFFFFFFFull - 36)
        throw LameError("lame: the decoded sound is too long for a WAVE file");
    writeOutput(o.paths[1], waveHeader(channels, sampleRate, pcm.size()), pcm);
}

} // namespace

void RunLame(const std::vector<std::string>& args)
{
    if (args.empty())
        refuse("no arguments");
    Options options = parse(args);
    if (options.decode)
        decode(options);
    else
        encode(options);
}

} // namespace kv
