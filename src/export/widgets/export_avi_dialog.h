// CExportAviDlg: the options of an AVI export ("Export AVI"): the video
// compressor (with its About text; the encoders keep no settings of their
// own to configure), the frame compression quality in percent (0 to 100),
// pointer and sound, and the file name.
//
// The dialog edits an AviExportOptions value over the compressor list (the
// caller loads both). The list may come later (ListCompressors): until then
// the compressor box says that it is being made. OK needs a chosen
// compressor and a usable file name, then stores the choices in the profile.
// GUI thread only.
#pragma once

#include "export/avi/export_avi.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kv {

class glimpser;

class CExportAviDlg : public QDialog {
    Q_OBJECT
public:
    // selection: the list entry to start with, -1 for none.
    CExportAviDlg(const glimpser& project, std::vector<CompressorItem> compressors, AviExportOptions options,
        int selection, QWidget* parent = nullptr);

    // The file chooser of Browse (a QFileDialog unless replaced).
    std::function<QString(QWidget* parent, const QString& start)> chooseSaveFile;

    // Fills the compressor box with the list made meanwhile, `selection`
    // chosen (-1 for none).
    void ListCompressors(std::vector<CompressorItem> compressors, int selection);

    const AviExportOptions& options() const { return m_options; }
    int selection() const { return m_selection; }

    void OnCompressorChange(int index);
    void OnAbout();
    void OnBrowse();

public slots:
    void accept() override;

private:
    const glimpser& m_project;
    std::vector<CompressorItem> m_compressors;
    AviExportOptions m_options;
    int m_selection;

    QComboBox* m_compressorCombo = nullptr;
    QPushButton* m_configure = nullptr;
    QPushButton* m_about = nullptr;
    QSpinBox* m_quality = nullptr;
    QCheckBox* m_mouseCheck = nullptr;
    QCheckBox* m_soundCheck = nullptr;
    QLineEdit* m_fileEdit = nullptr;
};

} // namespace kv
