// CExportSWFDlg: the options of an SWF export ("Export SWF"): graphics
// quality and the palette of the low quality, sound quality, smooth mouse
// track, automatic stop flags, compressor, compressed file, and the movie's
// file name.
//
// The caller sets fileName, soundQuality and autoStop before exec(); the
// other members come from the profile (section "config") when the dialog is
// shown. OK checks the file name, stores the choices in the profile and the
// members, and, when the sound quality changed, deletes the MP3 files that
// earlier exports made for the project's sounds. The palette choice is
// stored, and made the current palette, at once, even if the dialog is then
// cancelled. GUI thread only.
#pragma once

#include "export/export_options.h"

#include <QDialog>

#include <functional>
#include <string>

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
    explicit CExportSWFDlg(const glimpser& project, QWidget* parent = nullptr);

    // Shows the save-file chooser starting at the given path (folder and
    // proposed name); an empty result means the user cancelled it.
    using SaveFileChooser = std::function<QString(QWidget* parent, const QString& start)>;
    // The colour-table editor for the palette choice "Custom...": edits the
    // current palette in place. Until the application installs one, the
    // choice only stores itself.
    using CustomPaletteEditor = std::function<void(QWidget* parent)>;
    static void SetCustomPaletteEditor(CustomPaletteEditor editor);

    int quality = 1; // 1 high graphics quality, 0 low
    int smooth = 1; // smooth mouse track
    int compressor = 0; // 0 standard, 1 screen video
    int compress = 0; // write the compressed SWF form
    int exportMouseAction = 0; // set when shown; kept for the hidden check box
    int exportSound = 0; // likewise
    std::string fileName; // the movie's path
    int soundQuality = 0; // 0 high, 1 low
    int autoStop = 0; // add stop flags automatically
    int playbarTop = 0;
    // The file chooser of Browse (a QFileDialog unless replaced).
    SaveFileChooser chooseSaveFile;

    // The choices as the profile keeps them (valid after OK).
    ExportSwfOptions options() const;

    // Reads the profile into the members and the controls; runs once, when
    // the dialog is first shown.
    void OnInitDialog();
    // Either graphics-quality radio button: the palette is offered only for
    // the low quality.
    void OnQualityRadio();
    // A palette chosen in the combo box (0 to 7).
    void OnPaletteChange(int index);
    // The Browse button.
    void OnBrowse();

public slots:
    // OnOK: an existing file must be confirmed and a new one must be
    // creatable, otherwise the dialog stays open on the file name.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void moveMembersToControls();
    void moveControlsToMembers();
    bool confirmFileName();

    const glimpser& m_project;
    bool m_initialised = false;
    int m_palette = 0;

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
