// Stage movies read back by readers we did not write: the test-side SWF
// reader, swf-parser, ffprobe and the SWF player in chromium.
#include "swf/hf/hf_stage.h"

#include "../swf_test_records.h"
#include "hf_test_objects.h"
#include "support/same_bytes.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace kv;

namespace {

// Restarts the character numbering before each test and provides a directory for the movies.
class HFStageReadBack : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
    kvtest::TempDir dir;
};

} // namespace

// Builds a movie with a bitmap, placements, a removal, a label and a script, then compares what
// the reader finds with the values set here.
TEST_F(HFStageReadBack, FieldsReadBackAsBuilt)
{
    HFStage stage;
    stage.width = 6400;
    stage.height = 4800;
    stage.rate = 10;
    stage.version = 7;
    // Red is in the low byte, so 0x3366CC reads back as CC, 66, 33.
    stage.GetFrame(0).SetBackgroundColor(0x3366CC);
    auto bitmap = std::make_unique<kvtest::LosslessBitmap>(40, 30);
    // Pixels and id are copied now because the frame takes ownership of the bitmap with the move
    // below.
    const std::vector<uint8_t> pixels = bitmap->Pixels();
    const uint16_t bitmapId = bitmap->CharacterId();
    stage.GetFrame(0).AddTag(std::move(bitmap));

    kvtest::TestObject still;
    still.depth = 2;
    kvtest::TestObject moved;
    // The largest depth that fits the 16-bit field.
    moved.depth = 65535;
    // Scale and rotation are 16.16 fixed point, so 2 * 65536 means 2.0 and -65536 means -1.0. The
    // last two values are the offset in twips, 20 to the pixel: one pixel left, two down.
    moved.matrix = SWFMatrix(true, 2 * 65536, -65536, true, 100, -100, -20, 40);
    stage.GetFrame(1).AddObject(still);
    stage.GetFrame(1).AddObject(moved);
    // UTF-8 for an accented e. The escape ends at the t because that is no hex digit; a letter
    // from a to f there would be read as part of it.
    stage.GetFrame(1).AddTag(std::make_unique<FCTFrameLabel>("\xC3\xA9tape 1"));
    // The object is already defined, so this adds a third placement but no second definition.
    stage.GetFrame(3).AddObject(still);
    stage.GetFrame(3).RemoveObject(moved);
    kvtest::TestStopAction stop;
    // Frame 4 is the highest one used, which makes the movie five frames long; frame 2 stays
    // empty.
    stage.GetFrame(4).AddAction(stop);

    const auto path = dir / "m.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfFile file = kvtest::readSwfFile(path.string());
    ASSERT_TRUE(file.ok()) << file.problems.front();

    EXPECT_EQ(std::string(file.header.signature), "FWS");
    EXPECT_EQ(file.header.version, 7);
    // The length in the header has to match both the size on disk and the number of bytes the
    // reader counted.
    EXPECT_EQ(file.header.fileLength, std::filesystem::file_size(path));
    EXPECT_EQ(file.actualLength, file.header.fileLength);
    // The order is left, right, top, bottom, in twips.
    EXPECT_EQ(file.header.frameSize, (kvtest::SwfRect { 0, 6400, 0, 4800 }));
    EXPECT_EQ(file.frameRate(), 10.0);
    EXPECT_EQ(file.header.frameCount, 5);
    ASSERT_EQ(file.frames().size(), 5u);
    ASSERT_FALSE(file.tags.empty());
    EXPECT_EQ(file.tags.back().code, kvtest::swfcode::End);

    auto backgrounds = file.all<kvtest::SwfBackground>();
    ASSERT_EQ(backgrounds.size(), 1u);
    EXPECT_EQ(backgrounds[0]->color, (kvtest::SwfRgba { 0xCC, 0x66, 0x33, 255 }));

    const kvtest::SwfTag* bitmapTag = file.definition(bitmapId);
    ASSERT_NE(bitmapTag, nullptr);
    EXPECT_EQ(bitmapTag->code, kvtest::swfcode::DefineBitsLossless);
    const kvtest::SwfBitmap* bitmapRead = bitmapTag->as<kvtest::SwfBitmap>();
    ASSERT_NE(bitmapRead, nullptr);
    EXPECT_EQ(bitmapRead->width, 40);
    EXPECT_EQ(bitmapRead->height, 30);
    EXPECT_TRUE(kvtest::SameBytes(bitmapRead->pixels, pixels))
        << "the external block lands where the tag put it";

    // Two placements come from frame 1 and one from frame 3, in file order.
    auto places = file.all<kvtest::SwfPlace>();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0]->depth, 2);
    EXPECT_EQ(places[0]->characterId, uint16_t(still.characterId));
    // An object without a matrix leaves the field out altogether; no identity matrix is written.
    EXPECT_FALSE(places[0]->matrix.has_value());
    EXPECT_FALSE(places[0]->move);
    EXPECT_EQ(places[1]->depth, 65535);
    EXPECT_EQ(places[1]->characterId, uint16_t(moved.characterId));
    ASSERT_TRUE(places[1]->matrix.has_value());
    const kvtest::SwfMatrix expected { 2 * 65536, -65536, 100, -100, -20, 40, true, true };
    EXPECT_EQ(*places[1]->matrix, expected);
    // A player can't show a character that was never defined, so each placed id is looked up among
    // the definitions.
    for (const auto* place : places)
        EXPECT_NE(file.definition(*place->characterId), nullptr) << "placed characters are defined";

    auto removes = file.all<kvtest::SwfRemove>();
    ASSERT_EQ(removes.size(), 1u);
    EXPECT_EQ(removes[0]->depth, 65535);
    EXPECT_EQ(removes[0]->characterId, uint16_t(moved.characterId));

    auto labels = file.all<kvtest::SwfFrameLabel>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->name, "\xC3\xA9tape 1");

    auto scripts = file.all<kvtest::SwfDoAction>();
    ASSERT_EQ(scripts.size(), 1u);
    ASSERT_EQ(scripts[0]->actions.size(), 1u);
    // 0x07 is ActionStop.
    EXPECT_EQ(scripts[0]->actions[0].code, 0x07);
    // The script stands in the last frame.
    ASSERT_EQ(file.frames()[4].size(), 1u);
    // The reader's frame lists leave out ShowFrame, so the script is the single entry here.
    EXPECT_EQ(file.frames()[4][0]->code, kvtest::swfcode::DoAction);
}

