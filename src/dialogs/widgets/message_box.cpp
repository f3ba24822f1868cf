/*
 * Shows message boxes and picks folders through two replaceable functions held for the whole
 * process. Each public call first looks for an installed function and falls back to the Qt dialog
 * when the stored one is empty. The setters hand back the function they displace, so a caller can
 * put it back later.
 */
#include "dialogs/widgets/message_box.h"

#include "platform/app_services.h"
#include "platform/shown_name.h"

#include <QFileDialog>
#include <QMessageBox>

#include <filesystem>

namespace kv {

namespace {

MessageBoxFunction& messageBoxFunction()
{
    // Being local, the static is built on first use, so a function can be installed even during
    // start-up of other globals.
    static MessageBoxFunction function;
    return function;
}

FolderPickerFunction& folderPickerFunction()
{
    static FolderPickerFunction function;
    return function;
}

int PlainMessageBox(QWidget* owner, const std::string& text, unsigned style)
{
    // The low four bits choose the buttons and bit 0x40 the icon: 0x44 gives Yes and No with the
    // information icon, 0x30 gives OK with the warning icon.
    const bool yesNo = (style & 0x0F) == MB_YESNO;
    QMessageBox box(owner);
    box.setWindowTitle(TranslatedQ("Kelvaro"));
    // Without this Qt guesses the format, and text that looks like HTML would be rendered as
    // markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(WithDirectionRunsShown(Translated(text))));
    box.setIcon((style & 0x40) ? QMessageBox::Information : QMessageBox::Warning);
    box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    const int answer = box.exec();
    if (yesNo)
        return answer == QMessageBox::Yes ? IDYES : IDNO;
    return IDOK;
}

} // namespace

int ShowMessageBox(QWidget* owner, const std::string& text, unsigned style)
{
    if (messageBoxFunction())
        return messageBoxFunction()(owner, text, style);
    return PlainMessageBox(owner, text, style);
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function)
{
    return std::exchange(messageBoxFunction(), std::move(function));
}

int BrowseForFolder(std::string& result, const QString& title, QWidget* owner, const std::string& rootFolder,
    const std::string& startFolder)
{
    // The browser starts in the nearest folder that is there: one that is
    // not would make it start in the working folder with the missing name
    // typed in, which Return then refuses.
    std::filesystem::path start = startFolder.empty() ? rootFolder : startFolder;
    std::error_code ec;
    // Climbs until a folder exists: with only /a present, /a/b/c becomes /a. A root is its own
    // parent, which ends the loop there, and a relative name can shrink to an empty path. The
    // error_code overload keeps a failing lookup from throwing.
    while (!start.empty() && !std::filesystem::is_directory(start, ec) && start != start.parent_path())
        start = start.parent_path();
    std::string chosen;
    if (folderPickerFunction())
        chosen = folderPickerFunction()(owner, title, start.string());
    else
        chosen = QFileDialog::getExistingDirectory(owner, title, QString::fromStdString(start.string()))
                     .toStdString();
    result = chosen;
    return chosen.empty() ? 0 : 1;
}

FolderPickerFunction SetFolderPickerFunction(FolderPickerFunction function)
{
    return std::exchange(folderPickerFunction(), std::move(function));
}

} // namespace kv
