/*
 * Checks which bytes of an MP3 file are kept as sound data, and how a sound object turns them into
 * one definition and any number of starts. The table test calls the frame scanner directly, with
 * tags and damage around known frames. The fixture tests add sounds to a stage, write it to a
 * temporary directory and look at the tags that come back from the reader. They rely on the
 * object's characterId and defined members, which decide whether adding it writes a definition.
 */
#include "swf/hf/hf_sound.h"

#include "hf_sound_test_frames.h"
#include "support/same_bytes.h"
#include "support/swf_handmade.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <string>

using namespace kv;
using kvtest::Bytes;

namespace {

// Gives each test fresh character ids and a directory of its own, so ids and files of one test
// don't show up in another.
class HFSoundTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }

    // Writes the stage and parses the result. The checks are EXPECT because ASSERT can't be used
    // in a function that returns a value, so a file with problems is still returned to the test.
    kvtest::SwfFile Write(HFStage& stage)
    {
        const auto path = dir / "sound.swf";
        EXPECT_TRUE(stage.WriteMovie(path));
        kvtest::SwfFile file = kvtest::readSwfFile(path.string());
        EXPECT_TRUE(file.ok()) << file.problems.front();
        return file;
    }

    kvtest::TempDir dir;
};

// Puts a marker such as "TAG" at the start of a block of exactly `size` bytes, padded with spaces.
// A longer text would be cut.
Bytes Text(const std::string& s, size_t size)
{
    Bytes out(s.begin(), s.end());
    out.resize(size, ' ');
    return out;
}

} // namespace

TEST(Mp3AudioFrames, KeepsTheWholeFramesAndRefusesTheRest)
{
    const Bytes frames = kvtest::mp3Frames(kvtest::kMp3At11k, 3);
    // The tenth byte is the size of the tag body: 10 header bytes and 20 body bytes make the 30
    // set below, which is why the tag-only case fails at byte 30.
    Bytes id3v2 = { 'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20 };
    id3v2.resize(30, 0);
    // 50 of the 104 bytes of a frame: the header is whole, the body is not.
    const Bytes cutFrame(frames.begin(), frames.begin() + 50);
    // A cut frame is dropped at the end but refused when it is the first. In the damaged case two
    // frames take 2 * 104 = 208 bytes, where the scan fails; with 20 stray bytes and three more
    // frames the total is 540.
    struct Case {
        const char* name;
        Bytes data;
        bool ok;
        // Part of the expected message; not looked at when ok is true.
        const char* error;
    } cases[] = {
        { "bare frames", frames, true, "" },
        { "ID3v2 before, ID3v1 after", kvtest::concat({ id3v2, frames, Text("TAG", 128) }), true, "" },
        { "APE tag after", kvtest::concat({ frames, Text("APETAGEX", 64) }), true, "" },
        { "Lyrics3 tag after", kvtest::concat({ frames, Text("LYRICSBEGIN", 40) }), true, "" },
        { "last frame cut off", kvtest::concat({ frames, cutFrame }), true, "" },
        { "empty", {}, false, "not MP3 data: no MPEG audio Layer III frame at byte 0" },
        { "a WAVE file", Text("RIFF", 64), false, "not MP3 data" },
        { "only a tag", id3v2, false, "not MP3 data: no MPEG audio Layer III frame at byte 30" },
        { "first frame cut off", cutFrame, false, "not MP3 data" },
        { "damaged after two frames",
            kvtest::concat({ Bytes(frames.begin(), frames.begin() + 208), Bytes(20, 0x55), frames }), false,
            "damaged: no MPEG audio frame at byte 208 of 540" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ok) {
            auto kept = Mp3AudioFrames(c.data);
            EXPECT_TRUE(kvtest::SameBytes(Bytes(kept.begin(), kept.end()), frames));
            continue;
        }
        try {
            Mp3AudioFrames(c.data);
            // Reached when nothing was thrown; without it, wrongly accepted data would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const SWFError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST_F(HFSoundTest, OneDefinitionAndAStartSoundPerFrame)
{
    const Bytes frames = kvtest::mp3Frames(kvtest::kMp3At22k, 4);
    // An ID3v2 tag of 12 bytes: the ten-byte header and a body of two.
    Bytes file = { 'I', 'D', '3', 4, 0, 0, 0, 0, 0, 2, 0, 0 };
    file.insert(file.end(), frames.begin(), frames.end());

    HFStage stage;
    stage.rate = 10;
    HFSound sound(2, true, false, 4 * 576, file);
    for (uint32_t frame : { 0u, 3u, 5u })
        stage.GetFrame(frame).AddObject(sound);
    const kvtest::SwfFile swf = Write(stage);

    auto defines = swf.all<kvtest::SwfSound>();
    ASSERT_EQ(defines.size(), 1u);
    EXPECT_EQ(defines[0]->id, sound.characterId);
    EXPECT_EQ(defines[0]->format, 2);
    EXPECT_EQ(defines[0]->rate, 2);
    EXPECT_EQ(defines[0]->sampleCount, 4u * 576);
    // The ID3v2 tag stays out: SeekSamples, then the frames alone.
    EXPECT_EQ(defines[0]->data, kvtest::concat({ { 0, 0 }, frames }));

    const auto list = swf.frames();
    // The highest frame used is 5, so there are six, with 1, 2 and 4 holding no start.
    ASSERT_EQ(list.size(), 6u);
    for (uint32_t f = 0; f < list.size(); ++f) {
        int starts = 0;
        for (const kvtest::SwfTag* tag : list[f]) {
            if (const auto* start = tag->as<kvtest::SwfStartSound>()) {
                ++starts;
                EXPECT_EQ(start->soundId, sound.characterId);
                EXPECT_EQ(start->info.flags, 0x10); // SyncNoMultiple alone
                // Two bytes of sound id and one of flags: no loop count, in or out point or
                // envelope follows.
                EXPECT_EQ(tag->body.size(), 3u);
            }
        }
        // The comparisons bind tighter than the conditional, so this expects 1 in the three chosen
        // frames and 0 elsewhere.
        EXPECT_EQ(starts, f == 0 || f == 3 || f == 5 ? 1 : 0) << "frame " << f;
    }
    // The definition comes before the first start.
    EXPECT_EQ(list[0].front()->code, kvtest::swfcode::DefineSound);
}

TEST_F(HFSoundTest, AnAlreadyDefinedSoundOnlyStarts)
{
    HFStage stage;
    HFSound first(1, true, false, 576, kvtest::mp3Frames(kvtest::kMp3At11k, 1));
    stage.GetFrame(0).AddObject(first);
    // A second object for the same sound, told the sound is in the movie.
    HFSound again(1, true, false, 576, kvtest::mp3Frames(kvtest::kMp3At11k, 1));
    // Both members must be set before AddObject: the id says which sound to start, the flag keeps
    // a second definition out of the movie.
    again.characterId = first.characterId;
    again.defined = true;
    stage.GetFrame(1).AddObject(again);
    const kvtest::SwfFile swf = Write(stage);

    EXPECT_EQ(swf.all<kvtest::SwfSound>().size(), 1u);
    auto starts = swf.all<kvtest::SwfStartSound>();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0]->soundId, first.characterId);
    EXPECT_EQ(starts[1]->soundId, first.characterId);
    EXPECT_TRUE(swf.definition(first.characterId));
}

TEST_F(HFSoundTest, RefusesDataThatIsNotMp3)
{
    // A proper start of a WAVE file, so the refusal doesn't depend on random bytes.
    const Bytes wave = { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E' };
    EXPECT_THROW(HFSound(1, true, false, 0, wave), SWFError);
}
