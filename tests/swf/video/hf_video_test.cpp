/*
 * Checks the Screen Video encoder down to its bytes. A scene is painted on a canvas and handed
 * over as a picture with DrawImage, and AddFrame turns what changed into a VideoFrame tag in a
 * stage frame. The tests then look at that tag directly, or write the movie, read it back and
 * compare the unpacked blocks with the canvas. Init has to come before the other calls, and
 * AddToFrame defines and places the stream. The character id counter is shared between tests, so
 * the fixture resets it before and after each one.
 */
#include "swf/video/hf_video.h"

#include "../swf_bytes.h"
#include "core/imaging/surface.h"
#include "screen_scene.h"
#include "screen_video_packet.h"
#include "support/same_bytes.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_error.h"
#include "swf/swf_tag.h"
#include "swf/video/video_frame_tag.h"
#include "swf/video/video_stream_tag.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kv;
using kvtest::Bgr;
using kvtest::pictureOf;
using kvtest::ScreenCanvas;

namespace {

// The pixels of a block as Screen Video stores them: bottom row first.
std::vector<uint8_t> blockBottomUp(const ScreenCanvas& c, int x, int top, int w, int h)
{
    std::vector<uint8_t> out;
    // Walks up from the last row, three bytes a pixel: a block with top 38 and height 32 begins
    // with row 69. The block must lie within the canvas, as nothing is clipped here.
    for (int j = top + h - 1; j >= top; --j) {
        const uint8_t* row = &c.pixels[(size_t(j) * c.width + x) * 3];
        out.insert(out.end(), row, row + size_t(w) * 3);
    }
    return out;
}

class HFVideoTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCharacterIds(); }
    void TearDown() override { ResetCharacterIds(); }

    // Writes the stage and reads back every VideoFrame's packet.
    std::vector<kvtest::ScreenVideoPacket> writeAndReadPackets(kvtest::SwfFile* fileOut = nullptr)
    {
        const auto path = dir / "video.swf";
        // The checks in this helper are EXPECTs because a failing ASSERT returns without a value,
        // which a function with a result cannot do.
        EXPECT_TRUE(stage.WriteMovie(path));
        kvtest::SwfFile file = kvtest::readSwfFile(path.string());
        EXPECT_TRUE(file.ok()) << (file.ok() ? "" : file.problems.front());
        std::vector<kvtest::ScreenVideoPacket> packets;
        for (const auto* frame : file.all<kvtest::SwfVideoFrame>()) {
            packets.push_back(kvtest::readScreenVideoPacket(frame->data));
            EXPECT_EQ(packets.back().problem, "") << "frame " << frame->frameNumber;
        }
        if (fileOut)
            *fileOut = std::move(file);
        return packets;
    }

    // The VideoFrame tags a stage frame holds.
    std::vector<const FDTVideoFrame*> frameTags(uint32_t n)
    {
        std::vector<const FDTVideoFrame*> out;
        // Other tags, such as placements, are passed over. The pointers stay owned by the stage
        // frame.
        for (const auto& tag : stage.GetFrame(n).Tags())
            if (auto* f = dynamic_cast<const FDTVideoFrame*>(tag.get()))
                out.push_back(f);
        return out;
    }

    kvtest::TempDir dir;
    HFStage stage;
};

} // namespace

