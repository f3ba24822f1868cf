/*
 * Takes a sound object from its stored record to the exported movie. The record tests write a
 * filled object to bytes and read it back; the object tests cover hit testing, cloning and the
 * edit dialog, the last through fakes; the export tests encode a real tone, add it to a stage and
 * read the written movie back. The dialog test installs a global timeline strip and has to take it
 * out again.
 */
#include "objects/s_sound_a.h"

#include "objects/editing_view.h"
#include "objects/object_dialogs.h"
#include "objects/project_file_name.h"
#include "platform/archive.h"
#include "record_bytes.h"
#include "support/sound_checks.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_sound.h"
#include "swf/hf/hf_stage.h"
#include "swf/sound/lame_driver.h"
#include "swf/sound/mp3_frames.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::storeRecord;

using Bytes = std::vector<uint8_t>;

void fill(SSoundA& sound, const std::string& name)
{
    sound.startTime = 1000;
    sound.endTime = 4000;
    sound.fileName = name;
    sound.rateCode = 2;
    sound.sampleSizeFlag = 1;
    sound.role = SOUND_ROLE_CLICK;
    sound.sampleCount = 44100;
    sound.streaming = 1;
}

TEST(SSoundARecord, RoundTripIsByteIdentical)
{
    SSoundA sound(0, 0);
    fill(sound, "take1.wav");
    const Bytes bytes = storeRecord(sound);
    // Common record (1 + 13 × 4), name (1 + 9), four integers.
    ASSERT_EQ(bytes.size(), 53u + 10u + 16u);
    EXPECT_EQ(bytes[0], SHAP_SOUND);
    Archive ar = Archive::forReading(bytes);
    SSoundA back(0, 0);
    back.Serialize(ar, 20);
    EXPECT_EQ(ar.remaining(), 0u);
    EXPECT_EQ(back.fileName, "take1.wav");
    EXPECT_EQ(back.role, SOUND_ROLE_CLICK);
    EXPECT_EQ(back.sampleCount, 44100);
    EXPECT_EQ(back.x1, SSoundA::kNoPlace);
    EXPECT_EQ(storeRecord(back), bytes);
}

TEST(SSoundARecord, NamesWithAFolderPartAreRefused)
{
    struct Case {
        const char* name;
        bool kept;
    };
    // "..wav" is an ordinary file name although it begins with two dots, while "." and ".." are
    // refused without holding a separator. Backslashes and a drive colon count as folder parts
    // too.
    const Case cases[] = { { "take1.wav", true }, { "my sound v.wav", true }, { "..wav", true },
        { "../x.wav", false }, { "..\\..\\x.wav", false }, { "/tmp/x.wav", false }, { "sub/x.wav", false },
        { "c:x.wav", false }, { "..", false }, { ".", false } };
    for (const Case& c : cases) {
        SSoundA sound(0, 0);
        fill(sound, c.name);
        const Bytes bytes = storeRecord(sound);
        Archive ar = Archive::forReading(bytes);
        SSoundA back(0, 0);
        back.Serialize(ar, 20);
        // A refused name is dropped whole, not cut to its last part: "sub/x.wav" reads back as an
        // empty string, not as "x.wav".
        EXPECT_EQ(back.fileName, c.kept ? std::string(c.name) : std::string()) << c.name;
        EXPECT_EQ(back.sampleCount, 44100) << "the fields after the name stay aligned";
        // The path lookup has to agree with the record reader, so that a name kept on loading can
        // also be resolved in the project folder.
        EXPECT_EQ(ProjectFilePath("/p", c.name).has_value(), c.kept) << c.name;
    }
}

TEST(SSoundA, HasNoPlaceOnTheCanvas)
{
    SSoundA sound(0, 1000);
    EXPECT_FALSE(sound.HitTest(0, 0, 0, 0, 100));
    EXPECT_FALSE(sound.HitHandle(0, 0, 0, 0, 100));
    EXPECT_LT(sound.GetBounds(0, 0, 100).right, -9000);
}

TEST(SSoundA, CloneIsNeverGenerated)
{
    SSoundA sound(0, 0);
    fill(sound, "a.wav");
    // An object with definesSound set writes the sound's definition into the movie, as the export
    // test below shows; a clone that kept the flag would claim to do so too.
    sound.generated = 1;
    sound.definesSound = 1;
    const auto clone = sound.Clone();
    auto& copy = static_cast<SSoundA&>(*clone);
    EXPECT_EQ(copy.generated, 0);
    EXPECT_EQ(copy.definesSound, 0);
    EXPECT_EQ(copy.fileName, "a.wav");
    EXPECT_EQ(copy.streaming, 1);
    EXPECT_EQ(copy.rateCode, 2);
    EXPECT_EQ(copy.sampleSizeFlag, 1);
    EXPECT_EQ(copy.role, SOUND_ROLE_CLICK);
    EXPECT_EQ(copy.sampleCount, 44100);
    EXPECT_EQ(copy.startTime, 1000);
}

// Stands in for the user: keeps the values it was offered in seen and hands back answer on
// confirm. On cancel the values stay as they came.
class FakeSoundDialogs : public ObjectDialogs {
public:
    bool confirm = true;
    SoundDialogValues seen;
    SoundDialogValues answer;
    bool RunSoundDialog(SoundDialogValues& values) override
    {
        seen = values;
        if (confirm)
            values = answer;
        return confirm;
    }
};

