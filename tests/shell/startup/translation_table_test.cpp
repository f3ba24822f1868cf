/*
 * Checks the translation file format and the table loaded from it, without any widgets. A file is
 * a flat run of NUL-terminated strings taken in pairs, source then translation. The format tests
 * parse and write byte vectors directly; the fixture tests write a file, load it into their own
 * TranslationTable, look texts up and free the table, which is when changes can reach the disk. A
 * lookup can also change the table, because an unknown text is returned as it is and may be
 * collected as a new entry, so the order of calls matters.
 */
#include "platform/atomic_file.h"
#include "shell/translation/translation_file.h"
#include "shell/translation/translation_table.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace kv {
namespace {

std::vector<uint8_t> bytesOf(std::string_view s)
{
    return { s.begin(), s.end() };
}

std::string fileText(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    ReadWholeFile(path, bytes);
    return { bytes.begin(), bytes.end() };
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies into std::pair, which brings the == and the gtest printing that the comparison with the
// expected pairs needs.
Pairs pairsOf(const ParsedTranslations& parsed)
{
    Pairs out;
    for (const TranslationPair& p : parsed.pairs)
        out.emplace_back(p.source, p.translation);
    return out;
}

TEST(TranslationFile, PairsAreReadWithEveryLengthCheckedAgainstTheData)
{
    using namespace std::string_literals;
    // One byte over the limit and exactly at the limit: the first must drop its pair, the second
    // must be kept whole.
    const std::string longText(kMaxTranslationTextBytes + 1, 'x');
    const std::string longest(kMaxTranslationTextBytes, 'y');
    struct Case {
        std::string bytes;
        Pairs pairs;
        // Counts pairs, not strings: a source or a translation that is too long each gives 1.
        size_t skipped;
    };
    // Strings are paired by position, so an empty translation still takes its place: in File, NUL,
    // NUL, Edit the second string is empty and Edit starts the next pair. The last two cases hold
    // the same word with its first letter as the single byte D6 and as the UTF-8 bytes C3 96, and
    // both must come out as UTF-8. Their literals are split after the hex escape because the
    // following f is a hex digit and would be read as part of it.
    const Case cases[] = {
        { "", {}, 0 },
        { "File\0Datei\0Edit\0Bearbeiten\0"s, { { "File", "Datei" }, { "Edit", "Bearbeiten" } }, 0 },
        { "File\0\0Edit\0Bearbeiten\0"s, { { "File", "" }, { "Edit", "Bearbeiten" } }, 0 },
        // The file ends after a source text, or inside the last string.
        { "File\0Datei\0Edit\0"s, { { "File", "Datei" }, { "Edit", "" } }, 0 },
        { "File\0Datei\0Edit"s, { { "File", "Datei" }, { "Edit", "" } }, 0 },
        { "File\0Dat"s, { { "File", "Dat" } }, 0 },
        // Too long for the file: the pair is left out, the next one still read.
        { longText + "\0t\0Edit\0E\0"s, { { "Edit", "E" } }, 1 },
        { "s\0"s + longText + "\0Edit\0E\0"s, { { "Edit", "E" } }, 1 },
        { longest + "\0"s + longest, { { longest, longest } }, 0 },
        // Legacy texts are Windows-1252; one that outgrows the limit in UTF-8 is cut.
        { "s\0"s + std::string(kMaxTranslationTextBytes, '\xE9'),
            { { "s",
                [] {
                    std::string t;
                    // Each E9 byte becomes the two bytes C3 A9, so the text doubles and half of
                    // the characters fit. With a limit of 10 bytes that would be 5 characters.
                    for (size_t i = 0; i < kMaxTranslationTextBytes / 2; ++i)
                        t += "\xC3\xA9";
                    return t;
                }() } },
            0 },
        { "Open\0\xD6"
          "ffnen\0"s,
            { { "Open",
                "\xC3\x96"
                "ffnen" } },
            0 },
        { "Open\0\xC3\x96"
          "ffnen\0"s,
            { { "Open",
                "\xC3\x96"
                "ffnen" } },
            0 },
    };
    for (const Case& c : cases) {
        const ParsedTranslations parsed = ParseTranslationFile(bytesOf(c.bytes));
        // The byte count printed on failure tells which case failed without dumping NULs or very
        // long texts.
        EXPECT_EQ(pairsOf(parsed), c.pairs) << c.bytes.size();
        EXPECT_EQ(parsed.skipped, c.skipped) << c.bytes.size();
    }
}

TEST(TranslationFile, WrittenPairsReadBack)
{
    using namespace std::string_literals;
    const std::vector<TranslationPair> pairs
        = { { "File", "Datei" }, { "Edit", "" }, { "\xC3\xA9t\xC3\xA9", "x" } };
    const std::vector<uint8_t> bytes = WriteTranslationFile(pairs);
    // Edit has no translation, so two NULs follow it: its own end and the end of an empty string.
    // Without the second one the reader would take the next source text as its translation.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "File\0Datei\0Edit\0\0\xC3\xA9t\xC3\xA9\0x\0"s);
    EXPECT_EQ(ParseTranslationFile(bytes).pairs.size(), 3u);
}

class TranslationTableTest : public ::testing::Test {
protected:
    void load(std::string_view bytes)
    {
        // Truncating lets a test load twice through the same path, as the save test does after
        // freeing the table.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        ASSERT_TRUE(table.LoadTranslationFile(file));
    }
    kvtest::TempDir dir;
    // Must stay between its neighbours: it is built from dir, and table, declared last, is
    // destroyed while the folder still exists.
    std::filesystem::path file = dir / "language.res";
    TranslationTable table;
};

TEST_F(TranslationTableTest, LookupsTranslateAndCollectNewTextsOnce)
{
    using namespace std::string_literals;
    load("File\0Datei\0Edit\0\0"s);
    EXPECT_EQ(table.TranslateText("File"), "Datei");
    EXPECT_EQ(table.TranslateText("Edit"), "Edit"); // no translation yet
    EXPECT_EQ(table.TranslateText(""), "");
    // Two known texts and an empty one were looked up, and none of them counts as a change.
    EXPECT_FALSE(table.IsModified());

    EXPECT_EQ(table.TranslateText("View"), "View");
    EXPECT_EQ(table.TranslateText("View"), "View");
    EXPECT_TRUE(table.IsModified());
    // An ASSERT, because the next check reads index 2. File and Edit hold 0 and 1, and View was
    // appended once despite two lookups.
    ASSERT_EQ(table.GetTranslationCount(), 3u);
    EXPECT_TRUE(table.IsTranslationUsed(2));
    // A text that is already a translation (a re-translated window) is not
    // collected as a new source text.
    EXPECT_EQ(table.TranslateText("Datei"), "Datei");
    EXPECT_EQ(table.GetTranslationCount(), 3u);
    // Nothing is collected while paused.
    table.SetTranslationCollectPaused(true);
    EXPECT_EQ(table.TranslateText("Help"), "Help");
    EXPECT_EQ(table.GetTranslationCount(), 3u);
    table.SetTranslationCollectPaused(false);
    // Texts too long for the file are not collected.
    table.TranslateText(std::string(kMaxTranslationTextBytes + 1, 'z'));
    EXPECT_EQ(table.GetTranslationCount(), 3u);
}

TEST_F(TranslationTableTest, AMissingFileIsCreatedEmptyAndAnUnreadableOneLeavesTextsAlone)
{
    // The folder "sub" does not exist yet, so the load has to create it along with the file.
    const std::filesystem::path fresh = dir / "sub" / "language.res";
    ASSERT_TRUE(table.LoadTranslationFile(fresh));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(std::filesystem::file_size(fresh), 0u);
    EXPECT_TRUE(table.HasTable());

    // A folder in the file's place can be neither read nor created.
    std::filesystem::create_directories(dir / "blocked" / "language.res");
    EXPECT_FALSE(table.LoadTranslationFile(dir / "blocked" / "language.res"));
    EXPECT_EQ(table.TranslateText("File"), "File");
    // After a failed load a text counts as known although the table holds no entries.
    EXPECT_TRUE(table.IsKnownTranslation("File"));
    EXPECT_EQ(table.GetTranslationCount(), 0u);
}

TEST_F(TranslationTableTest, TheTableIsSavedAtExitOnlyWhenChangedAndTheEditorWasOpened)
{
    using namespace std::string_literals;
    load("File\0Datei\0"s);
    table.TranslateText("New text");
    // Freeing is the point where the table may be written; here it is changed but the editor flag
    // is not set, so the file keeps its old bytes.
    table.FreeTranslationTable();
    EXPECT_EQ(fileText(file), "File\0Datei\0"s); // collected, but the editor was never opened

    load("File\0Datei\0Edit\0Bearbeiten\0"s);
    table.TranslateText("New text");
    // Deleting does not remove the entry at once: index 1 still answers the next lookup, and the
    // entry is left out only when the file is written.
    table.DeleteTranslationEntry(1);
    EXPECT_EQ(table.TranslateText("Edit"), "Bearbeiten"); // a deleted entry still answers
    table.SetTranslationText(0, "Fichier");
    table.SetTranslationEditorOpened();
    table.FreeTranslationTable();
    // File has its new translation, Edit is gone, and the collected text is stored with an empty
    // translation.
    EXPECT_EQ(fileText(file), "File\0Fichier\0New text\0\0"s);
    EXPECT_FALSE(table.HasTable());
}

TEST_F(TranslationTableTest, LookupsFromSeveralThreadsCollectEachTextOnce)
{
    load("");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // All four threads look up the same 200 texts in the same order, so they compete for the
        // same new entries. If finding and adding were not one locked step, some of the 800
        // lookups would add duplicates and the count would pass 200.
        threads.emplace_back([this] {
            for (int i = 0; i < 200; ++i)
                table.TranslateText("text " + std::to_string(i));
        });
    }
    // The count is read only after every thread has ended.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(table.GetTranslationCount(), 200u);
}

TEST_F(TranslationTableTest, TheProgramsTableLivesInTheDataFolderAndStartsFromTheShippedOne)
{
    using namespace std::string_literals;
    const std::filesystem::path programFolder = dir / "program";
    const std::filesystem::path dataFolder = dir / "data";
    // Only the program folder is made here; the data folder is left for LoadProgramTranslation to
    // create.
    std::filesystem::create_directories(programFolder);
    std::ofstream(programFolder / "language.res", std::ios::binary) << "File\0Datei\0"s;

    ASSERT_TRUE(LoadProgramTranslation(table, dataFolder, programFolder));
    // The path the table saves to is the data folder's even though its contents came from the
    // program folder.
    EXPECT_EQ(table.TablePath(), dataFolder / "language.res");
    EXPECT_EQ(table.TranslateText("File"), "Datei");
    table.SetTranslationText(0, "Fichier");
    table.SetTranslationEditorOpened();
    table.FreeTranslationTable();
    // Saved in the data folder; the shipped file stays as it was.
    EXPECT_EQ(fileText(dataFolder / "language.res"), "File\0Fichier\0"s);
    EXPECT_EQ(fileText(programFolder / "language.res"), "File\0Datei\0"s);
    // The user's own table wins over the shipped one from then on.
    ASSERT_TRUE(LoadProgramTranslation(table, dataFolder, programFolder));
    EXPECT_EQ(table.TranslateText("File"), "Fichier");
}

} // namespace
} // namespace kv
