// The pages of the button wizard (CButtonSheet) and the Test Button they
// share. GUI thread only.
#pragma once

#include "dialogs/button/button_wizard_model.h"
#include "dialogs/button/custom_face_sets.h"

#include <QFrame>
#include <QWizardPage>

#include <array>
#include <functional>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kv {

class CButtonSheet;
class SButton;
class SImageItem;
struct ImageDialogValues;

// A picture item's picture as a Qt image (premultiplied alpha for 32 bits);
// null without one. The item's cached bitmap is made when missing.
QImage ItemPicture(SImageItem* item);

// Opens the font dialog on the button's caption font (Arial 12 pt without
// one); when confirmed, the button takes the chosen font and true comes back.
bool ChooseCaptionFont(QWidget* parent, SButton& button);

// Runs the image dialog on face k's file name; when confirmed, the face takes
// the chosen picture under its file name in lower case and true comes back.
bool ChooseFacePicture(
    SButton& button, int face, const std::function<bool(ImageDialogValues&)>& runImageDialog);

// The sample of the button: follows the pointer (Over), a press (Down) and
// shows Up otherwise, drawn by the page's face drawing.
class TestButtonFrame : public QFrame {
    Q_OBJECT
public:
    TestButtonFrame(SButton& button, ButtonPage page, QWidget* parent = nullptr);
    int state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void setState(int state);

    SButton& m_button;
    ButtonPage m_page;
    int m_state = 0;
};

class CButtonPage0 : public QWizardPage {
    Q_OBJECT
public:
    explicit CButtonPage0(CButtonSheet& sheet);
    void initializePage() override;
    int nextId() const override;
    bool validatePage() override;

private:
    CButtonSheet& m_sheet;
    QButtonGroup* m_choice;
};

// The simple and special pages share the caption, the font and the label
// colours; each adds its own.
class CaptionPage : public QWizardPage {
    Q_OBJECT
public:
    CaptionPage(CButtonSheet& sheet, ButtonPage page);
    int nextId() const override;
    void cleanupPage() override;

protected:
    // A colour swatch button over a button colour field; alpha: whether the
    // colour dialog offers it (the style page keeps captions opaque).
    QPushButton* colourButton(const QString& text, uint32_t& field, bool alpha);
    void showSwatch(QPushButton* button, uint32_t colour);
    void chooseFont();
    void showCaption();
    // The caption label and edit with the font button, in one row.
    QHBoxLayout* captionRow();

    CButtonSheet& m_sheet;
    ButtonPage m_page;
    QLineEdit* m_caption;
    TestButtonFrame* m_test;
};

class CButtonPage2 : public CaptionPage {
    Q_OBJECT
public:
    explicit CButtonPage2(CButtonSheet& sheet);
    void initializePage() override;
    bool validatePage() override;

private:
    QRadioButton* m_square;
    QRadioButton* m_rounded;
    QSpinBox* m_width;
    QSpinBox* m_offsetX;
    QSpinBox* m_offsetY;
};

class CButtonPage3 : public CaptionPage {
    Q_OBJECT
public:
    explicit CButtonPage3(CButtonSheet& sheet);
    void initializePage() override;
    bool validatePage() override;

private:
    void chooseStyle(int index);

    QComboBox* m_styles;
    QCheckBox* m_shadow;
    QPushButton* m_shadowColour;
    std::vector<int> m_styleNumbers;
};

class CButtonPage4 : public QWizardPage {
    Q_OBJECT
public:
    explicit CButtonPage4(CButtonSheet& sheet);
    void initializePage() override;
    int nextId() const override;
    bool validatePage() override;
    void cleanupPage() override;

    // Saves the set list to cumbut.dat (leaving the page any way, cancel included).
    void SaveSets();

private:
    void browse(int state);
    void addSet();
    void removeSet();
    void chooseSet(int index);
    void showFaces();
    void fillSetList();

    CButtonSheet& m_sheet;
    std::array<QLabel*, 3> m_faces {};
    QComboBox* m_sets;
    std::vector<CustomFaceSet> m_setList;
    TestButtonFrame* m_test;
};

} // namespace kv
