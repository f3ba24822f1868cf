/*
 * Checks the SWF reader against movies whose bytes are spelled out by hand, so that each expected
 * field can be worked out from the format. Most tests put a few tags into a one-frame movie, read
 * it and compare the decoded structs. Others break a movie in a known way and look for the
 * matching text in the problem list. The last test reads a file written by ffmpeg, which shares
 * neither the hand-made bytes nor the helpers that build them.
 */
#include "support/same_bytes.h"
#include "support/swf_reader.h"

#include "support/run_process.h"
#include "support/swf_handmade.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kvtest {
namespace {

// The smallest useful movie: 550x400 px, 12 fps, one empty frame.
const Bytes kEmptyMovie = { 0x46, 0x57, 0x53, 0x06, 0x19, 0x00, 0x00, 0x00, 0x78, 0x00, 0x05, 0x5F, 0x00,
    0x00, 0x0F, 0xA0, 0x00, 0x00, 0x0C, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00 };

// Matches part of a message, so tests need not repeat offsets, and further problems in the same
// file do no harm.
bool hasProblem(const SwfFile& f, const std::string& part)
{
    return std::any_of(f.problems.begin(), f.problems.end(),
        [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

// Tags in a one-frame movie, for field tables.
Bytes oneFrameMovie(const Bytes& tagBytes)
{
    // The added ShowFrame matches the declared count of 1, so tagBytes must not contain a
    // top-level ShowFrame of its own.
    return swfMovie(concat({ tagBytes, swfTag(1), swfTag(0) }), 1);
}
// Despite the name, tagBytes may hold several tags one after another.
SwfFile readOneTag(const Bytes& tagBytes)
{
    return readSwf(oneFrameMovie(tagBytes));
}

TEST(SwfReader, EmptyMovieHeader)
{
    SwfFile f = readSwf(kEmptyMovie);
    EXPECT_TRUE(f.ok()) << ::testing::PrintToString(f.problems);
    EXPECT_STREQ(f.header.signature, "FWS");
    EXPECT_EQ(f.header.version, 6);
    EXPECT_EQ(f.header.fileLength, 25u);
    // Sizes are in twips, 20 to the pixel: 550 x 20 = 11000 and 400 x 20 = 8000.
    EXPECT_EQ(f.header.frameSize, (SwfRect { 0, 11000, 0, 8000 }));
    // The rate bytes 00 0C read as 0x0C00, which is 3072, and 3072 / 256 = 12.
    EXPECT_EQ(f.frameRate(), 12.0);
    EXPECT_EQ(f.header.frameCount, 1);
    ASSERT_EQ(f.tags.size(), 2u);
    EXPECT_EQ(f.tags[0].code, swfcode::ShowFrame);
    // 8 fixed bytes, 9 for the rectangle and 4 for rate and count come before the first tag.
    EXPECT_EQ(f.tags[0].offset, 21u);
    EXPECT_EQ(f.tags[1].code, swfcode::End);
    EXPECT_EQ(f.frames().size(), 1u);

    // The same body compressed reads the same.
    SwfFile c = readSwf(swfMovie(concat({ swfTag(1), swfTag(0) }), 1, 550, 400, 6, 12 << 8, true));
    EXPECT_TRUE(c.ok());
    EXPECT_STREQ(c.header.signature, "CWS");
    // FileLength counts the uncompressed movie, so it stays 25 whatever the compressed size is.
    EXPECT_EQ(c.header.fileLength, 25u);
    EXPECT_EQ(c.tags.size(), 2u);
}

// Covers the two places where sizes vary: the bit width of a rectangle's fields, and the short and
// long forms of a record header.
TEST(SwfReader, RectsAndRecordHeaders)
{
    struct RectCase {
        Bytes bytes;
        SwfRect rect;
    };
    // The first five bits give the field width. 0x35 starts with 00110, so four 6-bit signed
    // fields follow: -20, 20, -1 and 1, in 29 bits padded to 4 bytes.
    const RectCase rects[] = {
        { { 0x08, 0x00 }, { 0, 0, 0, 0 } },
        { { 0x68, 0x00, 0x1F, 0x40, 0x00, 0x03, 0xE8, 0x00 }, { 0, 4000, 0, 2000 } },
        { { 0x35, 0x8A, 0x7E, 0x08 }, { -20, 20, -1, 1 } },
    };
    for (const RectCase& c : rects) {
        Bytes file = { 'F', 'W', 'S', 6, 0, 0, 0, 0 };
        file.insert(file.end(), c.bytes.begin(), c.bytes.end());
        // Rate 12, a frame count of 0 and an End tag. With no ShowFrame the count agrees, so the
        // file is still free of problems.
        file.insert(file.end(), { 0, 12, 0, 0, 0, 0 });
        // FileLength can be filled in only once the size is known; the longest case is 22 bytes,
        // so the low byte is enough.
        file[4] = uint8_t(file.size());
        SwfFile f = readSwf(file);
        EXPECT_TRUE(f.ok());
        EXPECT_EQ(f.header.frameSize, c.rect);
    }

    struct HeaderCase {
        Bytes bytes;
        uint16_t code;
        size_t length;
        bool longForm;
    };
    // 62 is the longest body a short header can state, and 63 must use the long form. The second
    // row uses the long form for an empty body, which is legal and has to be accepted.
    const HeaderCase headers[] = {
        { { 0x40, 0x00 }, 1, 0, false },
        { { 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00 }, 1, 0, true },
        { { 0x3E, 0x03 }, 12, 62, false },
        { { 0x3F, 0x03, 0x3F, 0x00, 0x00, 0x00 }, 12, 63, true },
    };
    for (const HeaderCase& c : headers) {
        Bytes tag = c.bytes;
        // Written as i + 1 < length because length - 1 would wrap around for an empty body. The
        // final zero makes up the full length.
        for (size_t i = 0; i + 1 < c.length; ++i)
            tag.push_back(0x07); // Stop actions, then the end of the action list
        if (c.length)
            tag.push_back(0);
        // In the rows with code 1 the tested tag is itself a ShowFrame, so those movies have two
        // frames.
        SwfFile f = readSwf(swfMovie(concat({ tag, swfTag(1), swfTag(0) }), c.code == 1 ? 2 : 1));
        EXPECT_TRUE(f.ok()) << ::testing::PrintToString(f.problems);
        ASSERT_GE(f.tags.size(), 1u);
        EXPECT_EQ(f.tags[0].code, c.code);
        EXPECT_EQ(f.tags[0].body.size(), c.length);
        EXPECT_EQ(f.tags[0].longHeader, c.longForm);
    }
}

TEST(SwfReader, PlaceAndRemoveFields)
{
    // PlaceObject2 with only a character: depth 1, id 3.
    SwfFile a = readSwf(swfMovie(concat({ swfTag(2, { 3, 0, 0x08, 0x00, 0, 0, 0x00, 0x00 }),
                                     { 0x85, 0x06, 0x02, 0x01, 0x00, 0x03, 0x00 }, swfTag(1), swfTag(0) }),
        1));
    // Character 3 is defined by the shape in front, otherwise the placement would be reported.
    EXPECT_TRUE(a.ok()) << ::testing::PrintToString(a.problems);
    auto places = a.all<SwfPlace>();
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0]->version, 2);
    EXPECT_EQ(places[0]->flags, 0x02);
    EXPECT_FALSE(places[0]->move);
    EXPECT_EQ(places[0]->depth, 1);
    EXPECT_EQ(places[0]->characterId, 3);
    EXPECT_FALSE(places[0]->matrix);

    // Move with matrix (scale 2.0/0.5, translate 200,100), colour transform
    // with alpha (mult 128,256,256,64, add -10,0,20,0), ratio 7, name "ab",
    // clip depth 9.
    Bytes body = { 0x7D, 0x05, 0x00, 0xCD, 0x00, 0x00, 0x08, 0x00, 0x02, 0x59, 0x06, 0x40, 0xE8, 0x80, 0x40,
        0x10, 0x01, 0x03, 0xF6, 0x00, 0x01, 0x40, 0x00, 0x07, 0x00, 'a', 'b', 0, 0x09, 0x00 };
    SwfFile b = readOneTag(swfTag(26, body));
    ASSERT_EQ(b.all<SwfPlace>().size(), 1u);
    // The vector from all() is gone after this statement, but its pointers aim into b, so p stays
    // valid as long as b does.
    const SwfPlace& p = *b.all<SwfPlace>()[0];
    // The flag byte 0x7D has every field bit set except 0x02, the one for a character id.
    EXPECT_TRUE(p.move);
    EXPECT_EQ(p.depth, 5);
    EXPECT_FALSE(p.characterId);
    ASSERT_TRUE(p.matrix);
    EXPECT_TRUE(p.matrix->hasScale);
    // Raw 16.16 values: 2.0 x 65536 = 131072 and 0.5 x 65536 = 32768.
    EXPECT_EQ(p.matrix->scaleX, 131072);
    EXPECT_EQ(p.matrix->scaleY, 32768);
    EXPECT_EQ(p.matrix->translateX, 200);
    EXPECT_EQ(p.matrix->translateY, 100);
    ASSERT_TRUE(p.cxform);
    // Multipliers are 8.8, so 128 halves red and 64 leaves a quarter of the alpha.
    EXPECT_EQ(p.cxform->mult[0], 128);
    EXPECT_EQ(p.cxform->mult[3], 64);
    EXPECT_EQ(p.cxform->add[0], -10);
    EXPECT_EQ(p.cxform->add[2], 20);
    EXPECT_EQ(p.ratio, 7);
    EXPECT_EQ(p.name, "ab");
    EXPECT_EQ(p.clipDepth, 9);
    // The only problem is the move of nothing... which the reader does not judge.
    EXPECT_FALSE(hasProblem(b, "left after"));

    // PlaceObject with a rotating matrix; RemoveObject and RemoveObject2 65500.
    SwfFile c = readOneTag(concat({ swfTag(4, { 9, 0, 2, 0, 0x84, 0xC9, 0x00, 0x00, 0xC0, 0x00, 0x03, 0x00 }),
        swfTag(5, { 9, 0, 2, 0 }), { 0x02, 0x07, 0xDC, 0xFF } }));
    auto p1 = c.all<SwfPlace>();
    ASSERT_EQ(p1.size(), 1u);
    EXPECT_EQ(p1[0]->version, 1);
    EXPECT_EQ(p1[0]->characterId, 9);
    EXPECT_EQ(p1[0]->depth, 2);
    // A scale of 0 with skews of 1.0 and -1.0 is a quarter turn.
    EXPECT_EQ(p1[0]->matrix->rotateSkew0, 65536);
    EXPECT_EQ(p1[0]->matrix->rotateSkew1, -65536);
    EXPECT_EQ(p1[0]->matrix->scaleX, 0);
    // The translation is stored in one-bit signed fields, where a set bit means -1.
    EXPECT_EQ(p1[0]->matrix->translateX, -1);
    auto removes = c.all<SwfRemove>();
    ASSERT_EQ(removes.size(), 2u);
    EXPECT_EQ(removes[0]->characterId, 9);
    EXPECT_EQ(removes[0]->depth, 2);
    EXPECT_FALSE(removes[1]->characterId);
    // Depth is unsigned: the bytes DC FF give 65500, not a negative number.
    EXPECT_EQ(removes[1]->depth, 65500);
    // No tag here defines character 9, so this movie is meant to have a problem.
    EXPECT_TRUE(hasProblem(c, "places character 9 that is not defined"));
}

TEST(SwfReader, ControlTagFields)
{
    // Background, label, empty DoAction, DoAction with GotoFrame 5 / Play /
    // Stop, export of id 1, StartSound with loops.
    SwfFile f = readOneTag(concat({ swfTag(9, { 0x10, 0x20, 0x30 }), swfTag(43, { 'i', 'n', 0 }),
        { 0x01, 0x03, 0x00 }, swfTag(12, { 0x81, 0x02, 0x00, 0x05, 0x00, 0x06, 0x07, 0x00 }),
        swfTag(56, { 1, 0, 1, 0, 'x', 0 }), swfTag(15, { 4, 0, 0x04, 3, 0 }) }));
    // The tag stores three bytes; alpha keeps its default of 255.
    EXPECT_EQ(f.all<SwfBackground>().at(0)->color, (SwfRgba { 0x10, 0x20, 0x30, 255 }));
    EXPECT_EQ(f.all<SwfFrameLabel>().at(0)->name, "in");
    auto actions = f.all<SwfDoAction>();
    ASSERT_EQ(actions.size(), 2u);
    // The one-byte body is just the zero that ends an action list, and that zero is not kept as an
    // action.
    EXPECT_TRUE(actions[0]->actions.empty());
    ASSERT_EQ(actions[1]->actions.size(), 3u);
    EXPECT_EQ(actions[1]->actions[0].code, 0x81);
    // Codes from 0x80 up carry a length and a payload. The length 02 00 is not part of data, while
    // Play and Stop are single bytes.
    EXPECT_EQ(actions[1]->actions[0].data, (Bytes { 5, 0 }));
    EXPECT_EQ(actions[1]->actions[2].code, 0x07);
    EXPECT_EQ(f.all<SwfExport>().at(0)->assets.at(0), (std::pair<uint16_t, std::string>(1, "x")));
    EXPECT_EQ(f.all<SwfStartSound>().at(0)->soundId, 4);
    EXPECT_EQ(f.all<SwfStartSound>().at(0)->info.loopCount, 3);
    // Neither the exported id 1 nor sound 4 is defined here. That is accepted, because the
    // dictionary check looks at placements.
    EXPECT_TRUE(f.ok()) << ::testing::PrintToString(f.problems);
}

TEST(SwfReader, DefinitionFields)
{
    // DefineShape3 id 1: bounds 0..2000 x 0..1000, one RGBA fill, a closed
    // rectangle of four straight edges and one curve.
    Bytes shape = { 0x01, 0x00, 0x60, 0x00, 0x3E, 0x80, 0x00, 0x1F, 0x40, 0x01, 0x00, 0x0A, 0x14, 0x1E, 0x28,
        0x00, 0x10, 0x14, 0x27, 0xA1, 0xF4, 0x39, 0x5F, 0x47, 0x44, 0x18, 0x72, 0xC1, 0x88, 0xD5, 0x62, 0x9C,
        0x00 };
    // DefineBitsLossless2 id 2: 2x1 ARGB.
    Bytes pixels = { 0xFF, 1, 2, 3, 0x80, 4, 5, 6 };
    // The 7 bytes in front are id 2, format 5, width 2 and height 1; the zlib data follows
    // directly.
    Bytes lossless = concat({ { 2, 0, 5, 2, 0, 1, 0 }, deflateBytes(pixels) });
    // DefineText id 5 with font 1: two glyphs (3, +100), (1, -5), red, x 10, height 240.
    Bytes text = { 0x05, 0x00, 0x40, 0x03, 0x20, 0x03, 0x20, 0x00, 0x04, 0x08, 0x8D, 0x01, 0x00, 0xFF, 0x00,
        0x00, 0x0A, 0x00, 0xF0, 0x00, 0x02, 0x36, 0x41, 0xFB, 0x00 };
    // DefineVideoStream id 6: 30 frames 64x48, smoothing, codec 3; one frame.
    SwfFile f = readOneTag(concat({ swfTag(32, shape), swfTag(36, lossless), swfTag(11, text),
        swfTag(60, { 6, 0, 30, 0, 64, 0, 48, 0, 0x01, 3 }), swfTag(61, { 6, 0, 0, 0, 0xAA }) }));
    EXPECT_TRUE(f.ok()) << ::testing::PrintToString(f.problems);

    const SwfShape& s = *f.all<SwfShape>().at(0);
    EXPECT_EQ(s.id, 1);
    EXPECT_EQ(s.bounds, (SwfRect { 0, 2000, 0, 1000 }));
    ASSERT_EQ(s.fillStyles.size(), 1u);
    EXPECT_EQ(s.fillStyles[0].color, (SwfRgba { 10, 20, 30, 40 }));
    // One style change, four straight edges and one curve; the end record is not stored.
    ASSERT_EQ(s.records.size(), 6u);
    EXPECT_EQ(s.records[0].kind, SwfShapeRecord::StyleChange);
    EXPECT_EQ(s.records[0].fill1, 1u);
    // The steps add up to zero in both directions, so the outline returns to its start.
    const int32_t dx[] = { 2000, 0, -2000, 0 }, dy[] = { 0, 1000, 0, -1000 };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.records[1 + i].kind, SwfShapeRecord::Straight);
        EXPECT_EQ(s.records[1 + i].dx, dx[i]);
        EXPECT_EQ(s.records[1 + i].dy, dy[i]);
    }
    EXPECT_EQ(s.records[5].kind, SwfShapeRecord::Curved);
    EXPECT_EQ(s.records[5].controlDy, -10);
    EXPECT_EQ(s.records[5].dy, 7);

