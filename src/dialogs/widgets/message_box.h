// The message box and the folder picker that dialogs share. GUI thread only.
#pragma once

#include <functional>
#include <string>

class QString;
class QWidget;

namespace kv {

// A message box captioned with the product's name and owned by `owner` (may
// be null). Styles are the numbers callers pass (MB_OK 0, MB_YESNO 4, the
// icon bits 0x10-0x40): every style without the information icon shows the
// exclamation icon. Returns IDOK, IDCANCEL, IDYES or IDNO. The text is
// translated.
int ShowMessageBox(QWidget* owner, const std::string& text, unsigned style);

// How message boxes are shown: the application installs the main frame's box
// at start-up, tests install a fake. An empty function restores a plain box.
using MessageBoxFunction = std::function<int(QWidget* owner, const std::string& text, unsigned style)>;
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);

// The system's folder picker with `title`, opening at `startFolder` (empty:
// the picker's own choice; `rootFolder` is where it starts when there is no
// start folder). 1 with the chosen folder in `result`; 0 with `result`
// emptied when the user cancelled.
int BrowseForFolder(std::string& result, const QString& title, QWidget* owner, const std::string& rootFolder,
    const std::string& startFolder);

// How the picker is run; tests install a fake that answers at once (an
// empty string for a cancel). An empty function restores the system's.
using FolderPickerFunction
    = std::function<std::string(QWidget* owner, const QString& title, const std::string& start)>;
FolderPickerFunction SetFolderPickerFunction(FolderPickerFunction function);

} // namespace kv
