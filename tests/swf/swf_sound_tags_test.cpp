/*
 * Checks the tags for event sounds, sound streams and sound starts in two ways: against literal
 * record bytes, and through a reader that takes the written record apart again. ReadOneTag joins
 * the two sides: it writes a tag, closes the list with an End tag and returns the first record.
 * DefineSound ids come from a shared counter, so the fixture resets it around each test.
 */
#include "swf/swf_sound_tags.h"

#include "support/swf_reader.h"
#include "support/swf_tag_decoder.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace kv;
using kvtest::TagHex;

namespace {

// Resetting on the way out too leaves the counter at its start for tests that do not reset it
// themselves.
class SoundTags : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
    void TearDown() override { ResetCharacterIds(); }
};

// The record the tag writes, read by the test-side reader; no problems allowed.
kvtest::SwfTag ReadOneTag(const kv::FObj& tag)
{
    SWFStream out;
    tag.Write(out);
    std::vector<uint8_t> bytes = out.ToBytes();
    bytes.insert(bytes.end(), { 0, 0 }); // End
    std::vector<std::string> problems;
    // The tag and the End make two records. The problem text below is read only on failure, when
    // the list has an entry.
    auto tags = kvtest::readSwfTagList(bytes, 0, 7, 0, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(tags.size(), 2u);
    return tags.empty() ? kvtest::SwfTag {} : tags.front();
}

} // namespace

TEST_F(SoundTags, Bytes)
{
    const std::vector<uint8_t> mp3 = { 0xFF, 0xE3, 0x20 };
    auto block
        = std::make_shared<const std::vector<uint8_t>>(std::vector<uint8_t> { 0x40, 0x02, 0x00, 0x00, 0xFF });
    // Built in the order listed, so the two MP3 sounds take ids 1 and 2; moving them changes the
    // expected bytes. A record starts with code << 6 | length, low byte first: code 14 with 12
    // body bytes is 0x038C, so 8C 03.
    struct Case {
        const char* name;
        std::unique_ptr<FObj> tag;
        const char* bytes;
    } cases[] = {
        // Id 1; MP3 (2), 22 kHz (2), 16-bit, mono: 0010 10 1 0 = 0x2A; 1152
        // samples; SeekSamples 0 before the MP3 bytes.
        { "MP3 event sound, 22 kHz 16-bit mono",
            std::make_unique<FDTDefineSoundMP3>(2, true, false, 1152, mp3),
            "8C 03 01 00 2A 80 04 00 00 00 00 FF E3 20" },
        // 0010 11 1 1 = 0x2F.
        { "MP3 event sound, 44 kHz 16-bit stereo", std::make_unique<FDTDefineSoundMP3>(3, true, true, 0, mp3),
            "8C 03 02 00 2F 00 00 00 00 00 00 FF E3 20" },
        // Playback 6, then MP3 (2), 11 kHz (1), 16-bit, mono: 0x26; 1152
        // samples per frame; LatencySeek 0.
        { "stream head, 11 kHz 16-bit mono MP3",
            std::make_unique<FDTSoundStreamHead>(6, kSoundFormatMp3, 1, true, false, 1152),
            "86 04 06 26 80 04 00 00" },
        { "stream head, 22 kHz stereo MP3",
            std::make_unique<FDTSoundStreamHead>(6, kSoundFormatMp3, 2, true, true, 2205),
            "86 04 06 2B 9D 08 00 00" },
        // Only MP3 streams carry LatencySeek.
        { "stream head, ADPCM",
            std::make_unique<FDTSoundStreamHead>(6, kSoundFormatAdpcm, 1, true, false, 1102),
            "84 04 06 16 4E 04" },
        { "stream block", std::make_unique<FDTSoundStreamBlock>(block), "C5 04 40 02 00 00 FF" },
        { "start sound of the system",
            std::make_unique<FCTStartSound>(
                1, SoundInfo(SoundInfo::kSyncNoMultiple, false, false, false, 0, 0, 0)),
            "C3 03 01 00 10" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TagHex(*c.tag), c.bytes) << c.name;
        kvtest::SwfTag read = ReadOneTag(*c.tag);
        EXPECT_EQ(read.code, c.tag->TagCode()) << c.name;
    }
}

