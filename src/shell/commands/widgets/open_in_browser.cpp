#include "shell/commands/widgets/open_in_browser.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace kv {

namespace {

QUrl UrlOf(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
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
    return QProcess::startDetached(launch.program, launch.arguments);
}

} // namespace kv
