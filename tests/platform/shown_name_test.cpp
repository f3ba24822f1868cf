#include "platform/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Every character that turns the text's direction shows as its code, also
// among right-to-left text, which stays as it is; so do control characters
// and bytes that are no part of a character. Their neighbours are ordinary.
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
        { "neighbours", "a\u200D\u202F\u2065\u2070b", "a\u200D\u202F\u2065\u2070b" },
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
