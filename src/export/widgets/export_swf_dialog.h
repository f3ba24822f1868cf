// CExportSWFDlg: the options of an SWF export ("Export SWF"): graphics
// quality and the palette of the low quality, sound quality, smooth mouse
// track, automatic stop flags, compressor, compressed file, and the movie's
// file name.
//
// The dialog edits an ExportOptions value given to it (the caller loads it
// with LoadExportOptions). OK checks the file name, stores the choices in the
// profile, and, when the sound quality changed, deletes the MP3 files that
// earlier exports made for the project's sounds; options() then gives the
// choices. A palette choice is stored in the profile at once, even if the
// dialog is then cancelled; its colours go only into the options. GUI thread
// only.
#pragma once

#include "export/export_options.h"

#include <QDialog>

#include <filesystem>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kv {

class glimpser;

class CExportSWFDlg : public QDialog {
    Q_OBJECT
public:
    // The project being exported: its name starts the file chooser, its
    // sound objects name the MP3 caches. Not owned; must outlive the dialog.
    CExportSWFDlg(const glimpser& project, ExportOptions options, QWidget* parent = nullptr);

    // Shows the save-file chooser starting at the given path (folder and
    // proposed name); an empty result means the user cancelled it.
    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& start)>;
    // The colour-table editor of the palette choice "Custom...": edits the
    // colours in place. Until the application installs one, the choice keeps
    // the colours of the choice before it.
    using CustomPaletteEditor = std::function<void(QWidget* parent, ActPalette& colours)>;
    static void SetCustomPaletteEditor(CustomPaletteEditor editor);

    // The file chooser of Browse (a QFileDialog unless replaced).
    SaveFileChooser chooseSaveFile;

    // The choices: as given until OK, then as the user left them.
    const ExportOptions& options() const { return m_options; }

    // Puts the options into the controls; runs once, when the dialog is
    // first shown.
    void OnInitDialog();
    // Either graphics-quality radio button: the palette is offered only for
    // the low quality.
    void OnQualityRadio();
    // A palette chosen in the combo box (0 to 7).
    void OnPaletteChange(int index);
    // The Browse button.
    void OnBrowse();

public slots:
    // OnOK: an existing file, and the page's files beside it that are there
    // already, must be confirmed (one question) and a new one must be
    // creatable, otherwise the dialog stays open on the file name.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool confirmFileName(const std::filesystem::path& path);

    const glimpser& m_project;
    ExportOptions m_options;
    bool m_initialised = false;

    QRadioButton* m_qualityHigh = nullptr;
    QRadioButton* m_qualityLow = nullptr;
    QLabel* m_paletteLabel = nullptr;
    QComboBox* m_paletteCombo = nullptr;
    QRadioButton* m_soundHigh = nullptr;
    QRadioButton* m_soundLow = nullptr;
    QCheckBox* m_smoothCheck = nullptr;
    QCheckBox* m_autoStopCheck = nullptr;
    QComboBox* m_compressorCombo = nullptr;
    QCheckBox* m_compressCheck = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QCheckBox* m_mouseActionCheck = nullptr;
    QCheckBox* m_soundCheck = nullptr;
    QCheckBox* m_playbarTopCheck = nullptr;
};

} // namespace kv
