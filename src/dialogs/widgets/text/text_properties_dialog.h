// The "Text Box Properties" and "Note Properties" dialogs: a formatting bar
// (faces, sizes, bold, italic, underline, alignment, text colour), a text
// edit that previews the text in the chosen font, colour and alignment, the
// face name with a "&Font" button, and for notes the note kind.
//
// The dialog works on a copy of the values: OK writes them back (the font
// the user made, or the given one when the font was not changed), Cancel
// leaves them alone. GUI thread only.
#pragma once

#include "objects/object_dialogs.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QToolButton;

namespace kv {

class TextPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    // A text box dialog over the values.
    TextPropertiesDialog(const TextDialogValues& values, QWidget* parent = nullptr);
    // A note dialog over the values.
    TextPropertiesDialog(const NoteDialogValues& values, QWidget* parent = nullptr);

    // The values as the dialog holds them now (the font the user made, or
    // the given one).
    TextDialogValues textValues() const;
    NoteDialogValues noteValues() const;

private:
    void build(bool note);
    void load(const std::string& text, uint32_t colour, const LogFont& font, int align);
    void fontChoiceChanged();
    void chooseFont();
    void chooseColour();
    void setAlignButton(int button);
    void showFont(const LogFont& font);
    void showColour();
    const LogFont& currentFont() const { return m_dialogFont ? *m_dialogFont : m_font; }

    bool m_note = false;
    LogFont m_font; // the object's
    std::optional<LogFont> m_dialogFont; // the latest one made here
    uint32_t m_colour = 0;
    int m_alignButton = 0;
    int m_noteKind = 0;

    QFontComboBox* m_face = nullptr;
    QComboBox* m_size = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QButtonGroup* m_align = nullptr;
    QPushButton* m_colourButton = nullptr;
    QTextEdit* m_edit = nullptr;
    QLabel* m_faceName = nullptr;
    QRadioButton* m_straight = nullptr;
    QRadioButton* m_rounded = nullptr;
};

// Run the dialogs modally; true, with the values written back, on OK.
bool RunTextBoxDialog(QWidget* parent, TextDialogValues& values);
bool RunNoteDialog(QWidget* parent, NoteDialogValues& values);

} // namespace kv
