// Opens a page, a file or an address in the desktop's browser or viewer.
// The target is handed over as one argument, never through a shell, so
// blanks, quotes and semicolons in a file name stay part of the name.
// GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

namespace kv {

// A local file path or a URL ("https:", "mailto:", "file:"); false when
// neither the desktop nor the fallback opener took it.
bool OpenInBrowser(const QString& target);

// The fallback: the desktop's opener program and its arguments.
struct BrowserLaunch {
    QString program;
    QStringList arguments;
};
BrowserLaunch BrowserCommand(const QString& target);

// Opens a page of the guide with the desktop's opener. When the opener cannot
// start or ends with a failure (no browser, a file it cannot show), the main
// message box says so and gives the page's path, so that the user can open
// it. Returns at once; the opener's answer comes later on the GUI thread.
void ShowGuidePage(const std::filesystem::path& page);

} // namespace kv