    const SwfBitmap& b = *f.all<SwfBitmap>().at(0);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(b.format, 5);
    EXPECT_EQ(b.width, 2);
    EXPECT_EQ(b.height, 1);
    // Pixels are compared as inflated, in the stored order of alpha, red, green, blue.
    EXPECT_TRUE(kvtest::SameBytes(b.pixels, pixels));

    const SwfText& t = *f.all<SwfText>().at(0);
    ASSERT_EQ(t.records.size(), 1u);
    EXPECT_EQ(t.records[0].fontId, 1);
    EXPECT_EQ(t.records[0].color, (SwfRgba { 255, 0, 0, 255 }));
    EXPECT_EQ(t.records[0].xOffset, 10);
    EXPECT_EQ(t.records[0].height, 240);
    // Indexes take 4 bits and advances 8 signed bits, so 36 41 FB splits into 3, 0x64, 1 and 0xFB,
    // the last being -5.
    EXPECT_EQ(t.records[0].glyphs, (std::vector<std::pair<uint32_t, int32_t>> { { 3, 100 }, { 1, -5 } }));

    const SwfVideoStream& v = *f.all<SwfVideoStream>().at(0);
    // This is the count the stream declares. Just one VideoFrame is present, and the reader does
    // not compare the two.
    EXPECT_EQ(v.frameCount, 30);
    EXPECT_EQ(v.width, 64);
    EXPECT_TRUE(v.smoothing);
    EXPECT_EQ(v.codecId, 3);
    EXPECT_EQ(f.all<SwfVideoFrame>().at(0)->data, (Bytes { 0xAA }));
    // Compares addresses: both lookups must return the same tag inside f, not equal copies. 5 is
    // the character id and 11 the tag code.
    EXPECT_EQ(f.definition(5), f.tagsWithCode(11).at(0));
}

