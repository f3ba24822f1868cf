/*
 * Tests the reader that cuts a buffer into pieces at a delimiter byte. tok_open wraps the text,
 * and each tok_read_until moves on by one piece, which token() and tokenView() then show, until it
 * returns null. Pieces that are too long are cut and reported in the message log, which the last
 * test therefore clears before and after.
 */
#include "core/util/tokenizer.h"

#include "core/util/msglog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

std::vector<std::string> pieces(const std::string& text, uint8_t delimiter)
{
    auto tok = tok_open(text.data(), text.size());
    std::vector<std::string> out;
    while (tok_read_until(tok.get(), delimiter))
        out.emplace_back(tok->tokenView());
    return out;
}

TEST(Tokenizer, Pieces)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(pieces(std::string("a\0bc\0", 5), 0), (V { "a", "bc" }));
    EXPECT_EQ(pieces("a,,b", ','), (V { "a", "", "b" }));
    // A delimiter ends a piece rather than separating two, so one at the very end adds no empty
    // piece, and "," alone gives a single empty one.
    EXPECT_EQ(pieces("a,b,", ','), (V { "a", "b" }));
    EXPECT_EQ(pieces("no delimiter", ','), (V { "no delimiter" }));
    EXPECT_EQ(pieces(",", ','), (V { "" }));
    EXPECT_EQ(pieces("", ','), V {});
    EXPECT_EQ(tok_read_until(nullptr, 0), nullptr);
    EXPECT_EQ(tok_read_until(tok_open(nullptr, 5).get(), 0), nullptr);
}

TEST(Tokenizer, TokenIsNulTerminatedAndCountsPieces)
{
    const std::string text("first\0second", 12);
    auto tok = tok_open(text.data(), text.size());
    EXPECT_STREQ(tok->token(), "");
    ASSERT_TRUE(tok_read_until(tok.get(), 0));
    EXPECT_STREQ(tok->token(), "first");
    ASSERT_TRUE(tok_read_until(tok.get(), 0));
    EXPECT_STREQ(tok->token(), "second");
    // line() counts the pieces read so far.
    EXPECT_EQ(tok->line(), 2);
    EXPECT_EQ(tok_read_until(tok.get(), 0), nullptr);
}

TEST(Tokenizer, PieceLongerThanTheTokenBufferIsCutAt1023Bytes)
{
    msglog_free();
    // 1023 bytes just fit; 1024 is the first length to be cut.
    for (size_t length : { size_t(1023), size_t(1024), size_t(5000) }) {
        SCOPED_TRACE(length);
        const std::string text = std::string(length, 'x') + '\0' + "next";
        auto tok = tok_open(text.data(), text.size());
        ASSERT_TRUE(tok_read_until(tok.get(), 0));
        EXPECT_EQ(tok->tokenView().size(), std::min<size_t>(length, 1023));
        EXPECT_EQ(std::string(tok->token()).size(), tok->tokenView().size());
        EXPECT_EQ(tok->tokenCut(), length > 1023);
        // The rest of the long piece is skipped: the next piece follows.
        ASSERT_TRUE(tok_read_until(tok.get(), 0));
        EXPECT_EQ(tok->tokenView(), "next");
        EXPECT_FALSE(tok->tokenCut());
    }
    // One entry for each cut piece, from the lengths 1024 and 5000; the 1023-byte piece logs
    // nothing.
    EXPECT_EQ(msglog_count(), 2u);
    EXPECT_EQ(msglog_entry(0), "Tokenizer::tok_read_until ERROR[1]");
    msglog_free();
}

} // namespace
} // namespace kv
