// The "Image" dialog: picks the picture of an image object or a button face
// from the pictures the project holds or from a file, with a preview that
// plays animated GIF pictures. GUI thread only.
#pragma once

#include "dialogs/image_sound/media_dialog_rules.h"
#include "objects/object_dialogs.h"

#include <QDialog>
#include <QElapsedTimer>

#include <memory>

class QLineEdit;
class QListWidget;
class QTimer;

namespace kv {

class SImageItem;
class ShapList;

class CImageDlg : public QDialog {
    Q_OBJECT
public:
    // store (may be null: an empty list, and OK does nothing) is the
    // project's image store; OK loads a picked file into it.
    CImageDlg(const ImageDialogValues& values, ShapList* store, QWidget* parent = nullptr);
    ~CImageDlg() override;

    const ImageDialogValues& values() const { return m_values; }
    // The picture the preview shows (null when none).
    SImageItem* preview() const { return m_preview; }
    // One tick of the preview's animation clock at the time.
    void Tick(uint32_t nowMs);
    // Shows the file in the preview as Browse does after its file dialog.
    void ShowFile(const std::string& path);

    void accept() override;

private:
    void select(int row);
    void setPreview(SImageItem* item, std::unique_ptr<SImageItem> owned);
    uint32_t now() const { return uint32_t(m_clock.elapsed()); }

    ImageDialogValues m_values;
    ShapList* m_store;
    QListWidget* m_list;
    QLineEdit* m_file;
    QWidget* m_previewArea;
    QTimer* m_timer;
    SImageItem* m_preview = nullptr;
    std::unique_ptr<SImageItem> m_ownedPreview;
    PreviewAnimationClock m_animation;
    QElapsedTimer m_clock;
};

// Runs the dialog modally; true, with the values written back, on OK.
bool RunImageDialog(QWidget* parent, ImageDialogValues& values, ShapList* store);

} // namespace kv
