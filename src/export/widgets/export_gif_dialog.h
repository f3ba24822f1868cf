// CExportGifDlg: the options of an animated GIF export ("Export GIF"): the
// palette, the pointer and the file name. A palette choice is stored in the
// profile (gif_pal) and made the current palette at once, even if the dialog
// is then cancelled; "Custom..." opens the colour table. OK checks the file
// name and stores the pointer choice. GUI thread only.
#pragma once

#include "export/gif/export_gif.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kv {

class glimpser;

class CExportGifDlg : public QDialog {
    Q_OBJECT
public:
    CExportGifDlg(const glimpser& project, QWidget* parent = nullptr);

    // The file chooser of Browse (a QFileDialog unless replaced).
    std::function<QString(QWidget* parent, const QString& start)> chooseSaveFile;
    // The editor of "Custom..." (the colour table dialog unless replaced).
    std::function<void(QWidget* parent)> editCustomPalette;

    // The choices after OK; the palette is the current palette then.
    const GifExportOptions& options() const { return m_options; }

    void OnPaletteChange(int index);
    void OnBrowse();

public slots:
    void accept() override;

private:
    const glimpser& m_project;
    GifExportOptions m_options;
    QComboBox* m_paletteCombo = nullptr;
    QCheckBox* m_cursorCheck = nullptr;
    QLineEdit* m_fileEdit = nullptr;
};

} // namespace kv
