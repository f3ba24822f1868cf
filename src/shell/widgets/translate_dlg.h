// The translator's editor: every text of the program with its translation.
// Opening it harvests the texts of the commands, menus, toolbars and
// dialogs into the table; rows are the table's present entries sorted by
// source text. A typed translation is stored when another row becomes
// current and when the dialog closes (OK, Cancel or Escape alike).
// GUI thread only; the table must outlive the dialog.
#pragma once

#include "shell/translation/translation_rows.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

namespace kv {

class CTranslateDlg : public QDialog {
    Q_OBJECT
public:
    // dataFolder: where a translation file the user opens is copied to and
    // saved from.
    CTranslateDlg(TranslationTable& table, std::filesystem::path dataFolder, QWidget* parent = nullptr);

    // Asks a question or tells something: the text (untranslated) and
    // MB_OK or MB_YESNO; answers IDOK, IDYES or IDNO. The main message box
    // by default.
    using MessageBox = std::function<int(const std::string& text, unsigned style)>;
    void SetMessageBox(MessageBox box) { m_box = std::move(box); }

    // The rows in list order and the current one.
    const std::vector<TranslationRow>& rows() const { return m_rows; }
    std::optional<size_t> currentRow() const { return m_current; }
    // The fill colour of a list row (0x00BBGGRR).
    uint32_t RowColor(size_t row) const;

    void FillList();
    // Stores the translation box's text in the current row and the table.
    void CommitTranslation();
    // Makes the row current without changing the list's own selection.
    void SelectRow(size_t row);
    void OnDelete();
    void OnClear();
    void OnSearch();
    // Runs the find bar's search once.
    void OnFindNext();
    void SaveTo(const std::filesystem::path& file);
    // Loads the file (brought into the data folder first) in place of the
    // table and lists it.
    void OpenFile(const std::filesystem::path& file);

    void done(int result) override;

private:
    void OnSave();
    void OnOpen();
    void OnSelectionChanged();
    void ShowCurrent();
    void RepaintList();

    TranslationTable& m_table;
    std::filesystem::path m_dataFolder;
    MessageBox m_box;
    std::vector<TranslationRow> m_rows;
    std::optional<size_t> m_current;

    QTreeWidget* m_list = nullptr;
    QPlainTextEdit* m_source = nullptr;
    QPlainTextEdit* m_translation = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_findText = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QRadioButton* m_down = nullptr;
};

// Looks up the texts of the commands, menus and toolbars, of every dialog
// of the harvest table (shell/translation/widgets/harvest_dialogs.h: each
// built with the parent, translated and thrown away) and of the editor
// itself through the program's table, so that it collects the texts it does
// not hold yet.
void HarvestResourceTexts(QWidget* parent);

} // namespace kv
