/*
 * Edits a copy of the SWF export options and hands it back after OK. The constructor only builds
 * and connects the controls; their values come from m_options in OnInitDialog, at the first show.
 * Most choices stay in the controls until accept() copies them back and stores them, but a palette
 * choice goes into m_options and the profile immediately. accept() first checks the length of the
 * file names, then asks about existing files, and changes nothing in the options until both have
 * passed.
 */
#include "export/widgets/export_swf_dialog.h"

#include "core/document/glimpser.h"
#include "export/cached_mp3.h"
#include "export/page_player.h"
#include "export/widgets/export_file_name.h"
#include "export/widgets/ui_text.h"
#include "platform/app_services.h"
#include "platform/profile.h"
#include "platform/profile_register.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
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

// One editor shared by all dialogs of this class. It is empty until SetCustomPaletteEditor
// installs one, so OnPaletteChange tests it before the call.
CExportSWFDlg::CustomPaletteEditor& customPaletteEditor()
{
    static CExportSWFDlg::CustomPaletteEditor editor;
    return editor;
}

QString defaultSaveFile(QWidget* parent, const QString& start)
{
    return ChooseExportSaveFile(
        parent, start, TranslatedQ("Flash movie (*.swf)") + ";;" + TranslatedQ("All Files (*)"));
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

// Takes the options by value, so the caller's own copy does not change while the user edits. The
// project is held by reference and is read again by Browse and by OK.
CExportSWFDlg::CExportSWFDlg(const glimpser& project, ExportOptions options, QWidget* parent)
    : QDialog(parent)
    , chooseSaveFile(defaultSaveFile)
    , m_project(project)
    , m_options(std::move(options))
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
    for (const PaletteChoice& p : PaletteChoices())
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
    // The order of these two entries matters: OnInitDialog and accept() translate index 0 to
    // screenVideo false and index 1 to true.
    m_compressorCombo->addItem(TranslatedQ("Standard"));
    m_compressorCombo->addItem(TranslatedQ("Screen video Bitstream"));
    m_compressCheck = checkBox("compress", "Compress Swf file", this);
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName("file_name");
    // Wide enough for a usual path to show more than its last folder.
    m_fileEdit->setMinimumWidth(m_fileEdit->fontMetrics().averageCharWidth() * 40);
    auto* browse = new QPushButton(TranslatedQ("&Browse..."), this);
    browse->setObjectName("browse");
    // Push buttons in a QDialog are auto-default and would take over the Enter key when focused.
    // With this off, Enter stays with OK.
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

    // The clicked signal comes from the user only, not from setChecked, so OnInitDialog has to set
    // the enabled state of the palette itself.
    connect(m_qualityHigh, &QRadioButton::clicked, this, &CExportSWFDlg::OnQualityRadio);
    connect(m_qualityLow, &QRadioButton::clicked, this, &CExportSWFDlg::OnQualityRadio);
    // Only a choice of the user, not the selection made when the dialog opens.
    connect(m_paletteCombo, &QComboBox::activated, this, &CExportSWFDlg::OnPaletteChange);
    connect(browse, &QPushButton::clicked, this, &CExportSWFDlg::OnBrowse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CExportSWFDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CExportSWFDlg::reject);
}

// Fills the controls before the first show only. A dialog that is hidden and shown again keeps
// what the user has entered.
void CExportSWFDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CExportSWFDlg::OnInitDialog()
{
    m_initialised = true;
    const ExportOptions& o = m_options;
    (o.lowSoundQuality ? m_soundLow : m_soundHigh)->setChecked(true);
    (o.highQuality ? m_qualityHigh : m_qualityLow)->setChecked(true);
    // Must agree with OnQualityRadio, which applies the same rule after a click: the palette is
    // enabled only when high quality is off.
    m_paletteCombo->setEnabled(!o.highQuality);
    m_paletteLabel->setEnabled(!o.highQuality);
    m_paletteCombo->setCurrentIndex(o.paletteChoice);
    m_smoothCheck->setChecked(o.smoothMouseTrack);
    m_autoStopCheck->setChecked(o.autoStop);
    m_compressorCombo->setCurrentIndex(o.screenVideo ? 1 : 0);
    m_compressCheck->setChecked(o.compress);
    // Keeps the exact path beside the shown text, so accept() gets the same bytes back when the
    // user leaves the name alone.
    ShowExportFileName(m_fileEdit, o.outputPath);
    m_mouseActionCheck->setChecked(true);
    m_soundCheck->setChecked(true);
    m_playbarTopCheck->setChecked(o.playbarTop);
}

