/*
 * Checks the stage down to the byte: objects, actions and background colours go into frames,
 * WriteMovie turns them into a file, and the file is compared as hex with a string built in the
 * test. Other tests cover refused frame numbers and placements, long movies split into clips, and
 * failed writes. Writing empties the stage whether it succeeds or not. Character ids come from a
 * numbering shared between stages, so the fixture resets it before each test.
 */
#include "swf/hf/hf_stage.h"

#include "../swf_bytes.h"
#include "../swf_test_records.h"
#include "hf_test_objects.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_action.h"
#include "swf/hf/hf_object.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"

#include <gtest/gtest.h>

#include <string>

using namespace kv;
using kvtest::Hex;

namespace {

// The file the stage writes at its default size (11000 x 8000 twips, rate
// 12, version 6): header, the given frames' bytes, End.
std::string DefaultMovieHex(uint16_t frameCount, const std::string& tags)
{
    // The header takes 21 bytes and End two. Each byte of `tags` is two digits and a space, except
    // that the last has no space, hence the + 1: "40 00" gives (5 + 1) / 3 = 2 and a file of 25
    // bytes.
    const size_t length = 21 + (tags.size() + 1) / 3 + 2;
    char head[64];
    std::snprintf(head, sizeof head, "46 57 53 06 %02X %02X 00 00 78 00 05 5F 00 00 0F A0 00 00 0C %02X %02X",
        unsigned(length & 0xFF), unsigned(length >> 8), frameCount & 0xFF, frameCount >> 8);
    return std::string(head) + " " + tags + " 00 00";
}

// Joins the copies with single spaces and none at the ends, as the length calculation above
// expects.
std::string Repeat(const std::string& item, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += (out.empty() ? "" : " ") + item;
    return out;
}

class HFStageTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
    // Writes to the same name each time, so a second call in a test replaces the first file. The
    // stage is empty afterwards.
    std::string WriteAndRead(HFStage& stage)
    {
        EXPECT_TRUE(stage.WriteMovie(dir / "m.swf"));
        return Hex(kvtest::ReadFileBytes(dir / "m.swf"));
    }
    kvtest::TempDir dir;
};

} // namespace

TEST_F(HFStageTest, FramesAreCreatedAheadAndEveryFrameEndsWithOneShowFrame)
{
    HFStage stage;
    stage.GetFrame(0);
    EXPECT_EQ(stage.frameCount(), 1u);
    // Slots run ahead of the frames in use: index 0 gives 8 and index 20 gives 28. Only the frames
    // counted by frameCount are written.
    EXPECT_EQ(stage.frameSlotCount(), 8u);

    HFStage longer;
    longer.GetFrame(20);
    // Going back to an earlier frame must not shorten the movie.
    longer.GetFrame(3);
    EXPECT_EQ(longer.frameCount(), 21u);
    EXPECT_EQ(longer.frameSlotCount(), 28u);
    EXPECT_EQ(WriteAndRead(longer), DefaultMovieHex(21, Repeat("40 00", 21)));
    EXPECT_EQ(longer.frameCount(), 0u);
    EXPECT_EQ(longer.frameSlotCount(), 0u);

    // This stage was filled before the other one was written and must still have its frame.
    EXPECT_EQ(WriteAndRead(stage), DefaultMovieHex(1, "40 00"));
}

