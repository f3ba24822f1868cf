// The file-name check of the export dialogs' OK: an existing file is
// overwritten only when the user confirms it, asked once together with the
// files the export writes beside it; a new name must be creatable. Both
// refusals show the main message box. GUI thread only.
#pragma once

#include "export/names_beside_movie.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace kv {

// True when the export may write the file and the files beside it (its
// page, its script) that it also writes: when any of them is there already,
// the user is asked once, with the list of those that are.
bool ConfirmExportFiles(const std::filesystem::path& path, const std::vector<std::filesystem::path>& beside);
// The same for an export that writes the one file only.
bool ConfirmExportFileName(const std::filesystem::path& path);

// Asked first, before any file is looked at: true when every file that the
// export names after the movie (its page) fits its folder. Otherwise the
// user is told which name would be too long, and movie becomes a shorter
// name that leaves room for all of them, for the dialog to show and its OK to
// confirm (unchanged, and the user asked for one, when there is none).
bool ExportNamesFit(std::filesystem::path& movie, const FilesNamedAfter& namedAfter);

// The save-file chooser of an export's Browse, started at start. It does not
// ask about replacing a file itself: OK asks that once, for a chosen name as
// for a typed one.
QString ChooseExportSaveFile(QWidget* parent, const QString& start, const QString& filter);

// Browse: the save-file chooser started at default_project_dir (else the
// documents folder) / (project name + extension); the chosen file, with the
// extension added when it has none, or empty when the user cancelled.
using ExportFileChooser = std::function<QString(QWidget* parent, const QString& start)>;
QString ChooseExportFile(
    QWidget* parent, const ExportFileChooser& chooser, const std::string& projectName, const char* extension);

// Shows file in an export dialog's file name. A name is bytes and need not
// be UTF-8, while the edit holds text: the exact name is kept beside it, and
// ExportFileNameIn gives it back as long as the text reads as it was shown,
// so that a name the user did not touch is never changed.
void ShowExportFileName(QLineEdit* edit, const std::filesystem::path& file);
std::filesystem::path ExportFileNameIn(const QLineEdit* edit);

// The lower part of an export dialog: the file label, the file name (object
// name "file") with its Browse button, then OK and Cancel wired to the
// dialog's accept and reject.
struct ExportFileRow {
    QLineEdit* edit = nullptr;
    QPushButton* browse = nullptr;
};
ExportFileRow AddExportFileRows(
    QDialog* dialog, QVBoxLayout* layout, const char* label, const std::filesystem::path& file);

} // namespace kv