void CExportSWFDlg::OnQualityRadio()
{
    // Serves both buttons: the group has already switched when clicked arrives, so the state of
    // the high button alone decides. The selected palette stays selected while it is disabled.
    const bool low = !m_qualityHigh->isChecked();
    m_paletteCombo->setEnabled(low);
    m_paletteLabel->setEnabled(low);
}

void CExportSWFDlg::OnPaletteChange(int index)
{
    // A combo box uses -1 for no selection; such an index must not reach the profile or the
    // palette lookup.
    if (index < 0 || index >= int(PaletteChoices().size()))
        return;
    m_options.paletteChoice = index;
    WriteSetting(setting::swf_pal, index);
    // A listed choice replaces the colours in m_options. The custom choice edits the present ones
    // in place, so choosing entry 2 and then the custom entry starts the editor on the colours of
    // entry 2.
    if (index != kCustomPalette)
        m_options.palette = PaletteOfChoice(index, appServices().GetProgramFolder(), m_options.palette);
    else if (customPaletteEditor())
        customPaletteEditor()(this, m_options.palette);
}

void CExportSWFDlg::OnBrowse()
{
    // The project folder from the profile comes first; the personal documents folder is used only
    // when that setting is empty.
    std::string folder = ReadFileNameSetting(setting::default_project_dir, "");
    if (folder.empty())
        folder = appServices().GetSpecialFolder(CSIDL_PERSONAL, false).string();
    // The ending is appended to the whole project name and replaces nothing: "demo" gives
    // "demo.swf" and "demo.v2" gives "demo.v2.swf".
    const std::filesystem::path start = std::filesystem::path(folder) / (m_project.name + ".swf");
    QString chosen = chooseSaveFile(this, QString::fromStdString(start.string()));
    if (chosen.isEmpty())
        return;
    // A chosen "tour" becomes "tour.swf", while a name that already has an extension, whatever it
    // is, stays as chosen.
    if (std::filesystem::path(chosen.toStdString()).extension().empty())
        chosen += ".swf";
    // Only the file name changes: the other choices made so far stay.
    m_fileEdit->setText(chosen);
}

void CExportSWFDlg::accept()
{
    std::filesystem::path file = ExportFileNameIn(m_fileEdit);
    const std::filesystem::path program = appServices().GetProgramFolder();
    // The names depend on the program folder as well as on the movie, so the lambda carries the
    // folder along for ExportNamesFit, which passes only a movie path.
    const auto pageFilesOf
        = [&program](const std::filesystem::path& m) { return SwfPageFilesNamedAfter(program, m); };
    // Comes before the overwrite question, since it may change the name. The shorter name is shown
    // and the user has to confirm it with another OK, which runs both checks on it.
    if (!ExportNamesFit(file, pageFilesOf)) {
        ShowExportFileName(m_fileEdit, file);
        m_fileEdit->setFocus();
        return;
    }
    if (!confirmFileName(file)) {
        m_fileEdit->setFocus();
        return;
    }
    // From here on nothing can refuse the choices. An earlier return leaves outputPath and the
    // other fields as they were.
    ExportOptions& o = m_options;
    o.outputPath = file;
    o.highQuality = m_qualityHigh->isChecked();
    const bool lowSound = m_soundLow->isChecked();
    // Compared before the next assignment overwrites the old value. With low quality loaded and
    // high selected, lowSound is false against true and the cached files go; with the same quality
    // they are kept for reuse.
    if (lowSound != o.lowSoundQuality)
        DeleteCachedMp3Files(m_project);
    o.lowSoundQuality = lowSound;
    o.smoothMouseTrack = m_smoothCheck->isChecked();
    o.autoStop = m_autoStopCheck->isChecked();
    o.screenVideo = m_compressorCombo->currentIndex() == 1;
    o.compress = m_compressCheck->isChecked();
    // The check box is hidden, so this carries the loaded value through unchanged and the store
    // below does not lose it.
    o.playbarTop = m_playbarTopCheck->isChecked();
    // Stored only after every field is set, because the whole value is written to the profile in
    // one call.
    StoreExportOptions(o, profile());
    QDialog::accept();
}

// Collects the page's files that belong beside this movie and puts them into the same question as
// the movie, so the user answers once for the whole set.
bool CExportSWFDlg::confirmFileName(const std::filesystem::path& path)
{
    return ConfirmExportFiles(path, SwfPageFilesBeside(appServices().GetProgramFolder(), path));
}

} // namespace kv