TEST_F(HFStageTest, ObjectIsDefinedOnceAndPlacedWhereAdded)
{
    HFStage stage;
    kvtest::TestObject shape;
    shape.depth = 4;
    // Ids follow the order of the AddObject calls, not of the frames: shape gets 1 here although
    // it first appears in frame 2, moved gets 2 and buttonState 3.
    stage.GetFrame(2).AddObject(shape);
    stage.GetFrame(5).AddObject(shape);
    stage.GetFrame(5).RemoveObject(shape);

    kvtest::TestObject moved;
    moved.matrix = SWFMatrix(false, 0, 0, false, 0, 0, 20, 40);
    stage.GetFrame(0).SetBackgroundColor(0xFF332211u);
    stage.GetFrame(0).AddObject(moved);

    kvtest::TestObject buttonState;
    buttonState.defineOnly = true;
    stage.GetFrame(1).AddObject(buttonState);

    kvtest::TestStopAction stop;
    stage.GetFrame(1).AddAction(stop);

    // Each tag starts with a little-endian word of code * 64 + length: 43 02 is 0x0243 = 9 * 64 +
    // 3, a background colour with three bytes.
    const std::string frame0 = "43 02 11 22 33" // background, alpha byte ignored
                               " 82 01 02 00" // moved's definition: id 2
                               " 88 06 06 01 00 02 00 0E 51 40" // placed with its matrix
                               " 40 00";
    const std::string frame1 = "82 01 03 00 02 03 07 00 40 00"; // defined, not placed; the script
    const std::string frame2 = "82 01 01 00 85 06 02 04 00 01 00 40 00"; // id 1 at depth 4, no matrix
    // No definition here, as frame 2 already has it. The removal, 44 01, names id 1 and then depth
    // 4.
    const std::string frame5 = "85 06 02 04 00 01 00 44 01 01 00 04 00 40 00"; // placed again, removed
    // The two lone 40 00 are frames 3 and 4, which were never asked for but lie before frame 5.
    EXPECT_EQ(WriteAndRead(stage),
        DefaultMovieHex(6, frame0 + " " + frame1 + " " + frame2 + " 40 00 40 00 " + frame5));
}

TEST_F(HFStageTest, AbsurdFrameNumbersAreRefusedWithoutAllocating)
{
    HFStage stage;
    // -100 becomes 4294967196, and dividing by 100 gives frame 42949671.
    const uint32_t beforeStart = uint32_t(-100) / 100; // a time before the start, as unsigned
    EXPECT_THROW(stage.GetFrame(beforeStart), SWFError);
    // The largest index is a case of its own: a frame count of index + 1 would wrap to 0.
    EXPECT_THROW(stage.GetFrame(0xFFFFFFFFu), SWFError);
    EXPECT_THROW(stage.GetFrame(HFStage::kMaxFrameCount), SWFError);
    EXPECT_EQ(stage.frameCount(), 0u);
    EXPECT_EQ(stage.frameSlotCount(), 0u);
}

TEST_F(HFStageTest, PlacementsOutside16BitsAreRefused)
{
    HFStage stage;
    kvtest::TestObject deep;
    // One more than a 16-bit depth can hold; cut to 16 bits it would turn into depth 0.
    deep.depth = 65536;
    EXPECT_THROW(stage.GetFrame(0).AddObject(deep), SWFError);
    kvtest::TestObject undefined;
    undefined.defined = true; // claims a definition it never made: id -1
    EXPECT_THROW(stage.GetFrame(0).AddObject(undefined), SWFError);
}

TEST_F(HFStageTest, LongMovieIsWrittenAsClips)
{
    HFStage stage;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    // Index 15999 makes a movie of 16000 frames.
    stage.GetFrame(15999);
    EXPECT_TRUE(stage.WriteMovie(dir / "long.swf"));
    EXPECT_EQ(stage.frameCount(), 0u);
    // The first frame, then one frame per clip.
    const std::vector<uint8_t> file = kvtest::ReadFileBytes(dir / "long.swf");
    ASSERT_GT(file.size(), 21u);
    // The frame count is the last header field, at bytes 19 and 20, low byte first. 41 is the
    // first frame plus 40 clips.
    EXPECT_EQ(file[19] | file[20] << 8, 41);
}

TEST_F(HFStageTest, FailedWriteReportsFalseAndEmptiesTheStage)
{
    HFStage stage;
    stage.GetFrame(3);
    // The directory "missing" was never made, so the file can't be created. The result is false,
    // not an exception.
    EXPECT_FALSE(stage.WriteMovie(dir / "missing" / "m.swf"));
    EXPECT_EQ(stage.frameCount(), 0u);
}

TEST_F(HFStageTest, DestroyingAStageStartsTheNextMovieAtIdOne)
{
    {
        // Never written, so the restart at id 1 has to come from its destructor at the end of this
        // block.
        HFStage abandoned;
        kvtest::TestObject shape;
        abandoned.GetFrame(0).AddObject(shape);
        EXPECT_EQ(shape.characterId, 1);
    }
    HFStage next;
    kvtest::TestObject shape;
    next.GetFrame(0).AddObject(shape);
    EXPECT_EQ(shape.characterId, 1);
}
