#include "export/widgets/export_gif_dialog.h"

#include "core/document/glimpser.h"
#include "export/avi/avi_export_settings.h"
#include "export/export_options.h"
#include "export/widgets/color_table_dialog.h"
#include "export/widgets/export_file_name.h"
#include "export/widgets/ui_text.h"
#include "platform/app_services.h"
#include "platform/profile_register.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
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
        return QFileDialog::getSaveFileName(
            p, QString(), start, TranslatedQ("GIF (*.gif)") + ";;" + TranslatedQ("All Files (*)"));
    };
    editCustomPalette = [](QWidget* p) {
        CColorTableDlg dialog(p);
        dialog.exec();
    };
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
    layout->addWidget(new QLabel(TranslatedQ("Gif file name:"), this));
    auto* fileRow = new QHBoxLayout;
    m_fileEdit = new QLineEdit(QString::fromStdString(m_options.outputPath.string()), this);
    m_fileEdit->setObjectName("file");
    m_fileEdit->setMinimumWidth(320);
    auto* browse = new QPushButton(TranslatedQ("&Browse..."), this);
    fileRow->addWidget(m_fileEdit);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(TranslatedQ("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(TranslatedQ("&Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);

    // The stored choice is shown; the current palette stays as it is.
    const int stored = ReadSetting(setting::gif_pal);
    m_paletteCombo->setCurrentIndex(stored >= 0 && stored <= kCustomPalette ? stored : 0);
    connect(m_paletteCombo, &QComboBox::activated, this, &CExportGifDlg::OnPaletteChange);
    connect(browse, &QPushButton::clicked, this, &CExportGifDlg::OnBrowse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CExportGifDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CExportGifDlg::reject);
}

void CExportGifDlg::OnPaletteChange(int index)
{
    if (index < 0 || index > kCustomPalette)
        return;
    WriteSetting(setting::gif_pal, index);
    if (index == kCustomPalette) {
        if (editCustomPalette)
            editCustomPalette(this);
        return;
    }
    act_palette_set(PaletteOfChoice(index, appServices().GetProgramFolder(), act_palette_current()));
}

void CExportGifDlg::OnBrowse()
{
    std::string folder = ReadSetting(setting::default_project_dir, "");
    if (folder.empty())
        folder = appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string();
    const std::filesystem::path start = std::filesystem::path(folder) / (m_project.name + ".gif");
    QString chosen = chooseSaveFile(this, QString::fromStdString(start.string()));
    if (chosen.isEmpty())
        return;
    if (std::filesystem::path(chosen.toStdString()).extension().empty())
        chosen += ".gif";
    m_fileEdit->setText(chosen);
}

void CExportGifDlg::accept()
{
    const std::filesystem::path file = m_fileEdit->text().toStdString();
    if (!ConfirmExportFileName(file)) {
        m_fileEdit->setFocus();
        return;
    }
    m_options.outputPath = file;
    m_options.exportCursor = m_cursorCheck->isChecked();
    m_options.palette = act_palette_current();
    WriteSetting(setting::gif_cursor, m_options.exportCursor ? 1 : 0);
    QDialog::accept();
}

} // namespace kv
