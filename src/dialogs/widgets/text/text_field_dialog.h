// The "Text Field Properties" dialog: the options of an input field of the
// exported movie (password, read only, multi-line, transparency), its text
// colour and font, the variable name, the alignment and the default entry.
// The background colour and word-wrap options are carried but not shown.
//
// The dialog works on a copy of the values: OK writes them back, Cancel
// leaves them alone. GUI thread only.
#pragma once

#include "objects/object_dialogs.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace kv {

class TextFieldDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextFieldDialog(const TextFieldDialogValues& values, QWidget* parent = nullptr);

    // The values as the dialog holds them now (the font the user chose, or
    // the given one).
    TextFieldDialogValues values() const;

private:
    void chooseFont();
    void chooseTextColour();
    void setAlignButton(int button);
    void showLook();

    TextFieldDialogValues m_values;
    std::optional<LogFont> m_dialogFont;
    int m_alignButton = 0;

    QCheckBox* m_password = nullptr;
    QCheckBox* m_readOnly = nullptr;
    QCheckBox* m_multiline = nullptr;
    QCheckBox* m_transparency = nullptr;
    QPushButton* m_textColour = nullptr;
    QLineEdit* m_name = nullptr;
    QButtonGroup* m_align = nullptr;
    QTextEdit* m_edit = nullptr;
};

// Runs the dialog modally; true, with the values written back, on OK.
bool RunTextFieldDialog(QWidget* parent, TextFieldDialogValues& values);

} // namespace kv
