/*
 * Tests the conversions from Windows-1252 and UTF-16 to UTF-8, the check for valid UTF-8 and the
 * stepping through such text by byte offset. Expected results are mostly spelled out as bytes.
 * Invalid input raises no error: the stepping and the UTF-16 conversion give U+FFFD for it, and
 * decodeLegacyText reads text that is not valid UTF-8 as Windows-1252.
 */
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(TextCodec, Utf8Validity)
{
    struct Case {
        std::string bytes;
        bool valid;
    };
    // An overlong form spends more bytes than the character needs: C0 AF and E0 80 AF both carry
    // 2F, the slash, which fits in one.
    const Case cases[] = {
        { "", true }, { "plain ASCII", true }, { "\xC3\xA9", true }, // é
        { "\xE2\x82\xAC", true }, // €
        { "\xF0\x9F\x98\x80", true }, // U+1F600
        { "\xF4\x8F\xBF\xBF", true }, // U+10FFFF
        { "\xC3", false }, // cut short
        { "\xE2\x82", false }, { "\x80", false }, // lone continuation byte
        { "\xC0\xAF", false }, // overlong
        { "\xE0\x80\xAF", false }, // overlong
        { "\xED\xA0\x80", false }, // surrogate U+D800
        { "\xF4\x90\x80\x80", false }, // above U+10FFFF
        { "\xF8\x88\x80\x80\x80", false }, { "\xC3\x28", false }, { "caf\xE9", false }, // Windows-1252 é
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
    }
}

TEST(TextCodec, Windows1252)
{
    EXPECT_EQ(windows1252ToUtf8("\x80\x8A\x99\x9F"), "\xE2\x82\xAC\xC5\xA0\xE2\x84\xA2\xC5\xB8");
    // Undefined bytes map to the C1 control of the same value.
    EXPECT_EQ(windows1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
    EXPECT_EQ(windows1252ToUtf8("\xA0\xE9\xFF"), "\xC2\xA0\xC3\xA9\xC3\xBF");
    EXPECT_EQ(decodeLegacyText("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(decodeLegacyText("caf\xC3\xA9"), "caf\xC3\xA9");
}

TEST(TextCodec, Utf16Surrogates)
{
    const std::vector<uint16_t> pair = { 0xD83D, 0xDE00, 0x0041 };
    // The literal is split because A is a hex digit and would join the escape before it.
    EXPECT_EQ(utf16ToUtf8(pair.data(), pair.size()),
        "\xF0\x9F\x98\x80"
        "A");
    const std::vector<uint16_t> lone = { 0xD83D, 0x0041, 0xDE00, 0xD800 };
    EXPECT_EQ(utf16ToUtf8(lone.data(), lone.size()),
        "\xEF\xBF\xBD"
        "A\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(utf16ToUtf8(nullptr, 0), "");
}

TEST(TextCodec, SteppingThroughInvalidBytes)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF\xE2\x82z";
    std::vector<char32_t> chars;
    std::vector<size_t> lengths;
    size_t offset = 0;
    while (offset < text.size()) {
        lengths.push_back(utf8CharLength(text, offset));
        size_t before = offset;
        chars.push_back(utf8Next(text, offset));
        ASSERT_EQ(offset - before, lengths.back());
    }
    EXPECT_EQ(chars, (std::vector<char32_t> { 'a', 0xE9, 0x20AC, 0x1F600, 0xFFFD, 0xFFFD, 0xFFFD, 'z' }));
    // FF and both bytes of the cut E2 82 count as one byte each, so the loop moves on and still
    // finds the z after them.
    EXPECT_EQ(lengths, (std::vector<size_t> { 1, 2, 3, 4, 1, 1, 1, 1 }));
    // At the end the length is still 1, but utf8Next returns 0 and stays put, so a loop has to
    // test the offset.
    EXPECT_EQ(utf8CharLength(text, text.size()), 1u);
    EXPECT_EQ(utf8Next(text, offset), 0u);
    EXPECT_EQ(offset, text.size());

    std::string out;
    for (char32_t c : { char32_t('a'), char32_t(0xE9), char32_t(0x20AC), char32_t(0x1F600) })
        appendUtf8(out, c);
    EXPECT_EQ(out, text.substr(0, 10));
}

} // namespace
} // namespace kv
