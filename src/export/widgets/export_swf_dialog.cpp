#include "export/widgets/export_swf_dialog.h"

#include "core/document/glimpser.h"
#include "core/imaging/act_palette.h"
#include "export/cached_mp3.h"
#include "export/widgets/ui_text.h"
#include "platform/app_services.h"
#include "platform/profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kv {

namespace {

// The palette choices in the order of the combo box: the file in the images
// folder, or the built-in table, each entry selects.
struct PaletteChoice {
    const char* text;
    const char* table; // a built-in table, or null
    const char* file; // a file of the images folder, or null
};

constexpr PaletteChoice kPalettes[] = {
    { "Windows standard", nullptr, "windows_standard.act" },
    { "Windows XP", nullptr, "windows_xp.act" },
    { "Windows XP Olive green", nullptr, "windows_xp_olive_green.act" },
    { "Windows XP Silver", nullptr, "windows_xp_silver.act" },
    { "System (Windows)", "windows", nullptr },
    { "System (Mac OS)", "mac", nullptr },
    { "Grayscale", nullptr, "grayscale.act" },
    { "Custom...", nullptr, nullptr },
};
constexpr int kCustomPalette = 7;

CExportSWFDlg::CustomPaletteEditor& customPaletteEditor()
{
    static CExportSWFDlg::CustomPaletteEditor editor;
    return editor;
}

QString defaultSaveFile(QWidget* parent, const QString& start)
{
    return QFileDialog::getSaveFileName(
        parent, QString(), start, TranslatedQ("Flash movie (*.swf)") + ";;" + TranslatedQ("All Files (*)"));
}

// A path that names no file yet can be created: made and removed again. The
// exclusive mode never opens a file that appeared meanwhile, so nothing but
// the file made here is removed.
bool canCreateNewFile(const std::filesystem::path& path)
{
    if (path.empty())
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file)
        return false;
    std::fclose(file);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return true;
}

QRadioButton* radio(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QRadioButton(TranslatedQ(text), parent);
    button->setObjectName(name);
    return button;
}

QCheckBox* checkBox(const char* name, const char* text, QWidget* parent)
{
    auto* box = new QCheckBox(TranslatedQ(text), parent);
    box->setObjectName(name);
    return box;
}

} // namespace

void CExportSWFDlg::SetCustomPaletteEditor(CustomPaletteEditor editor)
{
    customPaletteEditor() = std::move(editor);
}

