/*
 * Lets the user choose the palette, the cursor option and the file name of a GIF export, and holds
 * them as a GifExportOptions value. The constructor fills the controls from the profile and a
 * default path. A palette choice acts at once, on the profile and on the application's current
 * palette, while the file name and the cursor option reach m_options only in accept(). There the
 * name has to pass a length check and then the overwrite question, and a refusal of either keeps
 * the dialog open.
 */
#include "export/widgets/export_gif_dialog.h"

#include "core/document/glimpser.h"
#include "export/avi/avi_export_settings.h"
#include "export/export_options.h"
#include "export/html_page.h"
#include "export/widgets/color_table_dialog.h"
#include "export/widgets/export_file_name.h"
#include "export/widgets/ui_text.h"
#include "platform/app_services.h"
#include "platform/profile_register.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

CExportGifDlg::CExportGifDlg(const glimpser& project, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
{
    setWindowTitle(TranslatedQ("Export GIF"));
    chooseSaveFile = [](QWidget* p, const QString& start) {
        return ChooseExportSaveFile(
            p, start, TranslatedQ("GIF (*.gif)") + ";;" + TranslatedQ("All Files (*)"));
    };
    editCustomPalette = [](QWidget* p) {
        CColorTableDlg dialog(p);
        dialog.exec();
    };
    // Set before the rows are built, because AddExportFileRows below shows this path as the first
    // file name.
    m_options.outputPath = DefaultExportPath(project, ".gif");

    auto* layout = new QVBoxLayout(this);
    auto* paletteRow = new QHBoxLayout;
    paletteRow->addWidget(new QLabel(TranslatedQ("Palette"), this));
    m_paletteCombo = new QComboBox(this);
    m_paletteCombo->setObjectName("palette");
    for (const PaletteChoice& c : PaletteChoices())
        m_paletteCombo->addItem(TranslatedQ(c.text));
    paletteRow->addWidget(m_paletteCombo);
    paletteRow->addStretch();
    layout->addLayout(paletteRow);
    m_cursorCheck = new QCheckBox(TranslatedQ("Export cursor"), this);
    m_cursorCheck->setChecked(ReadSetting(setting::gif_cursor) != 0);
    layout->addWidget(m_cursorCheck);
    const ExportFileRow fileRow = AddExportFileRows(this, layout, "Gif file name:", m_options.outputPath);
    m_fileEdit = fileRow.edit;

    // The stored choice is shown; the current palette stays as it is.
    const int stored = ReadSetting(setting::gif_pal);
    // A stored value outside the list, such as -1, shows the first entry. Setting the index in
    // code does not emit activated, so opening the dialog never runs OnPaletteChange.
    m_paletteCombo->setCurrentIndex(stored >= 0 && stored <= kCustomPalette ? stored : 0);
    connect(m_paletteCombo, &QComboBox::activated, this, &CExportGifDlg::OnPaletteChange);
    connect(fileRow.browse, &QPushButton::clicked, this, &CExportGifDlg::OnBrowse);
}

void CExportGifDlg::OnPaletteChange(int index)
{
    if (index < 0 || index > kCustomPalette)
        return;
    WriteSetting(setting::gif_pal, index);
    // The custom choice is already stored here, and the current palette is left to the editor.
    if (index == kCustomPalette) {
        if (editCustomPalette)
            editCustomPalette(this);
        return;
    }
    act_palette_set(PaletteOfChoice(index, appServices().GetProgramFolder(), act_palette_current()));
}

void CExportGifDlg::OnBrowse()
{
    const QString chosen = ChooseExportFile(this, chooseSaveFile, m_project.name, ".gif");
    if (!chosen.isEmpty())
        m_fileEdit->setText(chosen);
}

void CExportGifDlg::accept()
{
    std::filesystem::path file = ExportFileNameIn(m_fileEdit);
    // Used for both checks in accept(), so the page whose name is measured is the page the user is
    // asked about.
    const auto pageOf = [](const std::filesystem::path& gif) { return std::vector { GifPagePath(gif) }; };
    if (!ExportNamesFit(file, pageOf)) {
        // ExportNamesFit may have put a shorter name into file. It is only shown here, and the
        // user has to press OK again to accept it.
        ShowExportFileName(m_fileEdit, file);
        m_fileEdit->setFocus();
        return;
    }
    if (!ConfirmExportFiles(file, pageOf(file))) {
        m_fileEdit->setFocus();
        return;
    }
    m_options.outputPath = file;
    m_options.exportCursor = m_cursorCheck->isChecked();
    // Read at OK, so it includes whatever palette was made current while the dialog was open.
    m_options.palette = act_palette_current();
    WriteSetting(setting::gif_cursor, m_options.exportCursor ? 1 : 0);
    QDialog::accept();
}

} // namespace kv
