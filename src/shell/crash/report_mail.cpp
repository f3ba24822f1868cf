/*
 * Asks the desktop's helper programs whether mail can be sent and, if so, starts a new mail with
 * the report attached.
 */
#include "shell/crash/report_mail.h"

#include <QFileInfo>
#include <QProcess>

namespace kv {

bool MailProgramSetUp()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto") });
    // The query reads a few small files; the limit only guards against a hang.
    if (!query.waitForFinished(30000)) {
        // kill only requests the end; the second wait lets the process finish before query is
        // destroyed.
        query.kill();
        query.waitForFinished();
        return false;
    }
    // Success with empty output means that no program is named.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
        && !query.readAllStandardOutput().trimmed().isEmpty();
}

QStringList ReportMailArguments(const QString& reportPath)
{
    return { QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Kelvaro error report"),
        QStringLiteral("--attach"), QFileInfo(reportPath).absoluteFilePath() };
}

bool MailReport(const QString& reportPath)
{
    if (reportPath.isEmpty() || !QFileInfo(reportPath).isFile() || !MailProgramSetUp())
        return false;
    // Detached, so true only means that xdg-email was started.
    return QProcess::startDetached(QStringLiteral("xdg-email"), ReportMailArguments(reportPath));
}

} // namespace kv
