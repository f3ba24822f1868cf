/*
 * Drives the translation editor without a user: a test writes a small language file, opens the
 * dialog on the loaded table, and works its list, text box and commands. What counts is mostly the
 * table afterwards, since edits are stored in it when the row changes or the dialog closes. Load
 * has to come before Open, because the dialog lists the table it is given. Message boxes are
 * replaced by a handler that records the text and returns a preset answer.
 */
#include "platform/app_services.h"
#include "shell/app/kelvo_app_services.h"
#include "shell/translation/translation_table.h"
#include "shell/widgets/translate_dlg.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <fstream>

namespace kv {
namespace {

class TranslateDlgTest : public ::testing::Test {
protected:
    // The services are declared before the pointer, so they are already constructed when they are
    // installed. The ones installed until now are kept for the destructor.
    TranslateDlgTest()
        : previous(setAppServices(&services))
    {
        kvtest::widgetTestApp();
        std::filesystem::create_directories(dir / "data");
    }
    // The table is freed while the fixture's services are still installed. They have to be
    // uninstalled in this body, because the members are destroyed right after it.
    ~TranslateDlgTest() override
    {
        translationTable().FreeTranslationTable();
        setAppServices(previous);
    }
    void Load(std::string_view bytes)
    {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the table loads them.
        std::ofstream(dir / "data" / "language.res", std::ios::binary | std::ios::trunc) << bytes;
        ASSERT_TRUE(translationTable().LoadTranslationFile(dir / "data" / "language.res"));
    }
    std::unique_ptr<CTranslateDlg> Open()
    {
        auto dlg = std::make_unique<CTranslateDlg>(translationTable(), dir / "data");
        // The handler reads the answer at the time of the question, so a test can change it
        // between two commands. It refers to the fixture, which the dialog must therefore not
        // outlive.
        dlg->SetMessageBox([this](const std::string& text, unsigned) {
            messages.push_back(text);
            return answer;
        });
        return dlg;
    }
    // The result tests true for row 0 as well: it is the optional that is tested, not the number
    // in it.
    static std::optional<size_t> RowOf(const CTranslateDlg& dlg, std::string_view source)
    {
        for (size_t i = 0; i < dlg.rows().size(); ++i)
            if (dlg.rows()[i].source == source)
                return i;
        return std::nullopt;
    }
    static QPlainTextEdit* Box(CTranslateDlg& dlg) { return dlg.findChild<QPlainTextEdit*>("translation"); }
    // Goes through the list widget as a click would, so the dialog notices the row change and
    // stores the text typed for the old row. List items and rows() are taken to be in the same
    // order.
    static void Select(CTranslateDlg& dlg, size_t row)
    {
        auto* list = dlg.findChild<QTreeWidget*>("list");
        list->setCurrentItem(list->topLevelItem(int(row)));
    }

