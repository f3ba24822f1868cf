#include "shell/widgets/file_dialog_columns.h"

#include "support/gui/gui_program.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <chrono>
#include <fstream>

namespace kv {
namespace {

// Qt's own file dialog, as the Open command shows it where the desktop has
// none, lists a project with its whole modification date and time.
TEST(FileDialogColumns, TheDateColumnShowsTheWholeDate)
{
    kvtest::widgetTestApp();
    kvtest::TempDir dir;
    std::ofstream(dir / "demo.kvr") << "project";
    QFileDialog dialog(nullptr, QString(), QString::fromStdString(dir.path().string()),
        QStringLiteral("Kelvaro files (*.kvr)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    FitFileDialogDateColumn(dialog);
    dialog.show();

    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(view && model);
    const QString file = QString::fromStdString((dir / "demo.kvr").string());
    QString shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown.isEmpty() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        shown = model->index(file, 3).data().toString();
    }
    ASSERT_FALSE(shown.isEmpty()) << "the dialog never listed the file";

    // The item's text fits inside the style's margins of the column.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int textWidth = QFontMetrics(view->font()).horizontalAdvance(shown);
    EXPECT_GE(view->header()->sectionSize(3) - 2 * margin, textWidth) << shown.toStdString();
    EXPECT_EQ(view->header()->sectionResizeMode(3), QHeaderView::Interactive)
        << "the user can still resize it";
    // And the column is within the view, not behind a scroll bar.
    EXPECT_LE(view->header()->sectionViewportPosition(3) + view->header()->sectionSize(3) - 2 * margin,
        view->viewport()->width());
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << "the columns need scrolling";
    dialog.grab().save(QString::fromStdString((kvtest::guiOutputFolder() / "open_dialog.png").string()));
}

} // namespace
} // namespace kv
