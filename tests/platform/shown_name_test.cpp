#include "platform/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Every character that turns the text's direction, draws nothing or breaks
// the line shows as its code, also among right-to-left text, which stays as
// it is; so do control characters and bytes that are no part of a
// character. Their neighbours are ordinary.
TEST(ShownName, WritesWhatWouldMakeANameReadAsAnotherAsEscapes)
{
    const struct {
        const char* what;
        std::string name, shown;
    } cases[] = {
        { "plain", "/home/u/report.kvr", "/home/u/report.kvr" },
        { "Arabic and Hebrew as they are", "/p/تقرير דוח.kvr", "/p/تقرير דוח.kvr" },
        // Shown as it is, this name would read "reportrvk.pdf".
        { "U+202E", "report\u202Efdp.kvr", "report\\u202Efdp.kvr" },
        { "U+202A", "a\u202Ab", "a\\u202Ab" },
        { "U+202B", "a\u202Bb", "a\\u202Bb" },
        { "U+202C", "a\u202Cb", "a\\u202Cb" },
        { "U+202D", "a\u202Db", "a\\u202Db" },
        { "U+2066", "a\u2066b", "a\\u2066b" },
        { "U+2067", "a\u2067b", "a\\u2067b" },
        { "U+2068", "a\u2068b", "a\\u2068b" },
        { "U+2069", "a\u2069b", "a\\u2069b" },
        { "U+200E", "a\u200Eb", "a\\u200Eb" },
        { "U+200F", "a\u200Fb", "a\\u200Fb" },
        { "U+061C", "a\u061Cb", "a\\u061Cb" },
        { "among Arabic", "تقرير\u202Eفدب.kvr", "تقرير\\u202Eفدب.kvr" },
        { "among Hebrew", "\u2067דוח\u2069.kvr", "\\u2067דוח\\u2069.kvr" },
        { "control characters", "two\nlines\tand\x1B[1m\x7F", "two\\x0Alines\\x09and\\x1B[1m\\x7F" },
        { "Latin-1 bytes", "caf\xE9.kvr", "caf\\xE9.kvr" },
        { "a sequence cut short", "\xE2\x82\xAC\xE2\x82.kvr", "€\\xE2\\x82.kvr" },
        { "an escape of the control itself, cut", "\xE2\x80.kvr", "\\xE2\\x80.kvr" },
        // Characters that draw nothing or break the line.
        { "U+2028 and U+2029", "pay\u2028roll\u2029.kvr", "pay\\u2028roll\\u2029.kvr" },
        { "C1 controls", "a\u0080b\u0085c\u009F", "a\\u0080b\\u0085c\\u009F" },
        { "zero width", "x\u200By\u200Cz\u200D", "x\\u200By\\u200Cz\\u200D" },
        { "word joiner to nominal digit shapes", "\u2060\u2064\u2065\u206F", "\\u2060\\u2064\\u2065\\u206F" },
        { "byte order mark, soft hyphen, grapheme joiner", "\uFEFFa\u00ADb\u034F",
            "\\uFEFFa\\u00ADb\\u034F" },
        { "fillers and Mongolian selectors", "\u115F\u3164\uFFA0\u180B\u180E",
            "\\u115F\\u3164\\uFFA0\\u180B\\u180E" },
        { "variation selectors", "a\uFE00b\uFE0F", "a\\uFE00b\\uFE0F" },
        { "interlinear annotation", "a\uFFF9b\uFFFB", "a\\uFFF9b\\uFFFB" },
        { "beyond U+FFFF", "a\U000E0001b\U000E0100\U0001D173", "a\\U000E0001b\\U000E0100\\U0001D173" },
        { "neighbours", "a\u00A0\u00AE\u034E\u200A\u2027\u202F\u2070\u3163\uFE10\uFFFCb",
            "a\u00A0\u00AE\u034E\u200A\u2027\u202F\u2070\u3163\uFE10\uFFFCb" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownName(c.name), c.shown) << c.what;
        EXPECT_EQ(ShownName(c.shown), c.shown) << c.what << ": shown twice";
    }
}

// The guard over a whole message turns only the runs' controls into codes:
// the lines of the message, its right-to-left text and the marks that such
// text carries stay as they are.
TEST(ShownName, AMessageShowsOnlyTheControlsThatOpenOrCloseARun)
{
    const struct {
        const char* what;
        std::string text, shown;
    } cases[] = {
        { "lines", "Open file error!\n/p/a.kvr\nThe file is damaged.",
            "Open file error!\n/p/a.kvr\nThe file is damaged." },
        { "a name put in unshown", "Cannot write /p/invoice\u202Egnp.kvr: No space",
            "Cannot write /p/invoice\\u202Egnp.kvr: No space" },
        { "isolates and embeddings", "\u2066\u2067\u2068\u2069\u202A\u202B\u202C\u202D",
            "\\u2066\\u2067\\u2068\\u2069\\u202A\\u202B\\u202C\\u202D" },
        { "Arabic with its marks", "لا يمكن فتح الملف\u200F: \u061C١٢", "لا يمكن فتح الملف\u200F: \u061C١٢" },
        { "Hebrew with a mark", "הקובץ\u200F.", "הקובץ\u200F." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithDirectionRunsShown(c.text), c.shown) << c.what;
}

} // namespace
} // namespace kv
