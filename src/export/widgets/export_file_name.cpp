/*
 * Helpers the export dialogs share for naming the output: a row with the name field and its
 * buttons, the save chooser, and the checks made before an export starts. ConfirmExportFiles first
 * makes sure that the movie can be written, then gathers whatever would be replaced and asks one
 * question about it. ShowExportFileName and ExportFileNameIn work as a pair, keeping a path's
 * exact bytes beside the text the field displays. ExportNamesFit deals with files named after the
 * movie whose names would be too long.
 */
#include "export/widgets/export_file_name.h"

#include "export/widgets/ui_text.h"
#include "platform/app_services.h"
#include "platform/folder_handle.h"
#include "platform/profile_register.h"
#include "platform/shown_name.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace kv {

namespace {

// Why a path that names no file yet cannot be created (the system's words);
// empty when it can: the file is made and removed again. The exclusive mode
// never opens a file that appeared meanwhile, so nothing but the file made
// here is removed.
std::string whyNotCreatable(const std::filesystem::path& path)
{
    if (path.empty())
        return Translated("The file has no name.");
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file)
        return std::generic_category().message(errno);
    std::fclose(file);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return {};
}

// "1 file", "3 files"; "1 folder", "2 folders".
std::string counted(uint64_t n, const char* one, const char* many)
{
    // The singular texts carry their own "1"; the plural ones take the number, 0 included ("0
    // files").
    return n == 1 ? Translated(one) : WithValue(Translated(many), std::to_string(n));
}

std::string bytesText(uint64_t bytes)
{
    char number[32];
    if (bytes < 1000000) {
        std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>((bytes + 999) / 1000));
        return WithValue(Translated("%s kB"), number);
    }
    const double mb = double(bytes) / 1e6;
    std::snprintf(number, sizeof number, mb < 10 ? "%.1f" : "%.0f", mb);
    return WithValue(Translated("%s MB"), number);
}

// How a file the export replaces is named in its question: a folder says
// that it is one and what it holds, all of which goes.
std::string replacedEntry(const std::filesystem::path& file)
{
    // When TallyFolder returns false the entry is listed by its name alone. A folder with 3 files,
    // 1 folder and 2,500,000 bytes reads "the folder X with 3 files and 1 folder, 2.5 MB".
    FolderTally tally;
    if (!TallyFolder(file, tally))
        return ShownName(file.string());
    if (tally.files == 0 && tally.folders == 0)
        return WithValue(Translated("the empty folder %s"), ShownName(file.string()));
    std::string holds = counted(tally.files, "1 file", "%s files");
    if (tally.folders > 0)
        holds = WithValues(
            Translated("%s and %s"), { holds, counted(tally.folders, "1 folder", "%s folders") });
    return WithValues(
        Translated("the folder %s with %s, %s"), { ShownName(file.string()), holds, bytesText(tally.bytes) });
}

} // namespace

bool ConfirmExportFiles(const std::filesystem::path& path, const std::vector<std::filesystem::path>& beside)
{
    const std::string name = ShownName(path.string());
    std::error_code error;
    // Follows symbolic links, so a link to a regular file counts as the movie being there. If the
    // status cannot be read, the path counts as not existing, and whyNotCreatable then finds the
    // system's reason.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    const bool movieThere = std::filesystem::is_regular_file(status);
    if (!movieThere) {
        // A folder or another special file cannot become the movie.
        const std::string why = std::filesystem::exists(status)
            ? Translated("Something that is not a file has that name.")
            : whyNotCreatable(path);
        if (!why.empty()) {
            appServices().ShowMainMessageBox(
                WithValue(Translated("The file %s cannot be written:"), name) + "\n" + why, MB_OK);
            return false;
        }
    }
    std::vector<std::string> there;
    if (movieThere)
        there.push_back(name);
    // The link itself is looked at here, not its target, so even a link that points nowhere is
    // listed as something to be replaced.
    for (const std::filesystem::path& file : beside)
        if (std::filesystem::exists(std::filesystem::symlink_status(file, error)))
            there.push_back(replacedEntry(file));
    if (there.empty())
        return true;
    // One question for all of them: the file the user named alone is asked
    // about in the usual words.
    std::string question;
    // The usual wording fits only when the movie is the single entry. One file beside a new movie
    // still gets the list, since the user did not type that name.
    if (there.size() == 1 && movieThere) {
        question = WithValue(Translated("%s file already exist,overwrite it(Yes/No)?"), name);
    } else {
        question = Translated("The export replaces these files, which are there already:");
        for (const std::string& file : there)
            question += "\n" + file;
        question += "\n\n" + Translated("Replace them?");
    }
    return appServices().ShowMainMessageBox(question, MB_YESNO) == IDYES;
}

