/*
 * Drives the crash report's windows through the command line switches, or through the dialog
 * itself, and checks what they show, return and start. Since a modal window blocks its caller,
 * withModal() runs the opening call while a timer inside the window's event loop finds the window,
 * checks it and closes it. Mail and folder requests are caught by MailTools and FolderCatcher,
 * which have to exist before the dialog acts.
 */
#include "shell/widgets/report_error_dlg.h"

#include <gtest/gtest.h>

#include "shell/crash/crash_handler.h"
#include "shell/widgets/crash_switches.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/widget_test_app.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Runs `show` (which opens a modal window and returns once it is closed) and
// hands the modal window to `inspect` as soon as it is up. `inspect` must
// close it; after 5 minutes (a guard against a hang only) every window is
// closed so that a failing test ends.
void withModal(const std::function<void()>& show, const std::function<void(QWidget*)>& inspect)
{
    // The application must exist before the timer is started and before a window opens.
    kvtest::widgetTestApp();
    bool seen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && !seen) {
            // Set before the call, so that a tick arriving while inspect runs does not inspect the
            // window a second time.
            seen = true;
            inspect(modal);
        } else if (clock.elapsed() > 300000) {
            // Also reached when an ASSERT in inspect fails: that leaves only the lambda, the
            // window stays open and show() would not return without this.
            QApplication::closeAllWindows();
        }
    });
    // The timer fires only while show() runs an event loop, which the modal window does.
    poll.start(10);
    show();
    EXPECT_TRUE(seen) << "no modal window appeared";
}

std::string writeReport(const kvtest::TempDir& dir, const std::string& bytes)
{
    const std::string path = (dir / "bug12957.txt").string();
    // Binary mode keeps CR and NUL bytes as given. The unnamed stream is closed at the end of the
    // statement, so the file is complete when the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(ReportErrorDlg, ReportSwitchShowsTheReportFileOnTop)
{
    // The explicit length of 40 is needed because a plain C string would end at the NUL: it takes
    // 36 characters of report, the NUL and "jun". What follows the NUL must not show, and the CR
    // LF pair must come out as a single line feed.
    kvtest::TempDir dir;
    // The text ends at its closing NUL byte.
    const std::string path
        = writeReport(dir, std::string("2.5 build 17\n\r\nSignal:  11 (SIGSEGV)\0junk", 40));
    // Starts empty, so the comparison with 0 at the end also proves that the switch was
    // recognised.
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
            // Child widgets are looked up by object name, so renaming one in the dialog breaks
            // these checks.
            auto* suggest = dialog->findChild<QLabel*>(QStringLiteral("suggestLabel"));
            ASSERT_NE(suggest, nullptr);
            EXPECT_EQ(suggest->text(), QStringLiteral("Suggest:"));
            EXPECT_TRUE(suggest->font().bold());
            auto* icon = dialog->findChild<QLabel*>(QStringLiteral("errorIcon"));
            ASSERT_NE(icon, nullptr);
            EXPECT_FALSE(icon->pixmap().isNull());
            auto* request = dialog->findChild<QLabel*>(QStringLiteral("requestLabel"));
            ASSERT_NE(request, nullptr);
            EXPECT_FALSE(request->text().contains('@')) << "no address that nobody reads";
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
            // Cancel is the default button, so Return alone does not send anything.
            EXPECT_TRUE(cancel->isDefault());
            cancel->click();
        });
    EXPECT_EQ(code, 0);
}