CExportSWFDlg::CExportSWFDlg(const glimpser& project, QWidget* parent)
    : QDialog(parent)
    , chooseSaveFile(defaultSaveFile)
    , m_project(project)
{
    setWindowTitle(TranslatedQ("Export SWF"));

    // Each pair of radio buttons is exclusive within its own box.
    auto* graphics = new QGroupBox(this);
    m_qualityHigh = radio("quality_high", "High graphics quality", graphics);
    m_qualityLow = radio("quality_low", "Low graphics quality", graphics);
    m_paletteLabel = new QLabel(TranslatedQ("Palette"), graphics);
    m_paletteLabel->setObjectName("palette_label");
    m_paletteCombo = new QComboBox(graphics);
    m_paletteCombo->setObjectName("palette");
    for (const PaletteChoice& p : kPalettes)
        m_paletteCombo->addItem(TranslatedQ(p.text));
    auto* paletteRow = new QHBoxLayout;
    paletteRow->addWidget(m_paletteLabel);
    paletteRow->addWidget(m_paletteCombo, 1);
    auto* graphicsLayout = new QVBoxLayout(graphics);
    graphicsLayout->addWidget(m_qualityHigh);
    graphicsLayout->addWidget(m_qualityLow);
    graphicsLayout->addLayout(paletteRow);

    auto* sound = new QGroupBox(TranslatedQ("Sound"), this);
    m_soundHigh = radio("sound_high", "High quality", sound);
    m_soundLow = radio("sound_low", "Low quality", sound);
    auto* soundLayout = new QHBoxLayout(sound);
    soundLayout->addWidget(m_soundHigh);
    soundLayout->addWidget(m_soundLow);

    m_smoothCheck = checkBox("smooth", "Smooth mouse track", this);
    m_autoStopCheck = checkBox("auto_stop", "Auto add stop flag", this);
    m_compressorCombo = new QComboBox(this);
    m_compressorCombo->setObjectName("compressor");
    m_compressorCombo->addItem(TranslatedQ("Standard"));
    m_compressorCombo->addItem(TranslatedQ("Screen video Bitstream"));
    m_compressCheck = checkBox("compress", "Compress Swf file", this);
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName("file_name");
    auto* browse = new QPushButton(TranslatedQ("&Browse..."), this);
    browse->setObjectName("browse");
    browse->setAutoDefault(false);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileEdit, 1);
    fileRow->addWidget(browse);

    // Kept for what they hold; never shown.
    m_mouseActionCheck = checkBox("export_mouse_action", "Export mouse action", this);
    m_soundCheck = checkBox("export_sound", "Export sound", this);
    m_playbarTopCheck = checkBox("playbar_top", "Playbar top", this);
    for (QCheckBox* hidden : { m_mouseActionCheck, m_soundCheck, m_playbarTopCheck })
        hidden->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(TranslatedQ("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    buttons->addButton(TranslatedQ("&Cancel"), QDialogButtonBox::RejectRole)->setObjectName("cancel");

    auto* form = new QFormLayout;
    form->addRow(TranslatedQ("Compresser:"), m_compressorCombo);
    form->addRow(TranslatedQ("Swf file name:"), fileRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(graphics);
    layout->addWidget(sound);
    layout->addWidget(m_smoothCheck);
    layout->addWidget(m_autoStopCheck);
    layout->addWidget(m_compressCheck);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_qualityHigh, &QRadioButton::clicked, this, &CExportSWFDlg::OnQualityRadio);
    connect(m_qualityLow, &QRadioButton::clicked, this, &CExportSWFDlg::OnQualityRadio);
    // Only a choice of the user, not the selection made when the dialog opens.
    connect(m_paletteCombo, &QComboBox::activated, this, &CExportSWFDlg::OnPaletteChange);
    connect(browse, &QPushButton::clicked, this, &CExportSWFDlg::OnBrowse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CExportSWFDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CExportSWFDlg::reject);
}

void CExportSWFDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CExportSWFDlg::OnInitDialog()
{
    m_initialised = true;
    const ExportSwfOptions stored = ExportSwfOptions::Load(profile());
    exportMouseAction = 1;
    exportSound = 1;
    (soundQuality != 0 ? m_soundLow : m_soundHigh)->setChecked(true);

    quality = stored.quality;
    (quality != 0 ? m_qualityHigh : m_qualityLow)->setChecked(true);
    m_paletteCombo->setEnabled(quality == 0);
    m_paletteLabel->setEnabled(quality == 0);

    m_palette = stored.palette;
    m_paletteCombo->setCurrentIndex(m_palette);
    smooth = stored.smooth;
    compressor = stored.compressor;
    m_compressorCombo->setCurrentIndex(compressor);
    compress = stored.compress;
    playbarTop = stored.playbarTop;
    moveMembersToControls();
}

void CExportSWFDlg::OnQualityRadio()
{
    quality = m_qualityHigh->isChecked() ? 1 : 0;
    m_paletteCombo->setEnabled(quality == 0);
    m_paletteLabel->setEnabled(quality == 0);
}

void CExportSWFDlg::OnPaletteChange(int index)
{
    if (index < 0 || index >= int(std::size(kPalettes)))
        return;
    m_palette = index;
    profile().WriteProfileInt(kProfileConfig, "swf_pal", index);
    const PaletteChoice& choice = kPalettes[index];
    if (choice.table)
        act_palette_select(choice.table);
    else if (choice.file)
        act_palette_select((appServices().GetProgramFolder() / "images" / choice.file).string());
    else if (index == kCustomPalette && customPaletteEditor())
        customPaletteEditor()(this);
}

void CExportSWFDlg::OnBrowse()
{
    std::string folder = profile().GetProfileString(kProfileApplication, "default_project_dir", "");
    if (folder.empty())
        folder = appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string();
    const std::filesystem::path start = std::filesystem::path(folder) / (m_project.name + ".swf");
    QString chosen = chooseSaveFile(this, QString::fromStdString(start.string()));
    if (chosen.isEmpty())
        return;
    if (std::filesystem::path(chosen.toStdString()).extension().empty())
        chosen += ".swf";
    // Only the file name changes: the other choices made so far stay.
    m_fileEdit->setText(chosen);
}

void CExportSWFDlg::accept()
{
    moveControlsToMembers();
    if (!confirmFileName()) {
        m_fileEdit->setFocus();
        return;
    }

    quality = m_qualityHigh->isChecked() ? 1 : 0;
    // Any value but 0 shows, and so counts, as the low quality.
    const int chosenSound = m_soundLow->isChecked() ? 1 : 0;
    if (chosenSound != (soundQuality != 0 ? 1 : 0))
        DeleteCachedMp3Files(m_project);
    soundQuality = chosenSound;
    compressor = m_compressorCombo->currentIndex() == 1 ? 1 : 0;
    options().Save(profile());
    QDialog::accept();
}

bool CExportSWFDlg::confirmFileName()
{
    const std::filesystem::path path(fileName);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_regular_file(status)) {
        const std::string question
            = WithValue(Translated("%s file already exist,overwrite it(Yes/No)?"), fileName);
        return appServices().ShowMainMessageBox(question, MB_YESNO) == IDYES;
    }
    // A folder or another special file cannot become the movie.
    if (std::filesystem::exists(status) || !canCreateNewFile(path)) {
        appServices().ShowMainMessageBox(WithValue(Translated("Bad file name :%s"), fileName), MB_OK);
        return false;
    }
    return true;
}

ExportSwfOptions CExportSWFDlg::options() const
{
    ExportSwfOptions o;
    o.quality = quality;
    o.palette = m_palette;
    o.smooth = smooth;
    o.compressor = compressor;
    o.compress = compress;
    o.playbarTop = playbarTop;
    o.autoStop = autoStop;
    return o;
}

void CExportSWFDlg::moveMembersToControls()
{
    m_smoothCheck->setChecked(smooth != 0);
    m_autoStopCheck->setChecked(autoStop != 0);
    m_compressCheck->setChecked(compress != 0);
    m_fileEdit->setText(QString::fromStdString(fileName));
    m_mouseActionCheck->setChecked(exportMouseAction != 0);
    m_soundCheck->setChecked(exportSound != 0);
    m_playbarTopCheck->setChecked(playbarTop != 0);
}

void CExportSWFDlg::moveControlsToMembers()
{
    smooth = m_smoothCheck->isChecked() ? 1 : 0;
    autoStop = m_autoStopCheck->isChecked() ? 1 : 0;
    compress = m_compressCheck->isChecked() ? 1 : 0;
    fileName = m_fileEdit->text().toStdString();
    exportMouseAction = m_mouseActionCheck->isChecked() ? 1 : 0;
    exportSound = m_soundCheck->isChecked() ? 1 : 0;
    playbarTop = m_playbarTopCheck->isChecked() ? 1 : 0;
}

} // namespace kv
