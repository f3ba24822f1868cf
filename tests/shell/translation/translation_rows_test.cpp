/*
 * Tests the parts of the translation editor that need no window: the sorted list of entries with
 * their marks, the row colours, the search, the import of a chosen file and the harvest of menu
 * and command texts. Rows carry the number of their table entry, which links a sorted row back to
 * the table for its mark. A mark depends on the lookups made in that table object as well as on
 * the stored translation.
 */
#include "core/imaging/blend_color.h"
#include "shell/translation/translation_rows.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kv {
namespace {

// Binary, so that NULs and line ends come back unchanged. A file that cannot be opened reads as an
// empty string.
std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<TranslationRow> Rows(std::initializer_list<std::pair<const char*, const char*>> texts)
{
    std::vector<TranslationRow> rows;
    // The size is taken before the row is added, so the rows are numbered 0, 1, 2 and so on.
    for (const auto& [source, translation] : texts)
        rows.push_back({ rows.size(), source, translation });
    return rows;
}

TEST(TranslationRows, RowsAreThePresentEntriesInByteOrderWithTheirMarks)
{
    kvtest::TempDir dir;
    // Loads as entry 0 "b" with "B", entry 1 "a" and entry 2 "Z", the last two without a
    // translation.
    std::ofstream(dir / "language.res", std::ios::binary) << std::string("b\0B\0a\0\0Z\0\0", 11);
    TranslationTable table;
    ASSERT_TRUE(table.LoadTranslationFile(dir / "language.res"));
    table.TranslateText("a");
    table.TranslateText("b");
    // Unknown to the table, so it is appended as entry 3.
    table.TranslateText("new");
    table.DeleteTranslationEntry(2); // "Z"

    const std::vector<TranslationRow> rows = ListTranslationRows(table);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].source, "a");
    EXPECT_EQ(rows[1].source, "b");
    EXPECT_EQ(rows[1].translation, "B");
    EXPECT_EQ(rows[2].source, "new");
    // Deleting entry 2 does not renumber those after it: "new" is the third row but still entry 3.
    EXPECT_EQ(rows[2].entry, 3u);

    EXPECT_EQ(MarkOfEntry(table, rows[0].entry), TranslationMark::Untranslated);
    EXPECT_EQ(MarkOfEntry(table, rows[1].entry), TranslationMark::Translated);
    table.TranslateText("x-unused");
    TranslationTable fresh;
    ASSERT_TRUE(fresh.LoadTranslationFile(dir / "language.res"));
    // Entry 0 has the translation "B", yet nothing was looked up in this second table. Unused
    // therefore takes precedence over translated.
    EXPECT_EQ(MarkOfEntry(fresh, 0), TranslationMark::Unused);
}

TEST(TranslationRows, RowColoursFollowTheMarkAndTheCurrentRow)
{
    // The last argument is the percentage of the first colour, and fractions are cut off: 255 * 50
    // / 100 gives 127, or 0x7F. In the next line the lowest byte is (48 * 90 + 255 * 10) / 100 =
    // 68, or 0x44.
    EXPECT_EQ(BlendColor(0xFFFFFF, 0x000000, 50), 0x7F7F7Fu);
    EXPECT_EQ(BlendColor(0xFF102030, 0x00FFFFFF, 90), 0x00273644u); // the top byte is dropped
    EXPECT_EQ(BlendColor(0x0000FF, 0xFF0000, 0), 0xFF0000u);

    // White and black make the shares easy to read in the translated rows: 0x7F is half of the
    // window colour, 0xE5 is 90 percent of it (229 of 255).
    const uint32_t window = 0xFFFFFF, highlight = 0x000000;
    EXPECT_EQ(TranslationRowColor(TranslationMark::Unused, true, window, highlight), 0x0000FFu);
    EXPECT_EQ(TranslationRowColor(TranslationMark::Unused, false, window, highlight), 0x404080u);
    EXPECT_EQ(TranslationRowColor(TranslationMark::Untranslated, true, window, highlight), 0x00FF00u);
    EXPECT_EQ(TranslationRowColor(TranslationMark::Untranslated, false, window, highlight), 0x408040u);
    EXPECT_EQ(TranslationRowColor(TranslationMark::Translated, true, window, highlight), 0x7F7F7Fu);
    EXPECT_EQ(TranslationRowColor(TranslationMark::Translated, false, window, highlight), 0xE5E5E5u);
}