class FakeStrip : public TimelineStrip {
public:
    int redraws = 0;
    uint32_t GetPosition() const override { return 0; }
    void RedrawObjectRows() override { ++redraws; }
};

TEST(SSoundA, EditTakesTheNameOfTheChosenField)
{
    FakeStrip strip;
    // The strip is a local of this test, so the global pointer must be cleared before it goes out
    // of scope. The checks in between are EXPECTs, which carry on after a failure and so reach the
    // clearing call.
    SetCurrentTimelineStrip(&strip);
    FakeSoundDialogs dialogs;
    SSoundA sound(0, 0);
    fill(sound, "old.wav");
    sound.streaming = 0;
    // hasFile picks the slot of fileNames to take: 0 takes "none.wav", 1 stands for the second
    // slot, where a sound that already has a name shows it.
    dialogs.answer.hasFile = 0;
    dialogs.answer.fileNames = { "none.wav", "file.wav" };
    dialogs.answer.streaming = 1;
    EXPECT_TRUE(sound.Edit(dialogs));
    EXPECT_EQ(dialogs.seen.hasFile, 1);
    EXPECT_EQ(dialogs.seen.fileNames[1], "old.wav");
    EXPECT_EQ(sound.fileName, "none.wav");
    EXPECT_EQ(sound.streaming, 1);
    EXPECT_EQ(strip.redraws, 1);

    dialogs.confirm = false;
    EXPECT_FALSE(sound.Edit(dialogs));
    EXPECT_EQ(sound.fileName, "none.wav");
    EXPECT_EQ(strip.redraws, 1);
    SetCurrentTimelineStrip(nullptr);
}

// A sound object's MP3 added to a stage movie starts at its start time's
// frame at its depth, once defined, and ffmpeg decodes from the movie as long
// a sound as the object's file holds.
TEST(SSoundAExport, StartsItsSoundInTheFrameOfItsStart)
{
    ResetCharacterIds();
    kvtest::TempDir dir;
    const auto wav = dir / "tone.wav", mp3 = dir / "tone.mp3", movie = dir / "m.swf";
    kvtest::makeToneWav(wav, 22050, 1, 16, 1.2);
    RunLame({ "lame", "-h", "--abr", "128", wav.string(), mp3.string() });
    const std::vector<uint8_t> mp3Bytes = kvtest::readFileBytes(mp3);
    const auto scan = ScanMp3Frames(mp3Bytes);
    ASSERT_TRUE(scan);

    // What the export's sound pass writes into its copy: 22 kHz, 16 bits, mono.
    SSoundA first(2300, 2300), second(4000, 4000);
    for (SSoundA* s : { &first, &second }) {
        s->fileName = "tone.wav";
        s->rateCode = 2;
        s->sampleSizeFlag = 1;
        s->role = 0;
        s->sampleCount = int32_t(scan->sampleCount);
    }
    // One definition serves both objects. The first starts earlier, so it carries the flag and the
    // sound is defined before the second starts it.
    first.definesSound = 1;
    const auto sound = MakeSwfSound(first, mp3Bytes);
    ASSERT_NE(sound, nullptr);
    HFStage stage;
    // At 10 frames a second 2300 ms is frame 23 and 4000 ms is frame 40; the last argument of
    // AddToMovie shifts both by 2, to 25 and 42.
    stage.rate = 10;
    EXPECT_TRUE(first.AddToMovie(stage, *sound, nullptr, 3, 2));
    EXPECT_TRUE(second.AddToMovie(stage, *sound, nullptr, 4, 2));
    ASSERT_TRUE(stage.WriteMovie(movie));

    const kvtest::SwfFile swf = kvtest::readSwfFile(movie.string());
    ASSERT_TRUE(swf.ok());
    const auto frames = swf.frames();
    std::vector<size_t> startFrames, defineFrames;
    for (size_t f = 0; f < frames.size(); ++f)
        for (const kvtest::SwfTag* tag : frames[f]) {
            if (tag->code == kvtest::swfcode::StartSound)
                startFrames.push_back(f);
            if (tag->code == kvtest::swfcode::DefineSound)
                defineFrames.push_back(f);
        }
    EXPECT_EQ(startFrames, (std::vector<size_t> { 2 + 23, 2 + 40 }));
    EXPECT_EQ(defineFrames, (std::vector<size_t> { 2 + 23 }));
    const auto sounds = swf.all<kvtest::SwfSound>();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(swf.tagsWithCode(kvtest::swfcode::RemoveObject).size()
            + swf.tagsWithCode(kvtest::swfcode::RemoveObject2).size(),
        0u);
    // The movie must last as long as the MP3 to within 1 ms. Against the 1.2 s tone 0.1 s is
    // allowed, because MP3 encoding pads the sound to whole frames.
    EXPECT_NEAR(kvtest::ffmpegDecodedSeconds(movie), kvtest::ffmpegDecodedSeconds(mp3), 0.001);
    EXPECT_NEAR(kvtest::ffmpegDecodedSeconds(movie), 1.2, 0.1);
}

TEST(SSoundAExport, DataThatIsNotMp3MakesNoSound)
{
    SSoundA sound(0, 0);
    sound.fileName = "noise.wav";
    // The opening of a WAV file, which holds no MP3 frame.
    const std::vector<uint8_t> notMp3 { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E' };
    EXPECT_EQ(MakeSwfSound(sound, notMp3), nullptr);
    EXPECT_EQ(MakeSwfSound(sound, {}), nullptr);
}

} // namespace
} // namespace kv