TEST(SwfReader, ButtonSoundAndFontFields)
{
    // DefineButton2 id 3: one record for all states (character 1, depth 1),
    // one condition (OverDownToOverUp) with Stop. DefineButton id 10 with Play.
    Bytes button2 = { 3, 0, 0, 10, 0, 0x0F, 1, 0, 1, 0, 0x00, 0x00, 0, 0, 0, 0x08, 0x00, 0x07, 0x00 };
    // Unlike button2, the record has no colour transform and the actions have no condition in
    // front.
    Bytes button1 = { 10, 0, 0x0F, 1, 0, 2, 0, 0x00, 0, 0x06, 0 };
    // DefineSound id 4: MP3, 22 kHz, 16-bit, mono, 4 samples. DefineButtonSound
    // for button 3: sound 4 on OverUpToIdle. SoundStreamHead2 of MP3 at 22 kHz.
    Bytes sound = { 4, 0, 0x2E, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // A slot with sound id 0 has no sound info after it, so the three unused slots take two bytes
    // each.
    Bytes buttonSound = { 3, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0 };
    // 0x2A splits into format 2, rate 2, 16-bit and mono, and 40 02 is 576 samples per frame. The
    // last two bytes are the latency field, which is there only for MP3.
    Bytes streamHead = { 0x0E, 0x2A, 0x40, 0x02, 0x00, 0x00 };
    // DefineEditText id 8 (HasText, HasFont, HasLayout): font 9 at 240 twips,
    // variable "var", text "hi".
    Bytes edit = { 8, 0, 0x08, 0x00, 0x81, 0x20, 9, 0, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'v', 'a', 'r', 0,
        'h', 'i', 0 };
    // DefineFont2 id 9 "A", wide codes, layout: one empty glyph for 'A'.
    Bytes font2 = { 9, 0, 0x84, 0, 1, 'A', 1, 0, 4, 0, 6, 0, 0x10, 0x00, 65, 0, 0x20, 0x03, 0xC8, 0x00, 0, 0,
        0xF4, 0x01, 0x08, 0x00, 0, 0 };
    // DefineFont id 11 with one empty glyph, and its DefineFontInfo.
    Bytes font1 = { 11, 0, 2, 0, 0x10, 0x00 };
    // Flag 0x01 says codes are wide, so 65 takes two bytes.
    Bytes fontInfo = { 11, 0, 1, 'A', 0x01, 65, 0 };
    SwfFile f = readOneTag(concat({ swfTag(2, { 1, 0, 0x08, 0x00, 0, 0, 0x00, 0x00 }), swfTag(34, button2),
        swfTag(7, button1), swfTag(14, sound), swfTag(17, buttonSound), swfTag(45, streamHead),
        swfTag(37, edit), swfTag(48, font2), swfTag(10, font1), swfTag(13, fontInfo) }));
    // The edit text names font 9 before DefineFont2 defines it, which is not reported since only
    // placements are checked.
    EXPECT_TRUE(f.ok()) << ::testing::PrintToString(f.problems);

    auto buttons = f.all<SwfButton>();
    // all() keeps file order, so the DefineButton2 comes first.
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_EQ(buttons[0]->records.size(), 1u);
    EXPECT_EQ(buttons[0]->records[0].states, 0x0F);
    EXPECT_EQ(buttons[0]->records[0].characterId, 1);
    EXPECT_TRUE(buttons[0]->records[0].cxform);
    ASSERT_EQ(buttons[0]->actions.size(), 1u);
    // The condition bytes 08 00 are taken with the first as the high byte, unlike the
    // little-endian numbers around them.
    EXPECT_EQ(buttons[0]->actions[0].conditions, 0x0800);
    EXPECT_EQ(buttons[0]->actions[0].actions.at(0).code, 0x07);
    EXPECT_EQ(buttons[1]->records.at(0).depth, 2);
    EXPECT_EQ(buttons[1]->actions.at(0).actions.at(0).code, 0x06);

    const SwfSound& s = *f.all<SwfSound>().at(0);
    EXPECT_EQ(s.format, 2);
    // From the byte 0x2E: the high four bits give format 2, the next two rate 3, then one bit each
    // for 16-bit and stereo.
    EXPECT_EQ(s.rate, 3);
    EXPECT_TRUE(s.sixteenBit);
    EXPECT_FALSE(s.stereo);
    EXPECT_EQ(s.sampleCount, 4u);
    EXPECT_EQ(f.all<SwfButtonSound>().at(0)->soundId[0], 4);
    const SwfStreamHead& h = *f.all<SwfStreamHead>().at(0);
    EXPECT_EQ(h.format, 2);
    EXPECT_EQ(h.rate, 2);
    EXPECT_EQ(h.sampleCount, 576);

    const SwfEditText& e = *f.all<SwfEditText>().at(0);
    EXPECT_EQ(e.fontId, 9);
    EXPECT_EQ(e.fontHeight, 240);
    EXPECT_EQ(e.variableName, "var");
    EXPECT_EQ(e.initialText, "hi");

    auto fonts = f.all<SwfFont>();
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0]->name, "A");
    EXPECT_EQ(fonts[0]->codes, (std::vector<uint16_t> { 65 }));
    EXPECT_EQ(fonts[0]->ascent, 800);
    EXPECT_EQ(fonts[0]->advances, (std::vector<int16_t> { 500 }));
    // DefineFont stores no glyph count. The first entry of its offset table is 2, and at two bytes
    // an entry that means one glyph.
    EXPECT_EQ(fonts[1]->glyphCount, 1);
    EXPECT_EQ(f.all<SwfFontInfo>().at(0)->codes, (std::vector<uint16_t> { 65 }));
}