TEST_F(HFVideoTest, FirstFrameHoldsEveryBlockBottomRowFirst)
{
    struct Case {
        int width, height;
        std::vector<int> columnWidths; // left to right
        std::vector<int> rowHeights; // in the order written: bottom of the picture first
    };
    // 100 is three blocks of 32 with 4 left over, and 70 is two with 6 left over. Blocks are
    // counted from the bottom left, so the narrow column is the right one and the short row is the
    // top one.
    const Case cases[] = {
        { 100, 70, { 32, 32, 32, 4 }, { 32, 32, 6 } },
        { 640, 480, std::vector<int>(20, 32), std::vector<int>(15, 32) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ResetCharacterIds();
        ScreenCanvas canvas(c.width, c.height);
        kvtest::syntheticFrame(canvas, 0);
        HFVideo video;
        video.Init(c.width, c.height, 32, 32);
        video.DrawImage(*pictureOf(canvas), 0, 0);
        video.AddToFrame(stage.GetFrame(0), stage);
        video.AddFrame(stage.GetFrame(0));
        const auto packets = writeAndReadPackets();
        ASSERT_EQ(packets.size(), 1u);
        const auto& p = packets[0];
        EXPECT_EQ(p.frameType, 1);
        EXPECT_EQ(p.codec, 3);
        EXPECT_EQ(p.blockWidth, 32);
        EXPECT_EQ(p.blockHeight, 32);
        EXPECT_EQ(p.imageWidth, c.width);
        EXPECT_EQ(p.imageHeight, c.height);
        ASSERT_EQ(p.pixels.size(), c.columnWidths.size() * c.rowHeights.size());
        size_t k = 0;
        // Lower edge of the current row of blocks, exclusive. For height 70 it goes 70, 38, 6, 0,
        // so the first blocks cover rows 38 to 69.
        int bottom = c.height;
        for (int h : c.rowHeights) {
            int x = 0;
            for (int w : c.columnWidths) {
                EXPECT_TRUE(kvtest::SameBytes(p.pixels[k], blockBottomUp(canvas, x, bottom - h, w, h)))
                    << "block " << k << " at x " << x << ", rows " << bottom - h << " to " << bottom - 1;
                x += w;
                ++k;
            }
            bottom -= h;
        }
        EXPECT_EQ(bottom, 0);
    }
}

TEST_F(HFVideoTest, UnchangedBlocksAreEmptyInInterFrames)
{
    ScreenCanvas canvas(640, 480);
    kvtest::syntheticFrame(canvas, 0);
    HFVideo video;
    video.Init(640, 480, 32, 32);
    video.DrawImage(*pictureOf(canvas), 0, 0);
    video.AddFrame(stage.GetFrame(0));
    video.AddFrame(stage.GetFrame(1)); // nothing painted: a static frame
    // One pixel at the bottom left, then one at the top right.
    canvas.put(0, 479, Bgr { 1, 2, 3 });
    video.DrawImage(*pictureOf(canvas, 0, 479, 1, 1), 0, 479);
    video.AddFrame(stage.GetFrame(2));
    canvas.put(639, 0, Bgr { 4, 5, 6 });
    video.DrawImage(*pictureOf(canvas, 639, 0, 1, 1), 639, 0);
    video.AddFrame(stage.GetFrame(3));

    kv::SWFStream staticFrame;
    frameTags(1).at(0)->Write(staticFrame);
    // Frame type 2 and codec 3 make 23. The next two words have the block side divided by 16, less
    // 1, in their top four bits: 0x1280 is 32 and 640, 0x11E0 is 32 and 480. An unchanged block is
    // just a zero size word, and there are 20 x 15 = 300 of them.
    std::string expected = "23 12 80 11 E0";
    for (int i = 0; i < 300; ++i)
        expected += " 00 00";
    const std::string written = kvtest::Hex(staticFrame);
    // Only the end is compared, which leaves out the tag header, stream id and frame number before
    // the packet.
    EXPECT_EQ(written.substr(written.size() - expected.size()), expected);

    const auto packets = writeAndReadPackets();
    ASSERT_EQ(packets.size(), 4u);
    EXPECT_EQ(packets[0].frameType, 1);
    // Frame and block index. The bottom left block is 0 and the top right one is 14 x 20 + 19 =
    // 299.
    const std::pair<size_t, size_t> changedBlock[] = { { 2, 0 }, { 3, 299 } };
    for (auto [frame, block] : changedBlock) {
        const auto& p = packets[frame];
        EXPECT_EQ(p.frameType, 2) << frame;
        for (size_t k = 0; k < p.sizes.size(); ++k)
            EXPECT_EQ(p.sizes[k] != 0, k == block) << "frame " << frame << " block " << k;
    }
    // One changed pixel sends its whole block, whose top row here is 480 - 32 = 448.
    EXPECT_TRUE(kvtest::SameBytes(packets[2].pixels[0], blockBottomUp(canvas, 0, 448, 32, 32)));
    EXPECT_TRUE(kvtest::SameBytes(packets[3].pixels[299], blockBottomUp(canvas, 608, 0, 32, 32)));
}

TEST_F(HFVideoTest, KeyFrameSpacing)
{
    // Two blocks side by side. Every frame changes the left one; frame 700
    // changes both.
    ScreenCanvas canvas(32, 16);
    HFVideo video;
    video.Init(32, 16, 16, 16);
    for (int n = 0; n <= 1302; ++n) {
        canvas.put(0, 0, Bgr { uint8_t(n), uint8_t(n >> 8), 0 });
        if (n == 700)
            canvas.fill(16, 0, 16, 16, Bgr { 9, 9, 9 });
        // The right block is painted every time too, but as its pixels stay the same it counts as
        // unchanged.
        video.DrawImage(*pictureOf(canvas), 0, 0);
        video.AddFrame(stage.GetFrame(uint32_t(n)));
    }
    struct Case {
        uint32_t frame;
        bool key;
    };
    // A key frame comes when more than 600 frames have passed since the last one, or when every
    // block changed. The one at 700 restarts the count, so 1300 is 600 after it and still an inter
    // frame, and 1301 is forced.
    const Case cases[] = {
        { 0, true }, { 1, false }, { 600, false }, // 600 after the key frame
        { 601, true }, { 602, false }, // more than 600 after: forced
        { 700, true }, // every block changed
        { 1300, false }, { 1301, true }, // counted from frame 700
    };
    for (const Case& c : cases) {
        const auto tags = frameTags(c.frame);
        ASSERT_EQ(tags.size(), 1u);
        kv::SWFStream stream;
        tags[0]->Write(stream);
        const std::vector<uint8_t> bytes = stream.ToBytes();
        // The tag header is two bytes, or six when its low six bits are all ones and a 32-bit
        // length follows. Stream id and frame number take four more, so the packet's first byte is
        // at header + 4.
        const size_t header = (bytes.at(0) & 0x3F) == 0x3F ? 6 : 2;
        EXPECT_EQ(bytes.at(header + 4), c.key ? 0x13 : 0x23) << "frame " << c.frame;
        const size_t filled = tags[0]->Blocks().size()
            - size_t(std::count_if(tags[0]->Blocks().begin(), tags[0]->Blocks().end(),
                [](const VideoFrameBlock& b) { return b.data.empty(); }));
        // A forced key frame fills the right block as well, although nothing in it changed.
        EXPECT_EQ(filled, c.key ? 2u : 1u) << "frame " << c.frame;
    }
    EXPECT_EQ(video.LastKeyFrame(), 1301u);
}

TEST_F(HFVideoTest, StreamDefinitionPlacementsAndFinalCount)
{
    ScreenCanvas canvas(64, 32);
    HFVideo video;
    video.depth = 3;
    video.Init(64, 32, 32, 32);
    // The definition goes into the stage while the frame count is still 0, yet the written tag
    // must state 3.
    video.AddToFrame(stage.GetFrame(0), stage); // before any frame is encoded
    for (uint32_t n = 0; n < 3; ++n) {
        kvtest::syntheticFrame(canvas, int(n));
        video.DrawImage(*pictureOf(canvas), 0, 0);
        video.AddFrame(stage.GetFrame(n));
    }
    video.defineOnly = true;
    video.AddToFrame(stage.GetFrame(2), stage); // defined already: nothing more
    // Clearing the flag asks for the definition again, and the stage must still end up with one.
    video.defined = false;
    video.AddToFrame(stage.GetFrame(2), stage); // still one definition
    EXPECT_EQ(video.GetStreamTag().FrameCount(), 3);

    kvtest::SwfFile file;
    const auto packets = writeAndReadPackets(&file);
    EXPECT_EQ(packets.size(), 3u);
    const auto streams = file.all<kvtest::SwfVideoStream>();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0]->id, video.characterId);
    EXPECT_EQ(streams[0]->frameCount, 3);
    EXPECT_EQ(streams[0]->width, 64);
    EXPECT_EQ(streams[0]->height, 32);
    EXPECT_EQ(streams[0]->codecId, 3);
    EXPECT_EQ(streams[0]->deblocking, 2);
    EXPECT_TRUE(streams[0]->smoothing);
    for (const auto* frame : file.all<kvtest::SwfVideoFrame>())
        EXPECT_EQ(frame->streamId, video.characterId);

    const auto places = file.all<kvtest::SwfPlace>();
    // One placement from AddToFrame that names the character, then one move for each AddFrame,
    // which finds the video by its depth.
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0]->characterId, video.characterId);
    EXPECT_FALSE(places[0]->move);
    for (uint16_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(places[k]->depth, 3);
        EXPECT_TRUE(places[k]->move);
        EXPECT_FALSE(places[k]->characterId.has_value());
        EXPECT_EQ(places[k]->ratio, k - 1) << "the placement shows the frame just encoded";
    }
    // Each movie frame holds its VideoFrame before the placement that shows it.
    const auto frames = file.frames();
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(frames[1].size(), 2u);
    EXPECT_EQ(frames[1][0]->code, kvtest::swfcode::VideoFrame);
    EXPECT_EQ(frames[1][1]->code, kvtest::swfcode::PlaceObject2);
}

