// The RTF subset codec: hand-written files read to the expected document,
// every document written and read again unchanged, and damaged input read
// without harm.
#include "core/rtf/rtf_reader.h"
#include "core/rtf/rtf_writer.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace kv {
namespace {

// Binary mode keeps line ends and high bytes as they are on disk. A file that can't be opened
// gives an empty string, with no error raised here.
std::string corpusFile(const char* name)
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/rtf/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
// After a failed read the caller therefore goes on with whatever document came back.
RtfDocument readOk(std::string_view text)
{
    RtfReadResult r = ReadRtf(text);
    EXPECT_TRUE(r.ok) << r.error;
    return r.document;
}

TEST(RtfCodec, CorpusRoundTripsThroughTheWriter)
{
    for (const char* name : { "editor_output.rtf", "skipped_groups.rtf", "code_pages.rtf" }) {
        SCOPED_TRACE(name);
        const RtfDocument first = readOk(corpusFile(name));
        // Two empty documents would compare equal below and prove nothing, so the test stops here.
        ASSERT_FALSE(first.empty());
        const std::string written = WriteRtf(first);
        EXPECT_EQ(readOk(written), first) << written;
        // Equal documents must also give equal bytes, which catches differences that the document
        // comparison above would not see.
        EXPECT_EQ(WriteRtf(readOk(written)), written);
    }
}

TEST(RtfCodec, EditorOutputKeepsFormatsAndAlignment)
{
    const RtfDocument d = readOk(corpusFile("editor_output.rtf"));
    ASSERT_EQ(d.paragraphs.size(), 3u);
    const auto& p0 = d.paragraphs[0].runs;
    // Runs 1, 3 and 5 carry the formats, with plain text in the runs between. The count is
    // asserted first because the indexing below would otherwise go past the end.
    ASSERT_EQ(p0.size(), 6u);
    EXPECT_EQ(p0[0].text, "Plain ");
    EXPECT_EQ(p0[0].format.face, "Tahoma");
    // Sizes are in half points, so 16 is 8 pt and the 32 below is 16 pt.
    EXPECT_EQ(p0[0].format.halfPoints, 16);
    EXPECT_TRUE(p0[1].format.bold);
    EXPECT_EQ(p0[1].text, "bold");
    EXPECT_TRUE(p0[3].format.italic);
    EXPECT_TRUE(p0[5].format.underline);
    EXPECT_EQ(d.paragraphs[0].align, RtfAlign::Left);

    const RtfParagraph& p1 = d.paragraphs[1];
    EXPECT_EQ(p1.align, RtfAlign::Centre);
    EXPECT_EQ(p1.runs[0].text, "Caf\xC3\xA9 \xE2\x82\xAC 100");
    EXPECT_EQ(p1.runs[0].format.face, "Arial");
    EXPECT_EQ(p1.runs[0].format.halfPoints, 32);
    // Red is the low byte, as the writer test below shows by turning 0x0000FF into \red255. The
    // 0xFF8000 further down is thus blue 255, green 128, red 0.
    EXPECT_EQ(p1.runs[0].format.colour, 0x0000FFu);

    const RtfParagraph& p2 = d.paragraphs[2];
    EXPECT_EQ(p2.align, RtfAlign::Right);
    // Wraps the one paragraph in a document to get its text. The newline therefore comes from a
    // break inside the paragraph, not from a paragraph end.
    EXPECT_EQ(RtfDocument { { p2 } }.plainText(), "right nested deeper back\nnext\ttabbed");
    // The group's bold ends with the group; the inner italic too.
    ASSERT_GE(p2.runs.size(), 4u);
    EXPECT_EQ(p2.runs[0].format.colour, 0xFF8000u);
    EXPECT_TRUE(p2.runs[1].format.bold);
    EXPECT_TRUE(p2.runs[2].format.italic && p2.runs[2].format.bold);
    EXPECT_FALSE(p2.runs[3].format.bold);
}

TEST(RtfCodec, SkippedDestinationsAndFieldResults)
{
    const RtfDocument d = readOk(corpusFile("skipped_groups.rtf"));
    // Comparing the whole text means that anything leaking out of a skipped group shows up as
    // extra characters.
    EXPECT_EQ(d.plainText(), "Before after\nlink text\nshown {braces} and \\backslash");
    EXPECT_EQ(d.paragraphs[0].runs[0].format.face, "Times New Roman");
}

TEST(RtfCodec, CodePagesUnicodeAndReadOnlyFormats)
{
    const RtfDocument d = readOk(corpusFile("code_pages.rtf"));
    ASSERT_EQ(d.paragraphs.size(), 2u);
    // Cyrillic through the font's charset, \uc2 skipping two bytes, and a
    // negative \u value.
    EXPECT_EQ(d.paragraphs[0].runs[0].text, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ");
    EXPECT_EQ(d.paragraphs[0].runs[1].text,
        "\xE4\xB8\xAD"
        "wide \xEF\x82\xB7");
    const auto& runs = d.paragraphs[1].runs;
    EXPECT_TRUE(runs[0].format.strike);
    EXPECT_EQ(runs[2].format.vertical, RtfVertical::Super);
    EXPECT_EQ(runs[4].format.vertical, RtfVertical::Sub);
}

// A font's name outside ASCII, given in its own character set or as Unicode
// escapes (as the writer gives it), reads whole and survives the writer.
TEST(RtfCodec, FontNamesOutsideAsciiSurviveTheWriter)
{
    const std::string sample = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xBC\xD0\xB5\xD1\x80"; // Пример
    struct Case {
        const char* what;
        std::string rtf;
        std::string face;
    };
    const Case cases[] = {
        { "code page bytes",
            "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fnil\\fcharset204 "
            "\\'cf\\'f0\\'e8\\'ec\\'e5\\'f0;}}\\f0 Hello\\par}",
            sample },
        { "the font's own charset, not the text's",
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 "
            "\\'cf\\'f0\\'e8\\'ec\\'e5\\'f0;}}\\f1 Hello}",
            sample },
        { "unicode escapes",
            "{\\rtf1{\\fonttbl{\\f0 \\u1055?\\u1088?\\u1080?\\u1084?\\u1077?\\u1088?;}}\\f0 Hello}", sample },
        { "two skipped after each escape",
            "{\\rtf1{\\fonttbl{\\f0\\uc2 "
            "\\u1055??\\u1088\\'3f\\'3f\\u1080??\\u1084??\\u1077??\\u1088??;}}\\f0 Hello}",
            sample },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RtfDocument first = readOk(c.rtf);
        ASSERT_EQ(first.paragraphs.size(), 1u);
        // A single run also shows that no part of the font table ended up in the text.
        ASSERT_EQ(first.paragraphs[0].runs.size(), 1u);
        EXPECT_EQ(first.paragraphs[0].runs[0].format.face, c.face);
        EXPECT_EQ(readOk(WriteRtf(first)), first) << WriteRtf(first);
    }
}

// Text and face names in the double-byte code pages: a character's second
// byte may be below 0x80 (and then even a backslash or a brace), given as an
// escape or as the byte itself, and belongs to the byte before it.
TEST(RtfCodec, DoubleByteCodePagesReadWhole)
{
    // codePage goes into \ansicpg and charset into \fcharset. Both numbers of a row stand for the
    // same encoding, so either way of declaring it must lead to the same UTF-8.
    struct Case {
        int codePage;
        int charset;
        std::string face; // bytes in the code page
        std::string faceUtf8;
        std::string text;
        std::string textUtf8;
    };
    // The 932 and 950 texts contain second bytes of 5c, the backslash. A reader that looked for
    // control words before pairing bytes would break those characters and swallow what follows.
    const Case cases[] = {
        { 932, 128, "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e",
            "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", // ＭＳ ゴシック
            "\x83\x4e\x83\x8a\x83\x62\x83\x4e \x95\x5c\x8e\xa6",
            "\xE3\x82\xAF\xE3\x83\xAA\xE3\x83\x83\xE3\x82\xAF \xE8\xA1\xA8\xE7\xA4\xBA" }, // クリック 表示
        { 936, 134, "\xcb\xce\xcc\xe5", "\xE5\xAE\x8B\xE4\xBD\x93", // 宋体
            "\x81\x40\x81\x80 \xce\xa2\xc8\xed",
            "\xE4\xB8\x82\xE4\xBA\x90 \xE5\xBE\xAE\xE8\xBD\xAF" }, // 丂亐 微软
        { 949, 129, "\xb8\xbc\xc0\xba \xb0\xed\xb5\xf1",
            "\xEB\xA7\x91\xEC\x9D\x80 \xEA\xB3\xA0\xEB\x94\x95", // 맑은 고딕
            "\x8c\x63\xb9\xe6\xb0\xa2\xc7\xcf",
            "\xEB\x98\xA0\xEB\xB0\xA9\xEA\xB0\x81\xED\x95\x98" }, // 똠방각하
        { 950, 136, "\xb7\x73\xb2\xd3\xa9\xfa\xc5\xe9",
            "\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94", // 新細明體
            "\xb3\x5c\xa5\x5c\xbb\x5c", "\xE8\xA8\xB1\xE5\x8A\x9F\xE8\x93\x8B" }, // 許功蓋
    };
    // Every byte as an escape, or as itself with the RTF's own characters
    // escaped.
    auto escaped = [](const std::string& bytes) {
        std::string out;
        char hex[8];
        for (const char c : bytes) {
            // The cast to uint8_t stops sign extension: where char is signed, byte 83 would
            // otherwise print as ffffff83 and be cut off by the small buffer.
            std::snprintf(hex, sizeof hex, "\\'%02x", unsigned(uint8_t(c)));
            out += c == ' ' ? std::string(" ") : std::string(hex);
        }
        return out;
    };
    auto literal = [](const std::string& bytes) {
        std::string out;
        for (const char c : bytes) {
            // A second byte of 5c is escaped too, so b3 5c is written as b3 5c 5c. The reader has
            // to undo the escape and still join the result to the lead byte b3.
            if (c == '\\' || c == '{' || c == '}')
                out += '\\';
            out += c;
        }
        return out;
    };
    // A negative Unicode escape (U+F0B7) among them reads as itself.
    const std::string bullet = "\\u-3913?", bulletUtf8 = "\xEF\x82\xB7";
    for (const Case& c : cases) {
        const std::string cp = std::to_string(c.codePage), charset = std::to_string(c.charset);
        // The first two forms declare 1252 for the document, so they read correctly only if the
        // font's charset overrides it. The third gives no charset, which leaves the document's
        // code page to decide.
        const std::pair<const char*, std::string> forms[] = {
            { "escapes, the font's charset",
                "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset" + charset + " "
                    + escaped(c.face) + bullet + ";}}\\f0 " + escaped(c.text) + bullet + "\\par}" },
            { "bytes, the font's charset",
                "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset" + charset + " "
                    + literal(c.face) + bullet + ";}}\\f0 " + literal(c.text) + bullet + "\\par}" },
            { "escapes, the document's code page",
                "{\\rtf1\\ansi\\ansicpg" + cp + "\\deff0{\\fonttbl{\\f0\\fnil " + escaped(c.face) + bullet
                    + ";}}\\f0 " + escaped(c.text) + bullet + "\\par}" },
        };
        for (const auto& [form, rtf] : forms) {
            SCOPED_TRACE(cp + ", " + form + ": " + rtf);
            const RtfDocument d = readOk(rtf);
            ASSERT_EQ(d.paragraphs.size(), 1u);
            ASSERT_EQ(d.paragraphs[0].runs.size(), 1u);
            EXPECT_EQ(d.paragraphs[0].runs[0].format.face, c.faceUtf8 + bulletUtf8);
            EXPECT_EQ(d.paragraphs[0].runs[0].text, c.textUtf8 + bulletUtf8);
        }
    }
}

TEST(RtfCodec, WriterOutputForTheEditorSubset)
{
    RtfDocument d;
    RtfCharFormat f;
    f.face = "Tahoma";
    f.halfPoints = 16;
    RtfCharFormat red = f;
    red.colour = 0x0000FF;
    red.bold = true;
    d.paragraphs.push_back({ RtfAlign::Centre, { { f, "Hi \xE2\x82\xAC" }, { red, "{x}" } } });
    const std::string rtf = WriteRtf(d);
    EXPECT_EQ(rtf,
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Kelvaro;}\\viewkind4\\uc1\\pard\\qc\\fs16 Hi \\u8364?\\b\\cf1 "
        "\\{x\\}\\par\r\n}\r\n");
    EXPECT_EQ(readOk(rtf), d);
}

TEST(RtfCodec, DamagedInputNeverCrashes)
{
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        // An empty string means that the text is not compared, not that it must be empty.
        const char* plain;
    };
    // Text read before the damage is kept even when ok is false, as "abcdef" from the unclosed
    // group shows. A surplus closing brace is no failure: reading ends there and " def" is
    // dropped. In the last case −10000 becomes 55536, or D8F0, a high surrogate with no partner.
    const std::vector<Case> cases = {
        { "not rtf", "hello", false, "" },
        { "unclosed group", "{\\rtf1 abc{\\b def", false, "abcdef" },
        { "extra closing brace stops", "{\\rtf1 abc}} def", true, "abc" },
        { "huge numbers", "{\\rtf1\\fs99999999999999999999 a\\u999999999999 b\\uc99999999 c}", true, "" },
        { "truncated hex escape", "{\\rtf1 ab\\'4", false, "ab" },
        { "truncated control word", "{\\rtf1 ab\\", false, "ab" },
        { "bad hex digits", "{\\rtf1 a\\'zzb}", true, "ab" },
        { "bin beyond the end", "{\\rtf1 a\\bin999999 b}", false, "a" },
        { "colour index past the table", "{\\rtf1{\\colortbl ;\\red1;}\\cf77 x}", true, "x" },
        { "deep nesting", "{\\rtf1 " + std::string(500, '{') + "x" + std::string(500, '}') + "}", false, "" },
        { "lone surrogate", "{\\rtf1 \\u-10000?a}", true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RtfReadResult r = ReadRtf(c.text);
        EXPECT_EQ(r.ok, c.ok) << r.error;
        // An error message is present exactly when the read failed.
        EXPECT_EQ(r.error.empty(), r.ok);
        if (*c.plain) {
            EXPECT_EQ(r.document.plainText(), c.plain);
        }
        // Whatever was read writes and reads back the same.
        EXPECT_EQ(ReadRtf(WriteRtf(r.document)).document, r.document);
    }
    // Index 3 is the "huge numbers" case, so it must keep its place in the table.
    const RtfReadResult huge = ReadRtf(cases[3].text);
    ASSERT_FALSE(huge.document.paragraphs.empty());
    // The oversized \fs is held at a limit of 3276 half points, or 1638 pt, instead of wrapping
    // round.
    EXPECT_EQ(huge.document.paragraphs[0].runs[0].format.halfPoints, 3276);
}

} // namespace
} // namespace kv
