#include "swf/hf/hf_stage.h"

#include "../swf_bytes.h"
#include "../swf_test_records.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_action.h"
#include "swf/hf/hf_object.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <zlib.h>

using namespace kv;
using kvtest::Hex;

namespace {

// Defines itself with one definition tag (code 6, body: its id).
class TestObject : public HFObject {
public:
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override
    {
        if (!defined) {
            auto tag = std::make_unique<kvtest::FakeDefinition>(nullptr, 0);
            characterId = tag->CharacterId();
            frame.AddTag(std::move(tag));
            defined = true;
        }
        if (!defineOnly)
            Place(frame, stage);
    }
    bool HasMatrix() const override { return matrix.has_value(); }
    std::optional<SWFMatrix> GetMatrix() const override { return matrix; }

    std::optional<SWFMatrix> matrix;
};

// A DefineBitsLossless (code 20) of a small 32-bit picture, so that the movie
// holds something media readers recognise. The pixels are held by the tag.
class LosslessBitmap : public FDT {
public:
    LosslessBitmap(uint16_t width, uint16_t height)
        : FDT(NextCharacterId())
        , m_width(width)
        , m_height(height)
    {
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (i % 4 == 0) ? 0xFF : uint8_t(i * 13);
        uLongf packedSize = compressBound(uLong(pixels.size()));
        m_packed.resize(packedSize);
        compress2(m_packed.data(), &packedSize, pixels.data(), uLong(pixels.size()), 9);
        m_packed.resize(packedSize);
    }
    uint16_t TagCode() const override { return 20; }
    void Write(SWFStream& s) const override
    {
        SWFStream body;
        body.WriteWord(m_characterId);
        body.WriteByte(5);
        body.WriteWord(m_width);
        body.WriteWord(m_height);
        body.AppendExternal(m_packed.data(), uint32_t(m_packed.size()));
        s.WriteTag(TagCode(), body.Size(), &body);
    }

private:
    uint16_t m_width;
    uint16_t m_height;
    std::vector<uint8_t> m_packed;
};

class TestStopAction : public HFAction {
public:
    void AddToList(ButtonCondAction&) override { }
    void AddToDoAction(FCTDoAction& doAction) override
    {
        doAction.AddAction(std::make_unique<kvtest::FakeAction>(std::vector<uint8_t> { 0x07 }));
    }
};

// The file the stage writes at its default size (11000 x 8000 twips, rate
// 12, version 6): header, the given frames' bytes, End.
std::string DefaultMovieHex(uint16_t frameCount, const std::string& tags)
{
    const size_t length = 21 + (tags.size() + 1) / 3 + 2;
    char head[64];
    std::snprintf(head, sizeof head, "46 57 53 06 %02X %02X 00 00 78 00 05 5F 00 00 0F A0 00 00 0C %02X %02X",
        unsigned(length & 0xFF), unsigned(length >> 8), frameCount & 0xFF, frameCount >> 8);
    return std::string(head) + " " + tags + " 00 00";
}

// Runs a program with an argument list, its output sent to a file; returns
// its exit status, or -1 when it could not be started.
int RunProgram(std::vector<std::string> args, const std::filesystem::path& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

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
    EXPECT_EQ(stage.frameSlotCount(), 8u);

    HFStage longer;
    longer.GetFrame(20);
    longer.GetFrame(3);
    EXPECT_EQ(longer.frameCount(), 21u);
    EXPECT_EQ(longer.frameSlotCount(), 28u);
    EXPECT_EQ(WriteAndRead(longer), DefaultMovieHex(21, Repeat("40 00", 21)));
    EXPECT_EQ(longer.frameCount(), 0u);
    EXPECT_EQ(longer.frameSlotCount(), 0u);

    EXPECT_EQ(WriteAndRead(stage), DefaultMovieHex(1, "40 00"));
}

TEST_F(HFStageTest, ObjectIsDefinedOnceAndPlacedWhereAdded)
{
    HFStage stage;
    TestObject shape;
    shape.depth = 4;
    stage.GetFrame(2).AddObject(shape);
    stage.GetFrame(5).AddObject(shape);
    stage.GetFrame(5).RemoveObject(shape);

    TestObject moved;
    moved.matrix = SWFMatrix(false, 0, 0, false, 0, 0, 20, 40);
    stage.GetFrame(0).SetBackgroundColor(0xFF332211u);
    stage.GetFrame(0).AddObject(moved);

    TestObject buttonState;
    buttonState.defineOnly = true;
    stage.GetFrame(1).AddObject(buttonState);

    TestStopAction stop;
    stage.GetFrame(1).AddAction(stop);

    const std::string frame0 = "43 02 11 22 33" // background, alpha byte ignored
                               " 82 01 02 00" // moved's definition: id 2
                               " 88 06 06 01 00 02 00 0E 51 40" // placed with its matrix
                               " 40 00";
    const std::string frame1 = "82 01 03 00 02 03 07 00 40 00"; // defined, not placed; the script
    const std::string frame2 = "82 01 01 00 85 06 02 04 00 01 00 40 00"; // id 1 at depth 4, no matrix
    const std::string frame5 = "85 06 02 04 00 01 00 44 01 01 00 04 00 40 00"; // placed again, removed
    EXPECT_EQ(WriteAndRead(stage),
        DefaultMovieHex(6, frame0 + " " + frame1 + " " + frame2 + " 40 00 40 00 " + frame5));
}

TEST_F(HFStageTest, AbsurdFrameNumbersAreRefusedWithoutAllocating)
{
    HFStage stage;
    const uint32_t beforeStart = uint32_t(-100) / 100; // a time before the start, as unsigned
    EXPECT_THROW(stage.GetFrame(beforeStart), SWFError);
    EXPECT_THROW(stage.GetFrame(0xFFFFFFFFu), SWFError);
    EXPECT_THROW(stage.GetFrame(HFStage::kMaxFrameCount), SWFError);
    EXPECT_EQ(stage.frameCount(), 0u);
    EXPECT_EQ(stage.frameSlotCount(), 0u);
}

TEST_F(HFStageTest, PlacementsOutside16BitsAreRefused)
{
    HFStage stage;
    TestObject deep;
    deep.depth = 65536;
    EXPECT_THROW(stage.GetFrame(0).AddObject(deep), SWFError);
    TestObject undefined;
    undefined.defined = true; // claims a definition it never made: id -1
    EXPECT_THROW(stage.GetFrame(0).AddObject(undefined), SWFError);
}

TEST_F(HFStageTest, MovieTooLongIsRefusedAndTheStageKeptIntact)
{
    HFStage stage;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    stage.GetFrame(15999);
    EXPECT_THROW(stage.WriteMovie(dir / "long.swf"), SWFError);
    EXPECT_FALSE(std::filesystem::exists(dir / "long.swf"));
    EXPECT_EQ(stage.frameCount(), 16000u);
    EXPECT_EQ(stage.GetFrame(0).Tags().size(), 1u);
}

TEST_F(HFStageTest, FailedWriteReportsFalseAndEmptiesTheStage)
{
    HFStage stage;
    stage.GetFrame(3);
    EXPECT_FALSE(stage.WriteMovie(dir / "missing" / "m.swf"));
    EXPECT_EQ(stage.frameCount(), 0u);
}

TEST_F(HFStageTest, DestroyingAStageStartsTheNextMovieAtIdOne)
{
    {
        HFStage abandoned;
        TestObject shape;
        abandoned.GetFrame(0).AddObject(shape);
        EXPECT_EQ(shape.characterId, 1);
    }
    HFStage next;
    TestObject shape;
    next.GetFrame(0).AddObject(shape);
    EXPECT_EQ(shape.characterId, 1);
}

TEST_F(HFStageTest, FfprobeReadsAStageMovie)
{
    HFStage stage;
    stage.rate = 10;
    stage.width = 6400;
    stage.height = 4800;
    stage.version = 7;
    stage.GetFrame(0).SetBackgroundColor(0x3366CC);
    stage.GetFrame(0).AddTag(std::make_unique<LosslessBitmap>(40, 30));
    TestObject shape;
    for (uint32_t f = 2; f < 5; ++f)
        stage.GetFrame(f).AddObject(shape);
    stage.GetFrame(9);
    const auto path = dir / "stage.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const std::vector<uint8_t> file = kvtest::ReadFileBytes(path);
    const auto output = dir / "out";
    EXPECT_EQ(RunProgram({ "ffprobe", "-v", "error", path.string() }, output), 0) << Hex(file);
    const std::vector<uint8_t> complaints = kvtest::ReadFileBytes(output);
    EXPECT_EQ(std::string(complaints.begin(), complaints.end()), "");
    ASSERT_EQ(RunProgram({ "ffprobe", "-v", "error", "-show_entries", "stream=width,height", "-of", "csv=p=0",
                             path.string() },
                  output),
        0);
    const std::vector<uint8_t> size = kvtest::ReadFileBytes(output);
    EXPECT_EQ(std::string(size.begin(), size.end()), "40,30\n") << "the bitmap is found where it was written";
}
