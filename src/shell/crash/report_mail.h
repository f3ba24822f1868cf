// Handing a crash report to the user's mail program. The desktop's own
// tools do the work: xdg-mime says whether a program takes "mailto:" links,
// and xdg-email opens a new mail with the report attached. Programs are
// started with argument lists. GUI thread (the checks wait briefly for a
// short-lived helper program).
#pragma once

#include <QString>
#include <QStringList>

namespace kv {

// True when the desktop names a program for "mailto:" links.
bool MailProgramSetUp();

// xdg-email's arguments for a new mail with the report attached and no
// recipient: the user chooses whom to send it to.
QStringList ReportMailArguments(const QString& reportPath);

// Opens the new mail when a mail program is set up and the report exists;
// false when it did not (the caller then shows the report's folder).
bool MailReport(const QString& reportPath);

} // namespace kv