// SetUp runs once, before both rounds, so the second movie starts at id 1 again only if the stage
// itself restarts the numbering.
TEST_F(HFStageReadBack, TwoMoviesInARowBothStartAtIdOne)
{
    for (int round = 0; round < 2; ++round) {
        HFStage stage;
        // New objects in each round: used again, they would still count as defined and the second
        // movie would have no definitions.
        kvtest::TestObject a, b;
        b.depth = 2;
        stage.GetFrame(0).AddObject(a);
        stage.GetFrame(1).AddObject(b);
        const auto path = dir / std::string("m").append(std::to_string(round)).append(".swf");
        ASSERT_TRUE(stage.WriteMovie(path));
        const kvtest::SwfFile file = kvtest::readSwfFile(path.string());
        ASSERT_TRUE(file.ok());
        std::vector<uint16_t> ids;
        // Tags that define no character give no id and are passed over, so the list holds the
        // definitions in file order.
        for (const auto& tag : file.tags)
            if (auto id = kvtest::definedCharacterId(tag))
                ids.push_back(*id);
        EXPECT_EQ(ids, (std::vector<uint16_t> { 1, 2 })) << "movie " << round;
    }
}

TEST_F(HFStageReadBack, FfprobeFindsTheBitmap)
{
    HFStage stage;
    stage.GetFrame(0).SetBackgroundColor(0x3366CC);
    stage.GetFrame(0).AddTag(std::make_unique<kvtest::LosslessBitmap>(40, 30));
    // Asking for a frame is enough to create it; this makes the movie ten frames long.
    stage.GetFrame(9);
    const auto path = dir / "m.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::FfprobeResult probe = kvtest::ffprobeStreams(path, false);
    ASSERT_TRUE(probe.ok) << probe.error;
    EXPECT_EQ(probe.formatName, "swf");
    // The bitmap is the one stream found; the background colour doesn't count as one.
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].width, 40);
    EXPECT_EQ(probe.streams[0].height, 30);
}

TEST_F(HFStageReadBack, PlayerShowsTheBackgroundAtStageSize)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    HFStage stage;
    // Stage sizes are in twips, 20 to the pixel, so the player has to report 200 x 100.
    stage.width = 200 * 20;
    stage.height = 100 * 20;
    stage.rate = 10;
    stage.version = 7;
    stage.GetFrame(0).SetBackgroundColor(0x3366CC);
    kvtest::TestStopAction stop;
    // Stops the movie in its fourth and last frame, so it doesn't loop while the player runs.
    stage.GetFrame(3).AddAction(stop);
    const auto path = dir / "bg.swf";
    ASSERT_TRUE(stage.WriteMovie(path));

    const kvtest::SwfParserResult parsed = kvtest::runSwfParser(path);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.frameCount, 4);
    EXPECT_EQ(parsed.tagCounts.at("ShowFrame"), 4);
    EXPECT_EQ(parsed.tagCounts.at("SetBackgroundColor"), 1);

    const kvtest::SwfPlayResult played = kvtest::playSwf(path, { 200, 100 }, { 0, 500 });
    ASSERT_TRUE(played.ok) << played.error;
    // Looked up as plain text in the metadata, so the player's spelling without spaces matters.
    for (const char* field : { "\"numFrames\":4", "\"width\":200", "\"height\":100", "\"frameRate\":10" })
        EXPECT_NE(played.metadataJson.find(field), std::string::npos)
            << field << " in " << played.metadataJson;
    for (const QImage& shot : played.images) {
        ASSERT_EQ(shot.size(), QSize(200, 100));
        // Differing pixels are counted first and compared once; a check per pixel could print
        // 20000 failures for one wrong picture.
        int other = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                other += shot.pixel(x, y) != qRgb(0xCC, 0x66, 0x33);
        EXPECT_EQ(other, 0);
    }
}
