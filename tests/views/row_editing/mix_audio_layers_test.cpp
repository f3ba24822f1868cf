#include "views/row_editing/mix_audio_layers.h"

#include "../tools/editor_fixture.h"
#include "objects/s_sound_a.h"
#include "support/heap_in_use.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace kvtest::wavefile;

struct MixAudioLayersTest : kvtest::EditorTest {
    void SetUp() override
    {
        EditorTest::SetUp();
        doc->SetCaptureOutputPaths("mixed", folder.path().string());
    }
    // A sound object over a 16-bit file of the values (channels
    // interleaved), starting `at` ms into the movie.
    kv::SSoundA* sound(
        const std::string& file, int32_t at, std::vector<int16_t> values, uint16_t channels = 1)
    {
        Bytes data;
        for (int16_t v : values)
            put16(data, uint16_t(v));
        const Bytes bytes = riff({ chunk("fmt ", fmtBody(1, channels, 22050, 16)), chunk("data", data) });
        std::ofstream(folder / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        auto s = std::make_unique<kv::SSoundA>(
            int32_t(doc->start_time) + at, int32_t(doc->start_time) + at + 1000);
        s->fileName = file;
        kv::SSoundA* raw = s.get();
        shapes().AddLast(std::move(s));
        return raw;
    }
    kvtest::TempDir folder;
};

TEST_F(MixAudioLayersTest, TheSelectedSoundsBecomeOneMixThatUndoCanTakeBack)
{
    kv::Shap* other = add(0, 0, 10, 10);
    kv::SSoundA* a = sound("a.wav", 0, { 100, 200 });
    kv::SSoundA* b = sound("b.wav", 500, { 300 });
    a->streaming = 1;
    for (kv::Shap* s : { other, static_cast<kv::Shap*>(a), static_cast<kv::Shap*>(b) })
        editor.AddToSelection(s);
    EXPECT_EQ(kv::CountSelectedSounds(editor), 2);

    const kv::MixOutcome outcome = kv::MixAudioLayers(editor);
    ASSERT_TRUE(outcome.done) << outcome.error;
    ASSERT_EQ(order().size(), 2u);
    auto* mixed = dynamic_cast<kv::SSoundA*>(order().front());
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->fileName, "mix0.wav");
    EXPECT_EQ(mixed->startTime, int32_t(doc->start_time));
    EXPECT_EQ(mixed->streaming, 1);
    EXPECT_EQ(editor.focus(), mixed);
    EXPECT_TRUE(editor.selection().empty());
    EXPECT_EQ(order().back(), other);
    // 500 ms after the first sound: sample 11025.
    EXPECT_EQ(kvtest::soxiValue("-s", folder / "mix0.wav"), 11026);
    EXPECT_TRUE(host.modified);

    editor.Undo(); // one step: the mixed sounds come back in their places, the mix goes
    ASSERT_EQ(order().size(), 3u);
    EXPECT_EQ(order()[0], other);
    std::vector<std::string> names;
    for (kv::Shap* s : { order()[1], order()[2] })
        if (auto* back = dynamic_cast<kv::SSoundA*>(s))
            names.push_back(back->fileName);
    EXPECT_EQ(names, (std::vector<std::string> { "a.wav", "b.wav" }));
}

TEST_F(MixAudioLayersTest, SoundsThatCannotBeReadStayAndANewMixNeverReplacesAnOldOne)
{
    kv::SSoundA* a = sound("a.wav", 0, { 100 });
    kv::SSoundA* broken = sound("broken.wav", 0, { 1 });
    std::ofstream(folder / "broken.wav", std::ios::trunc) << "not a sound";
    std::ofstream(folder / "mix0.wav") << "an older mix";
    editor.AddToSelection(a);
    editor.AddToSelection(broken);
    const kv::MixOutcome mixed = kv::MixAudioLayers(editor);
    ASSERT_TRUE(mixed.done);
    EXPECT_NE(mixed.leftOut.find("broken.wav"), std::string::npos) << "the user learns which stayed";
    EXPECT_EQ(order().size(), 2u);
    EXPECT_EQ(order().back(), broken);
    EXPECT_EQ(dynamic_cast<kv::SSoundA*>(order().front())->fileName, "mix1.wav");
    std::ifstream old(folder / "mix0.wav");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "an older mix");

    // Nothing readable: nothing changes and the user is told.
    editor.SelectInRect({}, false);
    editor.AddToSelection(broken);
    const auto before = order();
    const kv::MixOutcome outcome = kv::MixAudioLayers(editor);
    EXPECT_FALSE(outcome.done);
    EXPECT_NE(outcome.error.find("broken.wav"), std::string::npos) << outcome.error;
    EXPECT_EQ(order(), before);
    EXPECT_EQ(editor.selection().size(), 1u);
}

