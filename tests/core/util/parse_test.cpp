/*
 * Covers the reader of "key value" texts. The constructor splits a buffer into lines and each line
 * into one pair, kept in order in pairs(); GetValue and GetInt then search those pairs, and Add
 * appends to them. GetRect is a separate static helper that reads a rectangle from a value's text.
 */
#include "core/util/parse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv {
namespace {

std::string valueOf(const Parse& p, const std::string& key)
{
    // GetValue leaves its output alone when the key is absent, so this text tells a missing key
    // from one with an empty value.
    std::string v = "<missing>";
    p.GetValue(key, v);
    return v;
}

TEST(Parse, LineForms)
{
    struct Case {
        const char* line;
        const char* key;
        const char* value;
    };
    // The key ends at a blank or '=', and a run of both before the value is skipped. A quoted
    // value stops at its closing quote, dropping what follows; an unquoted one keeps its trailing
    // blanks. Even a blank line yields a pair, with an empty key.
    const Case cases[] = {
        { "name = \"Blue note\"", "name", "Blue note" },
        { "name=\"Blue note\"", "name", "Blue note" },
        { "name Blue", "name", "Blue" },
        { "  \tname\t=\t value with blanks  ", "name", "value with blanks  " },
        { "name = \"quoted\" ; a comment", "name", "quoted" },
        { "name \"open quote to the end", "name", "open quote to the end" },
        { "name == = 5", "name", "5" },
        { "name", "name", "" },
        { "name=", "name", "" },
        { "", "", "" },
        { "   ", "", "" },
        { "=value", "", "value" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Parse p(std::string(c.line) + "\r\n");
        ASSERT_EQ(p.pairs().size(), 1u);
        EXPECT_EQ(p.pairs()[0].key, c.key);
        EXPECT_EQ(p.pairs()[0].value, c.value);
    }
}

TEST(Parse, LineEnds)
{
    // CR ends a line and takes a following LF with it; LF alone does not.
    Parse p("a 1\r\nb 2\rc 3\r\n\r\nd 4");
    // Five, because the empty line between c and d counts as a pair too, at index 3.
    ASSERT_EQ(p.pairs().size(), 5u);
    EXPECT_EQ(valueOf(p, "a"), "1");
    EXPECT_EQ(valueOf(p, "b"), "2");
    EXPECT_EQ(valueOf(p, "c"), "3");
    EXPECT_EQ(p.pairs()[3].key, "");
    EXPECT_EQ(valueOf(p, "d"), "4");

    // Lines separated by line feeds only form one line: its last LF is cut.
    Parse lf("a 1\nb 2\n");
    ASSERT_EQ(lf.pairs().size(), 1u);
    EXPECT_EQ(valueOf(lf, "a"), "1\nb 2");

    // A final line without a break keeps its last byte.
    Parse last("a 1\r\nb 22");
    EXPECT_EQ(valueOf(last, "b"), "22");
    Parse lfInside("a x\ny");
    EXPECT_EQ(valueOf(lfInside, "a"), "x\ny");

    // A NUL ends the text of its line.
    Parse nul(std::string("a 1\0junk\r\nb 2", 13));
    EXPECT_EQ(valueOf(nul, "a"), "1");
    EXPECT_EQ(valueOf(nul, "b"), "2");
}

TEST(Parse, LastLineStaysInsideTheBuffer)
{
    // Exactly sized heap copies, so that a read past the end is caught.
    for (std::string text : { "k v", "k v\n", "k", "\r", "\n", "k \"v", "k v\r" }) {
        SCOPED_TRACE(text);
        // Unlike a std::string, this copy has no NUL after its last byte that could hide an
        // overrun.
        auto bytes = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), bytes.get());
        Parse p(bytes.get(), text.size());
        ASSERT_EQ(p.pairs().size(), 1u);
    }
    EXPECT_TRUE(Parse(nullptr, 0).pairs().empty());
}

TEST(Parse, LookupsTakeTheFirstExactKey)
{
    // The first "size" hides the later one, and "Size" is another key because case counts.
    Parse p("size 10\r\nSize 20\r\nsize 30\r\nneg  -7px\r\nplus +3\r\nword abc\r\nbig 99999999999\r\n");
    std::string v;
    EXPECT_TRUE(p.GetValue("size", v));
    EXPECT_EQ(v, "10");
    EXPECT_TRUE(p.GetValue("Size", v));
    EXPECT_EQ(v, "20");

    int n = 0;
    EXPECT_TRUE(p.GetInt("size", n));
    EXPECT_EQ(n, 10);
    EXPECT_TRUE(p.GetInt("neg", n));
    // Reading stops at the first character that is no digit, so "-7px" gives -7.
    EXPECT_EQ(n, -7);
    EXPECT_TRUE(p.GetInt("plus", n));
    EXPECT_EQ(n, 3);

    // Failed lookups must keep the caller's value, which lets a default be set beforehand. "big"
    // fails because 99999999999 does not fit an int.
    n = 42;
    v = "unchanged";
    EXPECT_FALSE(p.GetInt("word", n));
    EXPECT_FALSE(p.GetInt("big", n));
    EXPECT_FALSE(p.GetInt("missing", n));
    EXPECT_FALSE(p.GetValue("siz", v));
    EXPECT_EQ(n, 42);
    EXPECT_EQ(v, "unchanged");
}

TEST(Parse, Rectangles)
{
    EXPECT_EQ(Parse::GetRect("10 20 30 40"), (Rect { 10, 20, 30, 40 }));
    EXPECT_EQ(Parse::GetRect("  -1\t2 3   4 trailing"), (Rect { -1, 2, 3, 4 }));
    // Fewer than four numbers, or commas between them, give the empty rectangle rather than a
    // partly filled one.
    EXPECT_EQ(Parse::GetRect("1 2 3"), Rect {});
    EXPECT_EQ(Parse::GetRect("1,2,3,4"), Rect {});
    EXPECT_EQ(Parse::GetRect(""), Rect {});
}

TEST(Parse, AddedPairsAreFoundLikeReadOnes)
{
    Parse p;
    p.Add("name", "Note");
    // The number goes in through the integer overload and is read back by the same GetInt that
    // serves parsed lines.
    p.Add("count", -12);
    int n = 0;
    EXPECT_TRUE(p.GetInt("count", n));
    EXPECT_EQ(n, -12);
    EXPECT_EQ(valueOf(p, "name"), "Note");
}

} // namespace
} // namespace kv