TEST(SwfReader, SpriteKeepsItsOwnTimeline)
{
    Bytes shape = swfTag(2, { 1, 0, 0x08, 0x00, 0, 0, 0x00, 0x00 });
    // Places character 1, which is defined outside the sprite, so this also shows that a sprite
    // sees the file's dictionary.
    Bytes inner = concat({ { 0x85, 0x06, 0x02, 0x01, 0x00, 0x01, 0x00 }, swfTag(1), swfTag(1), swfTag(0) });
    Bytes sprite = swfTag(39, concat({ { 2, 0, 2, 0 }, inner }));
    SwfFile f = readOneTag(concat({ shape, sprite }));
    EXPECT_TRUE(f.ok()) << ::testing::PrintToString(f.problems);
    const SwfSprite& s = *f.all<SwfSprite>().at(0);
    EXPECT_EQ(s.id, 2);
    // One placement, two ShowFrame tags and the End tag, which is kept in the list.
    ASSERT_EQ(s.tags.size(), 4u);
    EXPECT_EQ(s.tags[0].code, swfcode::PlaceObject2);
    EXPECT_EQ(f.all<SwfPlace>().size(), 1u);
    // all() goes into sprites while tagsWithCode stays at the top level, so the same placement is
    // found by one and not by the other.
    EXPECT_EQ(f.tagsWithCode(swfcode::PlaceObject2).size(), 0u);

    // A sprite that lies about its frames.
    Bytes lying = swfTag(39, concat({ { 2, 0, 5, 0 }, inner }));
    EXPECT_TRUE(hasProblem(readOneTag(concat({ shape, lying })), "sprite 2 declares 5 frames but has 2"));
}