TEST(TranslationRows, SearchFindsTheNextRowInEitherDirection)
{
    const auto rows = Rows({ { "Open", "" }, { "Save", "Sichern" }, { "Save as", "" }, { "Exit", "" } });
    struct Case {
        // Empty when no row is current. In the last member, empty means that nothing is found.
        std::optional<size_t> current;
        const char* text;
        bool matchCase;
        bool down;
        std::optional<size_t> found;
    };
    // A text matches anywhere in a row, so "save" also finds "Save as". The search starts beside
    // the current row and does not wrap around: from row 3 downwards "open" is not found, although
    // row 0 has it.
    const Case cases[] = {
        { std::nullopt, "save", false, true, 1 }, // from row 0, row 0 itself not tested
        { 1, "save", false, true, 2 },
        { 1, "SAVE", false, true, 2 }, // case folded
        { 1, "SAVE", true, true, std::nullopt },
        { 0, "sichern", false, true, 1 }, // the translation counts
        { 3, "exit", false, true, 3 }, // down from the last row tests the last row
        { 3, "open", false, true, std::nullopt },
        { 3, "save", false, false, 2 },
        { 0, "open", false, false, 0 }, // up from row 0 tests row 0 only
        { 0, "save", false, false, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindTranslationRow(rows, c.current, { c.text, c.matchCase, c.down }), c.found);
    }
    EXPECT_EQ(FindTranslationRow({}, std::nullopt, { "x", false, true }), std::nullopt);
}

TEST(TranslationRows, AnOpenedFileIsTheOneLoadedAndAnOlderOneIsKept)
{
    kvtest::TempDir dir;
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(dir / "elsewhere");
    std::ofstream(dir / "elsewhere" / "de.res", std::ios::binary) << std::string("Open\0Offnen\0", 12);
    // A file of the same name already in the data folder, which the import must keep under an
    // added ".bak" instead of losing it.
    std::ofstream(data / "de.res", std::ios::binary) << "older";

    std::string error;
    const auto target = ImportTranslationFile(dir / "elsewhere" / "de.res", data, error);
    EXPECT_EQ(target, data / "de.res");
    EXPECT_EQ(ReadText(target), std::string("Open\0Offnen\0", 12));
    EXPECT_EQ(ReadText(data / "de.res.bak"), "older");

    // A file already in the data folder is loaded where it is.
    EXPECT_EQ(ImportTranslationFile(data / "de.res", data, error), data / "de.res");
    // Failure is told by an empty path together with an error text.
    EXPECT_TRUE(ImportTranslationFile(dir / "missing.res", data, error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(TranslationRows, TheHarvestCollectsTheMenuAndCommandTexts)
{
    kvtest::TempDir dir;
    TranslationTable table;
    // Nothing was written to this folder, so a file that does not exist counts as an empty table
    // and not as a failed load.
    ASSERT_TRUE(table.LoadTranslationFile(dir / "language.res"));
    HarvestCommandTexts(table);
    std::vector<std::string> sources;
    for (const TranslationRow& row : ListTranslationRows(table)) {
        sources.push_back(row.source);
        // The harvest looks the texts up, which marks them as used. Since none has a translation
        // yet, each must be untranslated and not unused.
        EXPECT_EQ(MarkOfEntry(table, row.entry), TranslationMark::Untranslated) << row.source;
    }
    for (const char* text : { "&File", "&Help" })
        EXPECT_NE(std::find(sources.begin(), sources.end(), text), sources.end()) << text;
    EXPECT_GT(sources.size(), 100u);
}

} // namespace
} // namespace kv