TEST(ReportErrorDlg, MissingReportShowsAnEmptyText)
{
    kvtest::TempDir dir;
    // A path to no file, an empty path and no path at all: each must still open the dialog, with
    // no text, and end with code 0.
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

// Stand-ins for the desktop's mail tools, first on PATH: xdg-mime names a
// mail program only when the file "mailto-handler" exists beside it, and
// xdg-email writes its arguments, one a line, to "email.args".
class MailTools {
public:
    // m_dir is declared before m_path, so the folder exists when PATH is built from it; swapping
    // the two members would break this. PATH must already be set, as its old value is appended.
    explicit MailTools(bool mailProgram)
        : m_path("PATH", m_dir.path().string() + ":" + std::getenv("PATH"))
    {
        // Without the handler file the script prints nothing yet exits with 0, so a missing mail
        // program shows as empty output, not as a failed command.
        script("xdg-mime", "#!/bin/sh\ncat \"$(dirname \"$0\")/mailto-handler\" 2>/dev/null\nexit 0\n");
        // The arguments go to a temporary name first and are then renamed, so a waiting reader
        // that sees email.args finds it complete.
        script("xdg-email",
            "#!/bin/sh\nd=$(dirname \"$0\")\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
            "\"$d/args.tmp\"\n"
            "mv \"$d/args.tmp\" \"$d/email.args\"\n");
        if (mailProgram)
            std::ofstream(m_dir / "mailto-handler") << "mail-reader.desktop\n";
    }
    // The arguments xdg-email was started with; waits for them (a detached
    // start), empty when it was not started.
    QStringList emailArguments(bool expectStart) const
    {
        QFile file(QString::fromStdString((m_dir / "email.args").string()));
        QElapsedTimer clock;
        clock.start();
        // Waits up to 60 seconds in steps of 20 ms. With expectStart false it looks just once,
        // without waiting.
        while (expectStart && !file.exists() && clock.elapsed() < 60000)
            QThread::msleep(20);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Each argument ends in a newline, so the empty part after the last one is dropped; an
        // empty argument would vanish as well.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    void script(const char* name, const char* text)
    {
        const auto path = m_dir / name;
        std::ofstream(path) << text;
        // The scripts need the execute bit to be run as commands from PATH.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    kvtest::TempDir m_dir;
    kvtest::ScopedEnv m_path;
};

// Records the folders handed to the desktop instead of opening them.
class FolderCatcher : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its slot name, so "open" must stay a slot taking a QUrl, and the
    // class needs Q_OBJECT and the moc include at the end.
    FolderCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    // Later file URLs must not go to a destroyed object.
    ~FolderCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

TEST(ReportErrorDlg, SendEmailAttachesTheReportOrShowsItsFolderThenCloses)
{
    kvtest::TempDir reports;
    const QString report = QString::fromStdString(writeReport(reports, "report"));
    const QString folder = QString::fromStdString(reports.path().string());
    // Mail is used only when both a mail program and the report file exist. Otherwise the folder
    // opens, even when the report in it is gone.
    const struct {
        const char* name;
        bool mailProgram;
        QString reportPath;
        bool mails;
    } cases[] = {
        { "mail program and report", true, report, true },
        { "no mail program", false, report, false },
        { "report file gone", true, folder + "/gone.txt", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailTools tools(c.mailProgram);
        FolderCatcher folders;
        // Neither Accepted (1) nor Rejected (0), so a result that exec() did not set is noticed.
        int result = -1;
        withModal(
            [&] {
                kv::CReportErrorDlg dialog;
                dialog.setReportPath(c.reportPath);
                dialog.setReportText("report");
                result = dialog.exec();
            },
            [&](QWidget* modal) {
                auto* send = modal->findChild<QPushButton*>(QStringLiteral("sendEmailButton"));
                ASSERT_NE(send, nullptr);
                EXPECT_EQ(send->text(), QStringLiteral("&Send Email..."));
                send->click();
            });
        // The dialog closes as accepted on both ways, by mail and by folder.
        EXPECT_EQ(result, QDialog::Accepted);
        if (c.mails) {
            // The list is compared whole, so the order of the arguments counts too.
            EXPECT_EQ(tools.emailArguments(true),
                QStringList({ "--utf8", "--subject", "Kelvaro error report", "--attach", report }));
            EXPECT_TRUE(folders.opened.isEmpty());
        } else {
            EXPECT_EQ(folders.opened, QStringList({ folder }));
            EXPECT_TRUE(tools.emailArguments(false).isEmpty());
        }
    }
}

TEST(ReportErrorDlg, MessageSwitchShowsThePathInAnErrorBox)
{
    std::optional<int> code;
    withModal(
        [&] {
            // The path is shown as text exactly as passed; no such file is created here.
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
    // No withModal() here: these calls must return at once without opening a window, and nullopt
    // tells the caller to go on with its normal start.
    kvtest::widgetTestApp();
    const QStringList commandLines[] = { { "kelvo" }, { "kelvo", "-ppbeginrecord" },
        { "kelvo", "/p/demo.kvr" }, { kv::kCrashReportSwitch } }; // the program's own path is not a switch
    for (const QStringList& args : commandLines)
        EXPECT_EQ(kv::RunCrashSwitches(args), std::nullopt) << args.join(' ').toStdString();
}

} // namespace

#include "report_error_dlg_test.moc"
