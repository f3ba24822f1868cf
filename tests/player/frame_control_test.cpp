/*
 * Checks how AddFrameControl rewrites the bytes of a movie, on a handmade one of three frames.
 * threeFrames builds the input, readSwf parses the copy, and codes reduces it to its list of tag
 * codes, which shows where a tag was put in. The tests then look into the new tag by its index,
 * which is right only as long as that list matches.
 */
#include "player/frame_control.h"

#include "support/swf_handmade.h"
#include "support/swf_reader.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using kvtest::Bytes;

// Three frames: a background, then two empty frames.
Bytes threeFrames(bool compressed, uint8_t version = 7)
{
    // Tag 9 sets the background, each tag 1 shows a frame and tag 0 ends the movie, so the
    // untouched list is 9, 1, 1, 1, 0.
    const Bytes tags = kvtest::concat({ kvtest::swfTag(9, { 0x10, 0x20, 0x30 }), kvtest::swfTag(1),
        kvtest::swfTag(1), kvtest::swfTag(1), kvtest::swfTag(0) });
    return kvtest::swfMovie(tags, 3, 320, 240, version, 10 << 8, compressed);
}

std::vector<uint16_t> codes(const kvtest::SwfFile& f)
{
    std::vector<uint16_t> out;
    for (const kvtest::SwfTag& t : f.tags)
        out.push_back(t.code);
    return out;
}

TEST(FrameControl, AddsOneScriptBeforeTheFirstFrameOfAPlainCopy)
{
    for (bool compressed : { false, true }) {
        SCOPED_TRACE(compressed ? "CWS" : "FWS");
        std::optional<std::vector<uint8_t>> copy = AddFrameControl(threeFrames(compressed));
        ASSERT_TRUE(copy);
        const kvtest::SwfFile f = kvtest::readSwf(*copy);
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(std::string(f.header.signature), "FWS");
        EXPECT_EQ(f.header.version, 8) << "ExternalInterface needs version 8";
        EXPECT_EQ(f.header.fileLength, copy->size());
        EXPECT_EQ(f.header.frameCount, 3);
        // The script, tag 12, stands after the background and before the first tag 1, so it runs
        // with the first frame; tags[1] below is that script.
        EXPECT_EQ(codes(f), (std::vector<uint16_t> { 9, 12, 1, 1, 1, 0 }));
        // The callbacks are registered with ExternalInterface by name.
        const std::string script(f.tags[1].body.begin(), f.tags[1].body.end());
        for (const char* name : { "kvFrame", "kvTotal", "kvPlay", "kvStop", "kvRewind", "addCallback" })
            EXPECT_NE(script.find(name), std::string::npos) << name;
        EXPECT_EQ(f.tags[1].body.back(), 0) << "the script ends with ActionEnd";
    }
    // A newer movie keeps its version.
    EXPECT_EQ((*AddFrameControl(threeFrames(false, 10)))[3], 10);
}

TEST(FrameControl, WithoutLoopTheMovieStopsOnItsLastFrame)
{
    std::optional<std::vector<uint8_t>> copy = AddFrameControl(threeFrames(false), { .loop = false });
    ASSERT_TRUE(copy);
    const kvtest::SwfFile f = kvtest::readSwf(*copy);
    ASSERT_TRUE(f.ok());
    // The second script goes before the third tag 1, which makes it part of the last frame: the
    // movie stops while that frame shows.
    EXPECT_EQ(codes(f), (std::vector<uint16_t> { 9, 12, 1, 1, 12, 1, 0 }));
    const kvtest::SwfDoAction* stop = f.tags[4].as<kvtest::SwfDoAction>();
    ASSERT_TRUE(stop);
    ASSERT_FALSE(stop->actions.empty());
    EXPECT_EQ(stop->actions[0].code, 0x07);
}

TEST(FrameControl, WithoutPlayTheFirstFrameStops)
{
    std::optional<std::vector<uint8_t>> copy = AddFrameControl(threeFrames(false), { .play = false });
    ASSERT_TRUE(copy);
    const kvtest::SwfFile f = kvtest::readSwf(*copy);
    ASSERT_TRUE(f.ok());
    // The list is the same as with play: the stop is the last action of the one script, not a tag
    // of its own.
    EXPECT_EQ(codes(f), (std::vector<uint16_t> { 9, 12, 1, 1, 1, 0 }));
    const kvtest::SwfDoAction* script = f.tags[1].as<kvtest::SwfDoAction>();
    ASSERT_TRUE(script);
    ASSERT_FALSE(script->actions.empty());
    EXPECT_EQ(script->actions.back().code, 0x07) << "the script ends by stopping the timeline";
}

TEST(FrameControl, UnreadableMoviesGetNoCopy)
{
    Bytes cut = threeFrames(false);
    cut.resize(cut.size() - 4);
    Bytes badTag = threeFrames(false);
    badTag[badTag.size() - 12] = 0xFF; // a tag length past the end
    badTag[badTag.size() - 11] = 0xFF;
    Bytes lzma = threeFrames(false);
    lzma[0] = 'Z';
    Bytes badDeflate = threeFrames(true);
    // The first 8 bytes of a compressed movie are plain and the zlib header takes two more, so
    // byte 10 is the first of the deflate data.
    badDeflate[10] ^= 0xFF;
    for (const Bytes& b : { cut, lzma, badDeflate, Bytes { 'F', 'W', 'S' }, Bytes {} })
        EXPECT_FALSE(AddFrameControl(b));
    // The header reader shares the checks.
    EXPECT_FALSE(ReadMovieHeader(lzma));
    std::optional<MovieHeader> h = ReadMovieHeader(threeFrames(true));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->width, 320);
    EXPECT_EQ(h->height, 240);
    EXPECT_EQ(h->frameCount, 3);
}

} // namespace
} // namespace kv