TEST_F(HFVideoTest, PicturesOfOtherFormatsArriveAsBlueGreenRed)
{
    struct Case {
        const char* name;
        int depth;
        uint32_t red, green, blue;
        std::vector<uint8_t> pixel; // as stored
        Bgr expected;
    };
    // Five-bit channels are shifted left by 3 and six-bit ones by 2, with zeros below: 31 gives
    // 0xF8 and 63 gives 0xFC. Stored pixels are little-endian, so E0 03 is 0x03E0, full green, and
    // a red mask of 0xFF means that the first byte is red.
    const Case cases[] = {
        { "16-bit 5-6-5 white is not dark", 16, 0xF800, 0x07E0, 0x001F, { 0xFF, 0xFF },
            { 0xF8, 0xFC, 0xF8 } },
        { "16-bit 5-5-5 green", 16, 0x7C00, 0x03E0, 0x001F, { 0xE0, 0x03 }, { 0x00, 0xF8, 0x00 } },
        { "24-bit red first", 24, 0xFF, 0xFF00, 0xFF0000, { 10, 20, 30 }, { 30, 20, 10 } },
        { "32-bit", 32, 0xFF0000, 0xFF00, 0xFF, { 10, 20, 30, 0xFF }, { 10, 20, 30 } },
    };
    for (const Case& c : cases) {
        ResetCharacterIds();
        HFStage local;
        SurfacePtr source = surface_alloc(16, 16, c.depth, c.red, c.green, c.blue);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                std::memcpy(source->row(y) + x * c.pixel.size(), c.pixel.data(), c.pixel.size());
        HFVideo video;
        video.Init(16, 16, 16, 16);
        video.DrawImage(*source, 0, 0);
        video.AddFrame(local.GetFrame(0));
        const auto* tag = dynamic_cast<const FDTVideoFrame*>(local.GetFrame(0).Tags().at(0).get());
        ASSERT_NE(tag, nullptr);
        std::vector<uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(kvtest::inflateZlib(tag->Blocks().at(0).data, 1 << 20, pixels, error)) << error;
        ASSERT_EQ(pixels.size(), 16u * 16 * 3);
        EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 3)),
            (std::vector<uint8_t> { c.expected.b, c.expected.g, c.expected.r }))
            << c.name;
    }
}