// Sounds of more than two channels go into the mix mixed down, each at its
// own level: everything the mix replaces is in it.
TEST_F(MixAudioLayersTest, SoundsOfManyChannelsAreMixedIn)
{
    for (uint16_t channels : { 3, 6 }) {
        SCOPED_TRACE(channels);
        const std::string name = std::to_string(channels) + "ch.wav";
        std::vector<int16_t> many;
        for (int frame = 0; frame < 22050; ++frame) // 1 s, every channel 600
            many.insert(many.end(), channels, 600);
        const size_t had = order().size();
        editor.SelectInRect({}, false);
        editor.AddToSelection(sound(name, 0, many, channels));
        editor.AddToSelection(sound("mono" + name, 0, std::vector<int16_t>(44100, 100)));
        const kv::MixOutcome outcome = kv::MixAudioLayers(editor);
        ASSERT_TRUE(outcome.done) << outcome.error;
        EXPECT_TRUE(outcome.leftOut.empty()) << outcome.leftOut;
        ASSERT_EQ(order().size(), had + 1) << "both sounds gave way to the mix";

        auto* mixed = dynamic_cast<kv::SSoundA*>(order().front());
        ASSERT_NE(mixed, nullptr);
        std::ifstream in(folder / mixed->fileName, std::ios::binary);
        const std::vector<uint8_t> file { std::istreambuf_iterator<char>(in), {} };
        ASSERT_EQ(file.size(), 44u + 2 * 44100);
        auto at = [&](size_t i) { return int16_t(uint16_t(file[44 + 2 * i] | file[45 + 2 * i] << 8)); };
        EXPECT_EQ((std::array { at(0), at(22049), at(22050), at(44099) }),
            (std::array<int16_t, 4> { 700, 700, 100, 100 }));
    }
}

// A selected sound that is no sound file at all is never waited on or read
// whole: the mix does not run, and the user learns which file it is.
TEST_F(MixAudioLayersTest, ASoundThatIsNoSoundFileStopsTheMixAndIsNamed)
{
    kv::SSoundA* a = sound("a.wav", 0, { 100 });
    kv::SSoundA* fifo = sound("fifo.wav", 0, { 1 });
    std::filesystem::remove(folder / "fifo.wav");
    ASSERT_EQ(::mkfifo((folder / "fifo.wav").c_str(), 0600), 0);
    kv::SSoundA* zero = sound("zero.wav", 0, { 1 });
    std::filesystem::remove(folder / "zero.wav");
    std::filesystem::create_symlink("/dev/zero", folder / "zero.wav");
    for (kv::SSoundA* bad : { fifo, zero }) {
        editor.SelectInRect({}, false);
        editor.AddToSelection(a);
        editor.AddToSelection(bad);
        const auto before = order();
        const kv::MixOutcome outcome = kv::MixAudioLayers(editor);
        EXPECT_FALSE(outcome.done);
        EXPECT_NE(outcome.error.find("There are some errors in the file."), std::string::npos);
        EXPECT_NE(outcome.error.find((folder / bad->fileName).string()), std::string::npos) << outcome.error;
        EXPECT_EQ(order(), before);
        EXPECT_FALSE(std::filesystem::exists(folder / "mix0.wav"));
    }
}

// The mix runs behind the progress dialog: it reports its way through both
// passes, and a cancel at any point leaves no file, no message and the
// project as it was.
TEST_F(MixAudioLayersTest, AStoppedMixLeavesNoFileAndTheProjectAsItWas)
{
    std::vector<int16_t> long_(100000, 1000); // several chunks
    editor.AddToSelection(sound("a.wav", 0, long_));
    editor.AddToSelection(sound("b.wav", 300, long_));
    const auto before = order();
    const kv::MixPlan plan = kv::PlanMix(editor);

    int64_t steps = 0;
    int64_t last = -1;
    const kv::MixFile whole = kv::MakeMixFile(plan, [&](int64_t done, int64_t total) {
        EXPECT_EQ(done, last + 1);
        EXPECT_LT(done, total);
        last = done;
        steps = total;
        return true;
    });
    ASSERT_TRUE(whole.outcome.done);
    EXPECT_GT(steps, 2);
    EXPECT_EQ(last, steps - 1);
    std::filesystem::remove(folder / whole.name);

    for (int64_t stopAt : { int64_t(0), steps / 2, steps - 1 }) {
        const kv::MixFile stopped
            = kv::MakeMixFile(plan, [&](int64_t done, int64_t) { return done < stopAt; });
        EXPECT_FALSE(stopped.outcome.done) << stopAt;
        EXPECT_TRUE(stopped.outcome.error.empty()) << stopAt;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> { "a.wav", "b.wav" })) << stopAt;
        EXPECT_FALSE(kv::AdoptMix(editor, plan, stopped).done);
        EXPECT_EQ(order(), before);
    }
}