TEST_F(SoundTags, DefineSoundReadsBackWithItsData)
{
    // 1000 MP3 bytes: 1002 data bytes (two zero bytes first), a body of
    // 2 + 1 + 4 + 1002 bytes under a long record header.
    std::vector<uint8_t> mp3(1000);
    // The pattern repeats only after 256 bytes, so data shifted by a few bytes would not compare
    // equal.
    for (size_t i = 0; i < mp3.size(); ++i)
        mp3[i] = uint8_t(i * 7 + 1);
    FDTDefineSoundMP3 tag(1, true, false, 576 * 5, mp3);
    EXPECT_EQ(tag.Data().size(), 1002u);

    kvtest::SwfTag read = ReadOneTag(tag);
    EXPECT_TRUE(read.longHeader);
    // These 1009 bytes do not fit a short header, whose 6-bit length ends at 62; the value 63
    // announces a 32-bit length.
    EXPECT_EQ(read.body.size(), 2u + 1 + 4 + 1002);
    const auto* sound = read.as<kvtest::SwfSound>();
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->id, tag.CharacterId());
    EXPECT_EQ(sound->format, 2);
    EXPECT_EQ(sound->rate, 1);
    EXPECT_TRUE(sound->sixteenBit);
    EXPECT_FALSE(sound->stereo);
    EXPECT_EQ(sound->sampleCount, 576u * 5);
    ASSERT_EQ(sound->data.size(), 1002u);
    EXPECT_EQ(sound->data[0], 0);
    EXPECT_EQ(sound->data[1], 0);
    EXPECT_TRUE(std::equal(mp3.begin(), mp3.end(), sound->data.begin() + 2));

    // Every DefineSound takes its own id.
    FDTDefineSoundMP3 second(1, true, false, 0, mp3);
    EXPECT_EQ(second.CharacterId(), tag.CharacterId() + 1);
}

TEST_F(SoundTags, StreamHeadReadsBack)
{
    // The 6 holds packed playback bits, 01 1 0: rate code 1, 16-bit, mono. The next four arguments
    // give the stream's own format, rate, sample size and channels.
    FDTSoundStreamHead head(6, kSoundFormatMp3, 1, true, false, 1102);
    const kvtest::SwfTag tag = ReadOneTag(head);
    const auto* read = tag.as<kvtest::SwfStreamHead>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->playbackRate, 1);
    EXPECT_TRUE(read->playbackSixteenBit);
    EXPECT_FALSE(read->playbackStereo);
    EXPECT_EQ(read->format, 2);
    EXPECT_EQ(read->rate, 1);
    EXPECT_TRUE(read->sixteenBit);
    EXPECT_FALSE(read->stereo);
    EXPECT_EQ(read->sampleCount, 1102);
    EXPECT_EQ(read->latencySeek, 0);
}

TEST_F(SoundTags, StreamBlockIsWrittenFromSharedBytes)
{
    auto bytes = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>(300, 0x5A));
    auto tag = std::make_unique<FDTSoundStreamBlock>(bytes);
    // Watches the block without keeping it alive, so it would expire if the tag held no share.
    std::weak_ptr<std::vector<uint8_t>> watch = bytes;
    bytes.reset(); // the maker lets go; the tag keeps the block alive
    ASSERT_FALSE(watch.expired());
    SWFStream out;
    // The stream refers to the block, so the tag must live until ToBytes has gathered the bytes.
    tag->Write(out);
    EXPECT_EQ(out.ExternalCount(), 1u); // referenced, not copied
    // 300 bytes need the long header: 2 bytes with code and marker, then 4 of length.
    EXPECT_EQ(out.ToBytes().size(), 6u + 300);
    EXPECT_THROW(FDTSoundStreamBlock { nullptr }, SWFError);
}