TEST(SwfReader, BrokenFilesGiveProblemsNotCrashes)
{
    // A 2x2 bitmap at 4 bytes a pixel needs 16 bytes, but only 3 are packed.
    Bytes lossless = concat({ { 2, 0, 5, 2, 0, 2, 0 }, deflateBytes({ 1, 2, 3 }) });
    Bytes wrongLength = kEmptyMovie;
    wrongLength[4] = 0x30;
    Bytes twoFrames = kEmptyMovie;
    // Byte 19 is the low byte of the frame count.
    twoFrames[19] = 2;
    Bytes badZlib = swfMovie(concat({ swfTag(1), swfTag(0) }), 1, 550, 400, 6, 12 << 8, true);
    // 8 header bytes and the 2-byte zlib header come first, so this damages the first byte of the
    // compressed data.
    badZlib[10] ^= 0xFF;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* problem;
    };
    // Each row names the one message it must cause; others may come with it. A tag that runs past
    // the end, for example, also leaves the list without an End tag.
    const Case cases[] = {
        { "empty", {}, "shorter than an SWF header" },
        { "other signature", { 'Z', 'W', 'S', 13, 8, 0, 0, 0 }, "neither FWS nor CWS" },
        { "lying FileLength", wrongLength, "FileLength says 48 bytes but the file has 25" },
        { "frame count", twoFrames, "declares 2 frames but has 1" },
        { "tag past the end", swfMovie(Bytes { 0x45, 0x00, 1, 2 }, 0), "claims 5 bytes but only 2 remain" },
        { "no End", swfMovie(swfTag(1), 1), "no End tag" },
        { "after End", swfMovie(concat({ swfTag(0), { 1, 2 } }), 0), "2 bytes after the End tag" },
        { "broken zlib", badZlib, "compressed body" },
        { "short field", oneFrameMovie(swfTag(26, { 0x02, 0x01 })), "read past the end" },
        { "extra bytes", oneFrameMovie(swfTag(9, { 1, 2, 3, 4 })), "1 bytes left after the fields" },
        { "bitmap size", oneFrameMovie(swfTag(36, lossless)), "inflates to 3 bytes, expected 16" },
        { "defined twice",
            oneFrameMovie(concat({ swfTag(2, { 1, 0, 0x08, 0x00, 0, 0, 0x00, 0x00 }),
                swfTag(2, { 1, 0, 0x08, 0x00, 0, 0, 0x00, 0x00 }) })),
            "character 1 defined twice" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The movie is read a second time only when the check fails, to print its problems.
        EXPECT_TRUE(hasProblem(readSwf(c.bytes), c.problem))
            << ::testing::PrintToString(readSwf(c.bytes).problems);
    }
    // Every prefix of a movie with many kinds of tag is reported, never a crash.
    SwfFile whole = readSwf(kEmptyMovie);
    // Below 8 bytes the header is too short, and from 8 on the declared length of 25 no longer
    // matches, so no proper prefix can pass.
    for (size_t n = 0; n < kEmptyMovie.size(); ++n)
        EXPECT_FALSE(readSwf(std::span(kEmptyMovie.data(), n)).ok()) << n;
    EXPECT_TRUE(whole.ok());
}