// A sound of 1.9 GB (sparse: silence that takes no disk) beside a short one:
// the first progress report comes before either is read whole, the heap
// never holds the long one's samples, and a cancel there ends the mix.
TEST_F(MixAudioLayersTest, ALongSoundIsMixedInBoundedMemoryAndACancelIsAnsweredAtOnce)
{
    constexpr uint32_t kDataBytes = 1'900'000'000;
    Bytes header = riff({ chunk("fmt ", fmtBody(1, 1, 22050, 16)) });
    header.insert(header.end(), { 'd', 'a', 't', 'a' });
    put32(header, kDataBytes);
    const uint32_t riffSize = uint32_t(header.size() - 8 + kDataBytes);
    for (int i = 0; i < 4; ++i)
        header[size_t(4 + i)] = uint8_t(riffSize >> (8 * i));
    editor.AddToSelection(sound("long.wav", 0, {}));
    std::ofstream(folder / "long.wav", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    ASSERT_EQ(::truncate((folder / "long.wav").c_str(), off_t(header.size() + kDataBytes)), 0);
    editor.AddToSelection(sound("short.wav", 100, std::vector<int16_t>(44100, 1000)));
    const kv::MixPlan plan = kv::PlanMix(editor);

    const size_t before = kvtest::heapInUse();
    size_t most = 0;
    int reports = 0;
    int64_t chunks = 0;
    const kv::MixFile stopped = kv::MakeMixFile(plan, [&](int64_t, int64_t total) {
        most = std::max(most, kvtest::heapInUse());
        chunks = total;
        return ++reports < 3;
    });
    EXPECT_EQ(reports, 3);
    EXPECT_FALSE(stopped.outcome.done);
    EXPECT_TRUE(stopped.outcome.error.empty()) << stopped.outcome.error;
    EXPECT_EQ(chunks, 2 * ((int64_t(kDataBytes) / 2 + 65535) / 65536)) << "both passes over the whole length";
    EXPECT_LT(most - std::min(most, before), size_t(64) << 20) << "bytes held while mixing";
    EXPECT_FALSE(std::filesystem::exists(folder / "mix0.wav"));
}

// A header that claims a rate of 2,147,483,647 Hz over 1.9 GB of samples
// (sparse): the mix never asks for them all at once. It either reads the
// few it takes a block at a time, in bounded memory, or leaves the sound out
// and names it.
TEST_F(MixAudioLayersTest, AFarTooFastSoundIsReadInBoundedMemoryOrNamed)
{
    constexpr uint32_t kDataBytes = 1'900'000'000;
    Bytes header = riff({ chunk("fmt ", fmtBody(1, 1, 2'147'483'647u, 16)) });
    header.insert(header.end(), { 'd', 'a', 't', 'a' });
    put32(header, kDataBytes);
    const uint32_t riffSize = uint32_t(header.size() - 8 + kDataBytes);
    for (int i = 0; i < 4; ++i)
        header[size_t(4 + i)] = uint8_t(riffSize >> (8 * i));
    editor.AddToSelection(sound("fast.wav", 0, {}));
    std::ofstream(folder / "fast.wav", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    ASSERT_EQ(::truncate((folder / "fast.wav").c_str(), off_t(header.size() + kDataBytes)), 0);
    editor.AddToSelection(sound("short.wav", 100, std::vector<int16_t>(22050, 1000)));
    const kv::MixPlan plan = kv::PlanMix(editor);

    const size_t before = kvtest::heapInUse();
    size_t most = 0;
    const kv::MixFile mix = kv::MakeMixFile(plan, [&](int64_t, int64_t) {
        most = std::max(most, kvtest::heapInUse());
        return true;
    });
    ASSERT_TRUE(mix.outcome.done) << mix.outcome.error;
    EXPECT_LT(most - std::min(most, before), size_t(64) << 20) << "bytes held while mixing";
    // Mixed in, its 0.44 s at that rate put the short sound's second 100 ms
    // into the mix; left out, the mix starts with the short sound.
    if (mix.joined.size() < 2) {
        EXPECT_NE(mix.outcome.leftOut.find("fast.wav"), std::string::npos) << mix.outcome.leftOut;
        EXPECT_EQ(kvtest::soxiValue("-s", folder / "mix0.wav"), 22050);
    } else {
        EXPECT_EQ(kvtest::soxiValue("-s", folder / "mix0.wav"), 22050 + 2205);
    }
}

} // namespace
