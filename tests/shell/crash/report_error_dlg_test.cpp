#include "shell/widgets/report_error_dlg.h"

#include <gtest/gtest.h>

#include "shell/crash/crash_handler.h"
#include "shell/widgets/crash_switches.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

// Runs `show` (which opens a modal window and returns once it is closed) and
// hands the modal window to `inspect` as soon as it is up. `inspect` must
// close it; after 5 minutes (a guard against a hang only) every window is
// closed so that a failing test ends.
void withModal(const std::function<void()>& show, const std::function<void(QWidget*)>& inspect)
{
    kvtest::widgetTestApp();
    bool seen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !seen) {
            seen = true;
            inspect(modal);
        } else if (clock.elapsed() > 300000) {
            QApplication::closeAllWindows();
        }
    });
    poll.start(10);
    show();
    EXPECT_TRUE(seen) << "no modal window appeared";
}

// Records the mail links the dialog opens instead of starting a mail program.
class MailCatcher : public QObject {
    Q_OBJECT
public:
    MailCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    ~MailCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

std::string writeReport(const kvtest::TempDir& dir, const std::string& bytes)
{
    const std::string path = (dir / "bug12957.txt").string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(ReportErrorDlg, ReportSwitchShowsTheReportFileOnTop)
{
    kvtest::TempDir dir;
    // The text ends at its closing NUL byte.
    const std::string path
        = writeReport(dir, std::string("2.5 build 17\n\r\nSignal:  11 (SIGSEGV)\0junk", 40));
    std::optional<int> code;
    withModal(
        [&] {
            code = kv::RunCrashSwitches({ "kelvo", kv::kCrashReportSwitch, QString::fromStdString(path) });
        },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<kv::CReportErrorDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->reportText(), QStringLiteral("2.5 build 17\n\nSignal:  11 (SIGSEGV)"));
            EXPECT_EQ(dialog->reportPath(), QString::fromStdString(path));
            EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Restart Kelvaro"));
            auto* suggest = dialog->findChild<QLabel*>(QStringLiteral("suggestLabel"));
            ASSERT_NE(suggest, nullptr);
            EXPECT_EQ(suggest->text(), QStringLiteral("Suggest:"));
            EXPECT_TRUE(suggest->font().bold());
            auto* icon = dialog->findChild<QLabel*>(QStringLiteral("errorIcon"));
            ASSERT_NE(icon, nullptr);
            EXPECT_FALSE(icon->pixmap().isNull());
            auto* request = dialog->findChild<QLabel*>(QStringLiteral("requestLabel"));
            ASSERT_NE(request, nullptr);
            EXPECT_TRUE(request->text().contains(QLatin1String(kv::CReportErrorDlg::kSupportAddress)));
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
            EXPECT_TRUE(cancel->isDefault());
            cancel->click();
        });
    EXPECT_EQ(code, 0);
}

TEST(ReportErrorDlg, MissingReportShowsAnEmptyText)
{
    kvtest::TempDir dir;
    const QStringList commandLines[] = {
        { "kelvo", kv::kCrashReportSwitch, QString::fromStdString((dir / "gone.txt").string()) },
        { "kelvo", kv::kCrashReportSwitch, "" },
        { "kelvo", kv::kCrashReportSwitch },
    };
    for (const QStringList& args : commandLines) {
        std::optional<int> code;
        withModal([&] { code = kv::RunCrashSwitches(args); },
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<kv::CReportErrorDlg*>(modal);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->reportText(), QString());
                dialog->reject();
            });
        EXPECT_EQ(code, 0) << args.join(' ').toStdString();
    }
}

TEST(ReportErrorDlg, SendEmailOpensAMailToSupportAndCloses)
{
    MailCatcher mail;
    int result = -1;
    withModal(
        [&] {
            kv::CReportErrorDlg dialog;
            dialog.setReportText("report");
            result = dialog.exec();
        },
        [&](QWidget* modal) {
            auto* send = modal->findChild<QPushButton*>(QStringLiteral("sendEmailButton"));
            ASSERT_NE(send, nullptr);
            EXPECT_EQ(send->text(), QStringLiteral("&Send Email..."));
            send->click();
        });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(mail.opened.size(), 1);
    EXPECT_EQ(mail.opened[0], QUrl(QStringLiteral("mailto:support@morvane.example")));
}

TEST(ReportErrorDlg, MessageSwitchShowsThePathInAnErrorBox)
{
    std::optional<int> code;
    withModal(
        [&] {
            code = kv::RunCrashSwitches({ "kelvo", kv::kCrashMessageSwitch, "/data/Kelvo/bug12957.txt" });
        },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), QStringLiteral("/data/Kelvo/bug12957.txt"));
            EXPECT_EQ(box->windowTitle(),
                QStringLiteral("An error occurs in the program, please send below .txt file to support"));
            EXPECT_EQ(box->icon(), QMessageBox::Critical);
            box->accept();
        });
    EXPECT_EQ(code, 0);
}

TEST(ReportErrorDlg, OtherCommandLinesAreLeftToStartUp)
{
    kvtest::widgetTestApp();
    const QStringList commandLines[] = { { "kelvo" }, { "kelvo", "-ppbeginrecord" },
        { "kelvo", "/p/demo.kvr" }, { kv::kCrashReportSwitch } }; // the program's own path is not a switch
    for (const QStringList& args : commandLines)
        EXPECT_EQ(kv::RunCrashSwitches(args), std::nullopt) << args.join(' ').toStdString();
}

} // namespace

#include "report_error_dlg_test.moc"
