/*
 * Drives the translation editor from the menu command to the saved file. The frame takes its texts
 * from the global translation table through the services installed here, a timer fills in the
 * modal editor while the command is blocked, and the menu bar must then show the new text. Freeing
 * the table at the end writes the file that the last check reads.
 */
#include "project_frame_fixture.h"
#include "shell/translation/translation_table.h"
#include "shell/widgets/translate_dlg.h"

#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

namespace kvtest {
namespace {

// Texts go through the program's translation table, as in the program.
struct TableServices : FakeAppServices {
    using FakeAppServices::FakeAppServices;
    void TranslateString(std::string& text) override { kv::translationTable().TranslateString(text); }
};

using TranslateCommands = ProjectFrameTest;

TEST_F(TranslateCommands, ATranslationTypedInTheEditorShowsInTheMenusAfterwards)
{
    // These services replace the fixture's for this test. The frame must be created after they are
    // installed and is reset before they go.
    TableServices services(m_programFolder.path());
    ScopedAppServices installed(services);
    ASSERT_TRUE(kv::translationTable().LoadTranslationFile(m_root.path() / "language.res"));
    frame = std::make_unique<kv::CMainFrame>();
    frame->show();
    ASSERT_TRUE(enabled(kv::ID_RETRANSLATE));

    bool answered = false;
    // Started before the trigger, which returns only after the dialog has closed.
    auto* timer = new QTimer(frame.get());
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<kv::CTranslateDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        const auto& rows = dlg->rows();
        const auto file
            = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.source == "&File"; });
        ASSERT_NE(file, rows.end());
        auto* list = dlg->findChild<QTreeWidget*>("list");
        // The list shows the rows in the same order as rows(), so the index of the found entry
        // also picks the list item.
        list->setCurrentItem(list->topLevelItem(int(file - rows.begin())));
        dlg->findChild<QPlainTextEdit*>("translation")->setPlainText("&Datei");
        dlg->accept();
        answered = true;
    });
    timer->start(10);
    action(kv::ID_RETRANSLATE)->trigger();
    EXPECT_TRUE(answered);
    EXPECT_EQ(kv::translationTable().TranslateText("&File"), "&Datei");
    EXPECT_EQ(frame->menuBar()->actions().value(0)->text(), "&Datei");
    // The frame goes before the table that supplied its texts, and the file is read only after the
    // table is freed.
    frame.reset();
    kv::translationTable().FreeTranslationTable();
    // The editor was opened, so the changed table was saved at the end.
    std::ifstream saved(m_root.path() / "language.res", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The length is given because the literal contains zero bytes: 5 + 1 + 6 + 1 = 13. Without it
    // the string would end after "&File".
    EXPECT_NE(bytes.find(std::string("&File\0&Datei\0", 13)), std::string::npos);
}

} // namespace
} // namespace kvtest
