// CModifDim2: the skin editor ("Modified dim background dialog"), opened with
// Ctrl+Alt+Shift+F2. It lists the skins, shows the chosen skin's picture with
// its frame rectangles (BG0 blue, BG1 green, the text rectangle red) and arrow
// variants (blue, with a line as long as the variant's place) drawn over it,
// sets those rectangles by clicks into the picture or by typed numbers
// ("&Modif"), reloads the skin's picture ("&Reload") and saves the skin.
//
// "&Save" writes the skin into the user's skin folder (the data folder's
// "dims"), never over the program's own files; the list then shows the saved
// copy. A failed save says why. GUI thread only.
#pragma once

#include "dialogs/skin_editor/skin_pick.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

class SkinPreview;

class CModifDim2 : public QDialog {
    Q_OBJECT
public:
    explicit CModifDim2(QWidget* parent);

    // The list selection's skin becomes current.
    void SelectSkin(int row);
    // The buttons' actions.
    void PickFrame(int which);
    void PickArrow(int editorSide, int variant);
    void Modif();
    void Reload();
    // Saves the current skin into the user's skin folder; false (after telling
    // the user) when that failed.
    bool Save();
    // A click at a point of the picture.
    void ClickAt(Point picturePoint);

    const SkinPicker& picker() const { return m_picker; }
    QListWidget* skinList() const { return m_list; }
    QLineEdit* field(const char* label) const;
    SkinPreview* preview() const { return m_preview; }

private:
    void FillList(const std::string& select);
    void ShowFrameFields();
    void ShowArrowFields();

    SkinPicker m_picker;
    QListWidget* m_list = nullptr;
    SkinPreview* m_preview = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_image = nullptr;
    QLineEdit* m_textOff = nullptr;
    QLineEdit* m_bg0 = nullptr;
    QLineEdit* m_bg1 = nullptr;
    QLineEdit* m_arrow = nullptr;
    QLineEdit* m_arrowPlace = nullptr;
    QLineEdit* m_arrowMode = nullptr;
    QLineEdit* m_arrowPos = nullptr;
};

void RunSkinEditor(QWidget* parent);

} // namespace kv