    kvtest::TempDir dir;
    KelvoAppServices services;
    AppServices* previous;
    std::vector<std::string> messages;
    int answer = IDYES;
};

TEST_F(TranslateDlgTest, AnEmptyFileListsEveryTextOfTheProgramAsUntranslated)
{
    Load("");
    auto dlg = Open();
    ASSERT_GT(dlg->rows().size(), 100u);
    for (const char* text :
        { "&File", "Name the Group", "Select a Group you'd like to insert.", "Translate" })
        EXPECT_TRUE(RowOf(*dlg, text)) << text;
    ASSERT_EQ(dlg->currentRow(), 0u);
    EXPECT_EQ(dlg->RowColor(0), 0x00FF00u); // current, to translate
    EXPECT_EQ(dlg->RowColor(1), 0x408040u);
    // The list is sorted by source text, not by the order in which the texts were collected.
    EXPECT_TRUE(std::is_sorted(dlg->rows().begin(), dlg->rows().end(),
        [](const auto& a, const auto& b) { return a.source < b.source; }));
}

TEST_F(TranslateDlgTest, TypedTranslationsAreStoredOnRowChangeAndOnCancel)
{
    // Each entry is a source and its translation, both ended by a NUL. The length is given because
    // a plain C string would stop at the first NUL.
    Load(std::string("Alpha\0\0Beta\0\0Gamma\0\0", 21));
    auto dlg = Open();
    const size_t alpha = *RowOf(*dlg, "Alpha"), beta = *RowOf(*dlg, "Beta");
    Select(*dlg, alpha);
    Box(*dlg)->setPlainText("Alfa");
    Select(*dlg, beta);
    EXPECT_EQ(translationTable().TranslateText("Alpha"), "Alfa");
    EXPECT_EQ(Box(*dlg)->toPlainText(), "");
    Box(*dlg)->setPlainText("Beeta");
    // Cancel closes the editor but does not throw away the text just typed for the current row.
    dlg->reject();
    EXPECT_EQ(translationTable().TranslateText("Beta"), "Beeta");
    // A row that is not current is red once the file is read again: unused in this run.
    EXPECT_TRUE(translationTable().IsModified());
}

TEST_F(TranslateDlgTest, DeletingTheLastRowMakesRowZeroCurrentWithItsOwnTexts)
{
    // "~" sorts after the first byte of every text the program harvests.
    Load(std::string("Alpha\0A\0~Zulu\0Z\0", 17));
    auto dlg = Open();
    const size_t last = dlg->rows().size() - 1;
    ASSERT_EQ(dlg->rows()[last].source, "~Zulu");
    Select(*dlg, last);
    // With No the question is asked but the row stays, so two messages are expected for the two
    // calls.
    answer = IDNO;
    dlg->OnDelete();
    EXPECT_EQ(dlg->rows().size(), last + 1);
    answer = IDYES;
    dlg->OnDelete();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Are you sure to do this?");
    EXPECT_EQ(dlg->rows().size(), last);
    EXPECT_EQ(dlg->currentRow(), 0u);
    // If the box still showed the deleted row's "Z", closing the dialog would store it as the
    // translation of row 0.
    EXPECT_EQ(Box(*dlg)->toPlainText().toStdString(), dlg->rows()[0].translation);
    dlg->accept();
    // Nothing of Zulu went into row 0, and Zulu is gone from the table.
    EXPECT_EQ(translationTable().TranslateText("Alpha"), "A");
    // A new dialog lists the table again. The temporary one lives until the end of this statement,
    // long enough for RowOf.
    EXPECT_FALSE(RowOf(*Open(), "~Zulu"));
}

TEST_F(TranslateDlgTest, SearchSelectsTheMatchOrSaysNothingWasFound)
{
    Load(std::string("Alpha\0\0Beta\0Zweiter\0", 20));
    auto dlg = Open();
    dlg->OnSearch();
    // Matches the translation "Zweiter" of Beta, as case is ignored until the box below is
    // checked. After that no row fits and the message appears.
    dlg->findChild<QLineEdit*>("findText")->setText("ZWEITER");
    dlg->OnFindNext();
    EXPECT_EQ(dlg->currentRow(), RowOf(*dlg, "Beta"));
    EXPECT_TRUE(messages.empty());
    dlg->findChild<QCheckBox*>("matchCase")->setChecked(true);
    dlg->OnFindNext();
    EXPECT_EQ(messages, std::vector<std::string> { "Can't find string in list" });
}

TEST_F(TranslateDlgTest, ClearEmptiesEveryTranslationAfterTheQuestion)
{
    Load(std::string("Alpha\0A\0Beta\0B\0", 16));
    auto dlg = Open();
    dlg->OnClear();
    dlg->accept();
    // A text whose translation is empty is returned as it is, so "Alpha" shows that the "A" is
    // gone.
    EXPECT_EQ(translationTable().TranslateText("Alpha"), "Alpha");
    EXPECT_EQ(translationTable().TranslateText("Beta"), "Beta");
}

TEST_F(TranslateDlgTest, SaveWritesTheTableAndOpenLoadsTheChosenFile)
{
    Load(std::string("Alpha\0A\0", 8));
    auto dlg = Open();
    dlg->SaveTo(dir / "copy.res");
    std::ifstream saved(dir / "copy.res", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // Searches for the 8 bytes of the pair instead of comparing the whole file, since opening the
    // dialog also added the program's own texts to the table.
    EXPECT_NE(bytes.find(std::string("Alpha\0A\0", 8)), std::string::npos);

    std::filesystem::create_directories(dir / "mine");
    // Has the same name as the table in the data folder, so opening it must replace that file. The
    // table's path stays the same while its contents change.
    std::ofstream(dir / "mine" / "language.res", std::ios::binary) << std::string("Alpha\0Chosen\0", 13);
    dlg->OpenFile(dir / "mine" / "language.res");
    EXPECT_EQ(translationTable().TranslateText("Alpha"), "Chosen");
    EXPECT_EQ(translationTable().TablePath(), dir / "data" / "language.res");
    // The table it replaced was saved before and is kept beside it.
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "language.res.bak"));
}

} // namespace
} // namespace kv
