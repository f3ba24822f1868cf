/*
 * Lets the user edit the options of an AVI export and hands them back only when they are accepted.
 * The constructor fills the widgets from the given options and passes its own list through
 * ListCompressors, the same way a list that arrives later comes in. m_selection follows the
 * compressor box and is either a valid index into m_compressors or -1; the About button and accept
 * rely on that. Until accept succeeds, m_options keeps the values the dialog was opened with.
 */
#include "export/widgets/export_avi_dialog.h"

#include "core/document/glimpser.h"
#include "export/avi/avi_export_settings.h"
#include "export/avi/codec_catalog.h"
#include "export/widgets/export_file_name.h"
#include "export/widgets/ui_text.h"
#include "platform/app_services.h"
#include "platform/profile_register.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

CExportAviDlg::CExportAviDlg(const glimpser& project, std::vector<CompressorItem> compressors,
    AviExportOptions options, int selection, QWidget* parent)
    : QDialog(parent)
    , m_project(project)
    , m_compressors(std::move(compressors))
    , m_options(std::move(options))
    , m_selection(selection)
{
    setWindowTitle(TranslatedQ("Export AVI"));
    chooseSaveFile = [](QWidget* p, const QString& start) {
        return ChooseExportSaveFile(
            p, start, TranslatedQ("AVI Files (*.avi)") + ";;" + TranslatedQ("All Files (*)"));
    };

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(TranslatedQ("Select video compressor"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_compressorCombo = new QComboBox(group);
    m_compressorCombo->setObjectName("compressor");
    m_compressorCombo->setPlaceholderText(TranslatedQ("Looking for video compressors..."));
    groupLayout->addWidget(m_compressorCombo);
    auto* buttonsRow = new QHBoxLayout;
    m_configure = new QPushButton(TranslatedQ("Con&figure..."), group);
    m_about = new QPushButton(TranslatedQ("&About..."), group);
    m_about->setObjectName("about");
    buttonsRow->addWidget(m_configure);
    buttonsRow->addWidget(m_about);
    buttonsRow->addStretch();
    groupLayout->addLayout(buttonsRow);
    layout->addWidget(group);

    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(new QLabel(TranslatedQ("Frame compression quality"), this));
    m_quality = new QSpinBox(this);
    m_quality->setObjectName("quality");
    m_quality->setRange(0, 100);
    m_quality->setValue(ClampAviQuality(m_options.quality));
    qualityRow->addWidget(m_quality);
    qualityRow->addWidget(new QLabel(TranslatedQ("%"), this));
    qualityRow->addStretch();
    layout->addLayout(qualityRow);

    m_mouseCheck = new QCheckBox(TranslatedQ("Export mouse action"), this);
    m_mouseCheck->setChecked(m_options.exportCursor);
    m_soundCheck = new QCheckBox(TranslatedQ("Export sound"), this);
    m_soundCheck->setChecked(m_options.exportSound);
    layout->addWidget(m_mouseCheck);
    layout->addWidget(m_soundCheck);

    // Also adds the OK and Cancel buttons, so this has to be the last thing put in the layout. OK
    // is connected to QDialog::accept, which is virtual, so a click runs the accept of this class.
    const ExportFileRow fileRow = AddExportFileRows(this, layout, "Avi file name:", m_options.outputPath);
    m_fileEdit = fileRow.edit;

    // The list is moved into the by-value parameter and from there back into the member, so the
    // member is never moved onto itself. The signals are connected after this first filling.
    ListCompressors(std::move(m_compressors), m_selection);
    connect(m_compressorCombo, &QComboBox::currentIndexChanged, this, &CExportAviDlg::OnCompressorChange);
    connect(m_about, &QPushButton::clicked, this, &CExportAviDlg::OnAbout);
    connect(fileRow.browse, &QPushButton::clicked, this, &CExportAviDlg::OnBrowse);
}

void CExportAviDlg::ListCompressors(std::vector<CompressorItem> compressors, int selection)
{
    m_compressors = std::move(compressors);
    // Clearing and filling the box can change its current index, which would report selections the
    // user never made. The blocker lasts to the end of the function and silences setCurrentIndex
    // as well, so OnCompressorChange is called by hand at the end.
    const QSignalBlocker quiet(m_compressorCombo);
    m_compressorCombo->clear();
    // Only the description of an entry without an encoder is translated; the others appear as they
    // came.
    for (const CompressorItem& c : m_compressors)
        m_compressorCombo->addItem(
            QString::fromStdString(c.encoder.empty() ? Translated(c.description) : c.description));
    m_compressorCombo->setEnabled(!m_compressors.empty());
    m_compressorCombo->setCurrentIndex(selection);
    OnCompressorChange(selection);
}

void CExportAviDlg::OnCompressorChange(int index)
{
    // With three compressors 0 to 2 are kept, while 3 or the box's own -1 for "nothing chosen"
    // become -1.
    m_selection = index >= 0 && index < int(m_compressors.size()) ? index : -1;
    // The encoders keep no settings between exports: nothing to configure.
    m_configure->setEnabled(false);
    m_about->setEnabled(m_selection >= 0);
}

void CExportAviDlg::OnAbout()
{
    // The button is disabled without a selection, but the method is public, and -1 cast to size_t
    // would index far outside the list.
    if (m_selection < 0)
        return;
    constexpr unsigned kInformation = 0x40;
    appServices().ShowMainMessageBox(
        CompressorAbout(m_compressors[size_t(m_selection)]), kInformation, "Export AVI");
}

void CExportAviDlg::OnBrowse()
{
    const QString chosen = ChooseExportFile(this, chooseSaveFile, m_project.name, ".avi");
    if (!chosen.isEmpty())
        m_fileEdit->setText(chosen);
}

void CExportAviDlg::accept()
{
    if (m_selection < 0)
        return; // no compressor chosen yet, or the list is still being made
    // Read through ExportFileNameIn and not from the text, so that a name the field cannot show
    // exactly still reaches the export unchanged.
    const std::filesystem::path file = ExportFileNameIn(m_fileEdit);
    // This may ask about replacing a file. A refusal leaves the dialog open with m_options
    // untouched and puts the user back in the name field.
    if (!ConfirmExportFileName(file)) {
        m_fileEdit->setFocus();
        return;
    }
    m_options.outputPath = file;
    m_options.compressor = m_compressors[size_t(m_selection)];
    m_options.quality = m_quality->value();
    m_options.exportCursor = m_mouseCheck->isChecked();
    m_options.exportSound = m_soundCheck->isChecked();
    // Stored only on this path: cancelling, or a name that is turned down, leaves the profile as
    // it was.
    StoreAviExportOptions(m_options, m_selection);
    QDialog::accept();
}

} // namespace kv
