/*
 * Handles the command-line switches of crash reporting before normal start-up goes on.
 * RunCrashSwitches acts on the first switch it knows: the two report switches take the next
 * argument as the report's path, show a modal window and end with code 0.
 */
#include "shell/widgets/crash_switches.h"

#include <QFile>
#include <QMessageBox>

#include "shell/crash/crash_handler.h"
#include "shell/widgets/report_error_dlg.h"
#include "shell/widgets/translate_widgets.h"

namespace kv {
namespace {

// Far more than any report; a larger file is not one of ours.
constexpr qint64 kMaxReportBytes = 1 << 20;

// Gives an empty string for an empty path or a file that does not open, so the dialog still
// appears, without text.
QString readReport(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 1,048,576 bytes; whatever lies beyond is ignored.
    QByteArray bytes = file.read(kMaxReportBytes);
    // The text ends at the NUL byte that closes it.
    if (const qsizetype end = bytes.indexOf('\0'); end >= 0)
        bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

} // namespace

void ShowCrashReportDialog(const QString& reportPath)
{
    CReportErrorDlg dialog;
    dialog.setReportText(readReport(reportPath));
    dialog.setReportPath(reportPath);
    dialog.exec();
}

void ShowCrashMessage(const QString& reportPath)
{
    QMessageBox box(QMessageBox::Critical,
        TranslateText("An error occurs in the program, please send below .txt file to support"), reportPath,
        QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

std::optional<int> RunCrashSwitches(const QStringList& args)
{
    // Starts at 1 because the first argument is the program itself.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String(kCrashTestSwitch))
            CrashForTest();
        const bool dialog = arg == QLatin1String(kCrashReportSwitch);
        if (dialog || arg == QLatin1String(kCrashMessageSwitch)) {
            // A switch that comes last has no path after it: with two arguments and i = 1, i + 1
            // is 2, not below the size, so the path is empty.
            const QString path = i + 1 < args.size() ? args[i + 1] : QString();
            if (dialog)
                ShowCrashReportDialog(path);
            else
                ShowCrashMessage(path);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace kv
