// "Button": a single-page editor of a button object: its style (text or
// image button), its events (Play, Stop, Get URL, Goto Frame), the text
// button's caption, font, shape, border width, Down offsets and nine state
// colours, the image button's face pictures, and a Test Button. Every edit
// goes to the button at once and stays when the dialog is cancelled. No
// command opens it. A thin window over ButtonDlgModel; GUI thread only. The
// button and its container must outlive the dialog.
#pragma once

#include "dialogs/spare/button_dlg_model.h"
#include "objects/object_dialogs.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kv {

class ColourButton;
class ShapList;
class TestButtonFrame;

class CButtonDlg : public QDialog {
    Q_OBJECT
public:
    // container (may be null) takes the face pictures chosen with Browse.
    CButtonDlg(SButton& button, ShapList* container, QWidget* parent = nullptr);

    const ButtonDlgModel& model() const { return m_model; }
    // The Add Event menu (its actions in order: Play, Stop, Get URL, Goto
    // Frame, If else, Set variable).
    QMenu* addEventMenu() const { return m_addMenu; }

    // The colour dialog the colour buttons open (0x00BBGGRR and alpha; true
    // when confirmed); tests put their own in its place.
    std::function<bool(QWidget* parent, uint32_t& colour, int& alpha)> pickColour;
    // The image dialog of Browse; tests put their own in its place.
    std::function<bool(QWidget* parent, ImageDialogValues& values, ShapList* container)> runImageDialog;

    void accept() override;

private:
    QWidget* BuildTextGroup();
    QWidget* BuildImageGroup();
    void ShowStyle(ButtonDlgModel::Style style);
    void FillEventList();
    void ShowEventDetails();
    void AddEvent(uint8_t kind);
    void DeleteEvent();
    void ChooseColour(ButtonDlgModel::ColourSlot slot, ColourButton* button);
    void ShowColours();
    void ChooseFont();
    void Browse(int face);
    void ShowFaces();
    void RepaintTest();

    ButtonDlgModel m_model;
    ShapList* m_container;
    QComboBox* m_style = nullptr;
    QListWidget* m_events = nullptr;
    QLabel* m_eventKind = nullptr;
    QLineEdit* m_parameter = nullptr;
    QPushButton* m_update = nullptr;
    QMenu* m_addMenu = nullptr;
    QWidget* m_textGroup = nullptr;
    QWidget* m_imageGroup = nullptr;
    QLineEdit* m_caption = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_offsetX = nullptr;
    QLineEdit* m_offsetY = nullptr;
    std::array<QRadioButton*, 2> m_shapes {};
    std::array<ColourButton*, ButtonDlgModel::kColourSlots> m_colours {};
    std::array<QLabel*, 3> m_faces {};
    TestButtonFrame* m_textTest = nullptr;
    TestButtonFrame* m_imageTest = nullptr;
};

} // namespace kv