TEST(SwfReader, ReadsWhatFfmpegWrites)
{
    if (!onPath("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    std::string out = (dir / "out.swf").string();
    ProcessResult p = runProcess({ "ffmpeg", "-v", "error", "-nostdin", "-f", "lavfi", "-i",
        "testsrc=size=64x48:rate=10", "-t", "0.3", "-c:v", "flashsv", out });
    // ffmpeg is known to be on the path here, so a failed run is a real failure and not a reason
    // to skip.
    ASSERT_TRUE(p.ok()) << p.err;

    SwfFile f = readSwfFile(out);
    EXPECT_TRUE(f.ok()) << ::testing::PrintToString(f.problems);
    EXPECT_EQ(f.header.frameSize, (SwfRect { 0, 64 * 20, 0, 48 * 20 }));
    EXPECT_EQ(f.frameRate(), 10.0);
    // 0.3 seconds at 10 frames per second.
    EXPECT_EQ(f.header.frameCount, 3);
    EXPECT_EQ(f.tagsWithCode(swfcode::DefineVideoStream).size(), 1u);
    EXPECT_EQ(f.tagsWithCode(swfcode::VideoFrame).size(), 3u);
    EXPECT_EQ(f.tagsWithCode(swfcode::ShowFrame).size(), 3u);
    EXPECT_EQ(f.frames().size(), 3u);
    const SwfVideoStream& v = *f.all<SwfVideoStream>().at(0);
    EXPECT_EQ(v.width, 64);
    EXPECT_EQ(v.height, 48);
    EXPECT_EQ(v.codecId, 3); // Screen Video
    auto frames = f.all<SwfVideoFrame>();
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i]->streamId, v.id);
        // Frame numbers start at 0 and rise by one in file order.
        EXPECT_EQ(frames[i]->frameNumber, i);
    }
}

} // namespace
} // namespace kvtest
