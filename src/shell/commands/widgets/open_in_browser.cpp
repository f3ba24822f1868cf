/*
 * Turns a path or address into a URL and hands it to the desktop. One route tries Qt's desktop
 * service and falls back to a detached xdg-open; the guide's route runs xdg-open as a watched
 * process, so that a failure can be reported later.
 */
#include "shell/commands/widgets/open_in_browser.h"

#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace kv {

namespace {

QUrl UrlOf(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    // A one-letter scheme is taken for a drive: "C:/a.html" parses with scheme "c", size 1, and
    // goes on as a local file, while "https" has size 5 and is kept.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

} // namespace

BrowserLaunch BrowserCommand(const QString& target)
{
    return { QStringLiteral("xdg-open"), { UrlOf(target).toString() } };
}

bool OpenInBrowser(const QString& target)
{
    if (target.isEmpty())
        return false;
    if (QDesktopServices::openUrl(UrlOf(target)))
        return true;
    const BrowserLaunch launch = BrowserCommand(target);
    // True here means that the opener started, not that it showed the page.
    return QProcess::startDetached(launch.program, launch.arguments);
}

void ShowGuidePage(const std::filesystem::path& page)
{
    // The path is captured by value because the callbacks run after ShowGuidePage has returned.
    const auto sayWhere = [page] {
        std::error_code error;
        const std::string text = std::filesystem::is_regular_file(page, error)
            ? Translated("The guide could not be shown in a browser. Open it from:")
            : Translated("The guide is missing. It belongs at:");
        appServices().ShowMainMessageBox(text + "\n" + ShownName(page.string()), MB_OK);
    };
    // The opener's exit code tells whether it found a way to show the page;
    // a browser it runs in the foreground is left running when the program
    // ends (the process object is never destroyed while it runs).
    const BrowserLaunch launch = BrowserCommand(QString::fromStdString(page.string()));
    auto* opener = new QProcess;
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(
        opener, &QProcess::errorOccurred, opener, [opener, sayWhere](QProcess::ProcessError error) {
            // A process that never started sends no finished signal, so it is reported and
            // released here. After a crash finished follows, and handling both would show the
            // message twice.
            if (error != QProcess::FailedToStart)
                return;
            sayWhere();
            opener->deleteLater();
        });
    QObject::connect(
        opener, &QProcess::finished, opener, [opener, sayWhere](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0)
                sayWhere();
            opener->deleteLater();
        });
    opener->start(launch.program, launch.arguments);
}

} // namespace kv
