#include "export/widgets/export_file_name.h"

#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <fstream>

namespace kv {
namespace {

// Browse picks a file that is there: the chooser gives it back without a
// question of its own, as OK asks whether to replace it.
TEST(ExportFileNameTest, BrowseToAFileThatIsThereAsksNothingBeforeOk)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    const std::filesystem::path movie = dir.path() / "movie.swf";
    std::ofstream(movie) << "old";

    // Plays the user: picks the file in the chooser and answers Yes to any
    // question that comes up, noting it.
    std::vector<QString> questions;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            questions.push_back(box->text());
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        } else if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            chooser->selectFile(QString::fromStdString(movie.string()));
            QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
        }
    });
    user.start(20);
    const QString chosen = ChooseExportSaveFile(nullptr, QString::fromStdString(movie.string()), "*.swf");
    user.stop();

    EXPECT_EQ(chosen.toStdString(), movie.string());
    EXPECT_TRUE(questions.empty()) << questions.front().toStdString();
}

// A name that is no UTF-8 (a project named in Latin-1, say) shows with
// U+FFFD in the edit; left as shown, the file keeps its exact bytes, while a
// name typed over it is the name typed.
TEST(ExportFileNameTest, AShownNameLeftAsItIsKeepsItsExactBytes)
{
    kvtest::widgetTestApp();
    const std::filesystem::path offered = "/p/caf\xE9 \xFF.swf";
    const struct {
        const char* what;
        QString typed; // empty: left as shown
        std::filesystem::path expected;
    } cases[] = {
        { "left as shown", {}, offered },
        { "typed over", "/p/café.swf", "/p/café.swf" },
        { "typed as it read", QString::fromStdString(offered.string()), offered },
        { "a character typed into it", QString::fromStdString("/p/caf\xE9 \xFFx.swf"),
            "/p/caf\uFFFD \uFFFDx.swf" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit edit;
        ShowExportFileName(&edit, offered);
        if (!c.typed.isEmpty())
            edit.setText(c.typed);
        EXPECT_EQ(ExportFileNameIn(&edit), c.expected);
    }
}

} // namespace
} // namespace kv
