/*
 * Runs the play bar dialog on a project and watches it through two callbacks, one for redrawing
 * the view and one for scrolling. Choosing a style writes it to the project at once and then calls
 * both, so the view previews it. Accepting checks and stores the loading percentage, while
 * rejecting puts back the style and preview flag from opening.
 */
#include "dialogs/widgets/playbar/playbar_dlg.h"

#include "core/document/glimpser.h"
#include "support/gui/gui_program.h"
#include "support/widget_test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace kv {
namespace {

class PlayBarDlgTest : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is made, so this runs ahead of each
    // dialog.
    PlayBarDlgTest() { kvtest::widgetTestApp(); }

    CPlayBarDlg::ViewHooks hooks()
    {
        // Reads the style from the project during the redraw, so a redraw that came before the
        // write would record the old style.
        return { [this] { m_seenStyles.push_back(m_project.control_bar_style); }, [this] { ++m_scrolls; } };
    }

    glimpser m_project;
    std::vector<int> m_seenStyles; // the style each redraw saw
    int m_scrolls = 0;
};

TEST_F(PlayBarDlgTest, EachStyleShowsInTheViewAtOnceAndOkKeepsIt)
{
    m_project.control_bar_style = 0;
    m_project.preload_percent = 35;
    CPlayBarDlg dialog(m_project, hooks());
    EXPECT_EQ(dialog.styleList()->count(), 4);
    EXPECT_TRUE(dialog.loadingCheck()->isChecked());
    EXPECT_EQ(dialog.percentageEdit()->value(), 35);

    for (int style : { 1, 2, 3 })
        dialog.styleList()->setCurrentIndex(style);
    dialog.show();
    dialog.grab().save(QString::fromStdString((kvtest::guiOutputFolder() / "playbar_dialog.png").string()));
    // Three choices give three redraws and three scrolls; opening and showing the dialog add none.
    EXPECT_EQ(m_seenStyles, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(m_scrolls, 3);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_project.control_bar_style, 3);
    EXPECT_EQ(m_project.preload_percent, 35);
}

TEST_F(PlayBarDlgTest, CancelPutsTheOpeningStyleBack)
{
    m_project.control_bar_style = 2;
    m_project.control_bar_preview = 1;
    CPlayBarDlg dialog(m_project, hooks());
    dialog.styleList()->setCurrentIndex(0);
    EXPECT_EQ(m_project.control_bar_style, 0);
    // Changed behind the dialog's back, to show that Cancel restores the flag it found at opening,
    // 1.
    m_project.control_bar_preview = 0;
    dialog.reject();
    EXPECT_EQ(m_project.control_bar_style, 2);
    EXPECT_EQ(m_project.control_bar_preview, 1);
    EXPECT_EQ(m_seenStyles.back(), 2) << "the view shows the restored style";
}

TEST_F(PlayBarDlgTest, LoadingPercentage)
{
    // Off at 0: the edit shows 20, disabled, and OK stores 0.
    m_project.control_bar_style = 1;
    m_project.preload_percent = 0;
    {
        CPlayBarDlg dialog(m_project, hooks());
        EXPECT_FALSE(dialog.loadingCheck()->isChecked());
        EXPECT_EQ(dialog.percentageEdit()->value(), 20);
        EXPECT_FALSE(dialog.percentageEdit()->isEnabled());
        dialog.accept();
        EXPECT_EQ(m_project.preload_percent, 0);
    }
    // Outside 0 to 100 the range message keeps the dialog open.
    m_project.preload_percent = 50;
    CPlayBarDlg dialog(m_project, hooks());
    dialog.percentageEdit()->setValue(150);
    // Queued before accept(), because the message box is modal and blocks inside that call. The
    // timer fires in the box's own event loop and closes it; without this the test would hang.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_project.preload_percent, 50);
}

} // namespace
} // namespace kv
