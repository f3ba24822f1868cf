#include "core/util/fill_text.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(FillText, ConversionsTakeTheValuesInOrder)
{
    EXPECT_EQ(FillText("Handle:   %X", { 0x1A2Bu }), "Handle:   1A2B");
    EXPECT_EQ(FillText("Rectangle:[%d,%d] - [%d,%d]", { -5, 7, 1920 }), "Rectangle:[-5,7] - [1920,%d]");
    EXPECT_EQ(FillText("%.2fKB of %s", { 3.14159, "text" }), "3.14KB of text");
    EXPECT_EQ(FillText("%05d|%-4i|%x|%lu", { 42, -7, 255, 12 }), "00042|-7  |ff|12");
    EXPECT_EQ(FillText("100%% sure, %s", { 7 }), "100% sure, 7"); // a number for %s
    EXPECT_EQ(FillText("%d of %d", { "text", 2 }), "text of 2"); // a text for a number
    EXPECT_EQ(FillText(QStringLiteral("[%s] - é"), { QStringLiteral("ü") }), QStringLiteral("[ü] - é"));
}

TEST(FillText, ATranslationFullOfPercentSignsReadsNothingItWasNotGiven)
{
    // What a user-edited translation may hold: more conversions than values,
    // ones that would read memory (%n, %p, %*d), huge widths.
    const struct {
        const char* text;
        std::string want;
    } table[] = {
        { "%s %s %s %s %d %x %f", "a %s %s %s %d %x %f" },
        { "%n%p%*d%hn%", "%n%p%*d%hn%" },
        { "%999999999d %.999999f %s", "%999999999d %.999999f a" },
        { "%-99.99s|%", "a|%" },
        { "%", "%" },
        { "%l", "%l" },
    };
    for (const auto& row : table)
        EXPECT_EQ(FillText(row.text, { "a" }), row.want) << row.text;
    EXPECT_EQ(FillText("%99.99f", { 1e300 }).size(), 301u + 1 + 99); // long, and whole
}

} // namespace
} // namespace kv