TEST_F(HFVideoTest, DrawImageCutsPicturesAtTheEdges)
{
    ScreenCanvas square(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            square.put(x, y, Bgr { uint8_t(x), uint8_t(y), 200 });
    HFVideo video;
    video.Init(16, 16, 16, 16);
    video.DrawImage(*pictureOf(square), -3, -2); // shows its part from (3, 2)
    video.DrawImage(*pictureOf(square), 12, 13); // shows 4 x 3 pixels
    video.AddFrame(stage.GetFrame(0));
    const auto packets = writeAndReadPackets();
    ASSERT_EQ(packets.size(), 1u);
    const auto& pixels = packets[0].pixels.at(0);
    auto at = [&](int x, int y) {
        // Undoes the bottom-up order within the single 16 x 16 block: (0, 0) is at byte 15 x 16 x
        // 3 = 720.
        const uint8_t* p = &pixels[(size_t(15 - y) * 16 + x) * 3];
        return std::vector<uint8_t> { p[0], p[1], p[2] };
    };
    // Each picture pixel holds its own position in blue and green, so the value shows where it
    // came from: (4, 5) is (4 + 3, 5 + 2) = (7, 7), and (15, 15) is (15 - 12, 15 - 13) = (3, 2).
    // Nothing was painted at (5, 5), so it stays black.
    EXPECT_EQ(at(0, 0), (std::vector<uint8_t> { 3, 2, 200 }));
    EXPECT_EQ(at(4, 5), (std::vector<uint8_t> { 7, 7, 200 }));
    EXPECT_EQ(at(5, 5), (std::vector<uint8_t> { 0, 0, 0 }));
    EXPECT_EQ(at(12, 13), (std::vector<uint8_t> { 0, 0, 200 }));
    EXPECT_EQ(at(15, 15), (std::vector<uint8_t> { 3, 2, 200 }));
}

TEST_F(HFVideoTest, RefusesUseBeforeInitAndSizesTheFormatCannotHold)
{
    HFVideo video;
    ScreenCanvas canvas(16, 16);
    EXPECT_THROW(video.AddFrame(stage.GetFrame(0)), SWFError);
    EXPECT_THROW(video.DrawImage(*pictureOf(canvas), 0, 0), SWFError);
    EXPECT_THROW(video.GetStreamTag(), SWFError);
    EXPECT_THROW(video.AddToFrame(stage.GetFrame(0), stage), SWFError);
    // The packet keeps the picture's width in 12 bits, so 4095 is the largest, and a block side
    // must be a multiple of 16.
    EXPECT_THROW(video.Init(4096, 16, 32, 32), SWFError);
    EXPECT_THROW(video.Init(64, 64, 30, 32), SWFError);
    EXPECT_TRUE(stage.GetFrame(0).Tags().empty());

    // Frame numbers and ratios are 16-bit: the 65536th frame is refused.
    video.Init(16, 16, 16, 16);
    // All of them can go into one stage frame, as the limit counts encoded frames and not stage
    // frames.
    for (uint32_t n = 0; n < HFVideo::kMaxFrames; ++n)
        video.AddFrame(stage.GetFrame(0));
    EXPECT_THROW(video.AddFrame(stage.GetFrame(0)), SWFError);
    EXPECT_EQ(video.GetStreamTag().FrameCount(), 65535);
}

TEST_F(HFVideoTest, ABlockTooLargeForItsSizeFieldLeavesTheStreamAsItWas)
{
    // Two blocks side by side; noise in a 256 x 256 block compresses to more
    // than 65535 bytes.
    ScreenCanvas canvas(512, 256);
    HFVideo video;
    video.Init(512, 256, 256, 256);
    video.DrawImage(*pictureOf(canvas), 0, 0);
    video.AddFrame(stage.GetFrame(0));
    // The left block changes as well, so that a good block is encoded in the same call in which
    // the right one fails.
    canvas.fill(0, 0, 256, 256, Bgr { 0, 0, 200 });
    for (int y = 0; y < 256; ++y)
        for (int x = 256; x < 512; ++x)
            canvas.put(x, y, Bgr { uint8_t(kvtest::sceneHash(x, y)), uint8_t(kvtest::sceneHash(y, x)), 0 });
    video.DrawImage(*pictureOf(canvas), 0, 0);
    EXPECT_THROW(video.AddFrame(stage.GetFrame(1)), SWFError);
    // The failed call must change neither the count nor the stage frame.
    EXPECT_EQ(video.FramesEncoded(), 1u);
    EXPECT_TRUE(stage.GetFrame(1).Tags().empty());

    // The caller clears the noise and goes on: the left block, encoded but
    // never sent, still counts as changed.
    canvas.fill(256, 0, 256, 256, Bgr { 0, 0, 0 });
    // The right block is black again, as in frame 0, so it must come out empty. The left one has
    // to be compared with what was last sent, not with what was last encoded, or its change would
    // be lost.
    video.DrawImage(*pictureOf(canvas), 0, 0);
    video.AddFrame(stage.GetFrame(1));
    const auto packets = writeAndReadPackets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].pixels.at(0), blockBottomUp(canvas, 0, 0, 256, 256));
    EXPECT_EQ(packets[1].sizes.at(1), 0);
}