bool ConfirmExportFileName(const std::filesystem::path& path)
{
    return ConfirmExportFiles(path, {});
}

// Returns true only when the names fit as they are. After shortening, it changes movie for the
// caller but still returns false, so that the user sees the new name and confirms it with another
// OK. If no shorter name fits either, movie stays as it was.
bool ExportNamesFit(std::filesystem::path& movie, const FilesNamedAfter& namedAfter)
{
    const std::filesystem::path tooLong = FirstNameTooLong(movie, namedAfter);
    if (tooLong.empty())
        return true;
    std::string text
        = WithValue(Translated("The file %s, which the export writes beside the movie, would have a longer "
                               "name than its folder allows."),
            ShownName(tooLong.string()));
    text += '\n';
    if (const std::filesystem::path shorter = MovieNameThatFits(movie, namedAfter); !shorter.empty()) {
        text += WithValue(Translated("The movie's name is shortened to %s: press OK to export it so."),
            ShownName(shorter.filename().string()));
        movie = shorter;
    } else {
        text += Translated("Choose a shorter name for the movie.");
    }
    appServices().ShowMainMessageBox(text, MB_OK);
    return false;
}

// The chooser's own overwrite question is switched off because ConfirmExportFiles asks when the
// dialog is accepted; the user would otherwise be asked twice.
QString ChooseExportSaveFile(QWidget* parent, const QString& start, const QString& filter)
{
    return QFileDialog::getSaveFileName(
        parent, QString(), start, filter, nullptr, QFileDialog::DontConfirmOverwrite);
}

// Starts in the default project folder from the profile, or in the personal folder when none is
// set, with the project's name filled in. A chosen name without an extension gets the given one
// ("demo" becomes "demo.avi"), while "demo.mov" stays; an empty result, a cancel, is passed on
// unchanged.
QString ChooseExportFile(
    QWidget* parent, const ExportFileChooser& chooser, const std::string& projectName, const char* extension)
{
    std::string folder = ReadFileNameSetting(setting::default_project_dir, "");
    if (folder.empty())
        folder = appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string();
    const std::filesystem::path start = std::filesystem::path(folder) / (projectName + extension);
    QString chosen = chooser(parent, QString::fromStdString(start.string()));
    if (!chosen.isEmpty() && std::filesystem::path(chosen.toStdString()).extension().empty())
        chosen += extension;
    return chosen;
}

namespace {

// The property on the line edit under which ShowExportFileName leaves the path's bytes for
// ExportFileNameIn.
constexpr char kExactName[] = "exact_file_name";

} // namespace

// A path may hold bytes that are not valid UTF-8, which QString replaces. A byte 0xFF is shown as
// U+FFFD and would come back as three other bytes, naming a different file, so the original bytes
// are kept as well.
void ShowExportFileName(QLineEdit* edit, const std::filesystem::path& file)
{
    edit->setText(QString::fromStdString(file.string()));
    edit->setProperty(kExactName, QByteArray::fromStdString(file.string()));
}

std::filesystem::path ExportFileNameIn(const QLineEdit* edit)
{
    const std::string exact = edit->property(kExactName).toByteArray().toStdString();
    // As long as the text is what the stored bytes convert to, the user has not changed it and the
    // bytes are returned. Any other text was typed or browsed for and is taken as it stands. A
    // field without the property has empty bytes to compare with, so its text is used.
    if (edit->text() == QString::fromStdString(exact))
        return exact;
    return edit->text().toStdString();
}

// Appends the label, the name field with Browse, and the OK and Cancel buttons to the end of the
// layout, so callers add their other rows first. Browse is returned unconnected for the caller to
// wire up, whereas OK and Cancel already lead to the dialog's virtual accept and reject.
ExportFileRow AddExportFileRows(
    QDialog* dialog, QVBoxLayout* layout, const char* label, const std::filesystem::path& file)
{
    ExportFileRow row;
    layout->addWidget(new QLabel(TranslatedQ(label), dialog));
    auto* fileRow = new QHBoxLayout;
    row.edit = new QLineEdit(dialog);
    ShowExportFileName(row.edit, file);
    row.edit->setObjectName("file");
    row.edit->setMinimumWidth(320);
    row.browse = new QPushButton(TranslatedQ("&Browse..."), dialog);
    fileRow->addWidget(row.edit);
    fileRow->addWidget(row.browse);
    layout->addLayout(fileRow);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton(TranslatedQ("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(TranslatedQ("&Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return row;
}

} // namespace kv
