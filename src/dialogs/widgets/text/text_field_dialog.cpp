/*
 * Edits a copy of a text field's values. The constructor fills the widgets from it; after that the
 * check boxes, name and text live in their widgets, while the colour, the chosen font and the
 * alignment live in members. The handlers change those members and refresh the preview in the edit
 * box, and values() joins both halves into one result. RunTextFieldDialog passes values() on as
 * the way to read that result.
 */
#include "dialogs/widgets/text/text_field_dialog.h"

#include "dialogs/text/text_format_values.h"
#include "dialogs/widgets/text/font_colour_dialog.h"
#include "dialogs/widgets/text/text_widget_helpers.h"
#include "platform/app_services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TextFieldDialog::TextFieldDialog(const TextFieldDialogValues& values, QWidget* parent)
    : QDialog(parent)
    , m_values(values)
{
    setWindowTitle(TranslatedQ("Text Field Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    // Nonzero means checked, and values() writes back 1 or 0, so a given 5 comes back as 1.
    auto check = [&](const char* name, const QString& text, int value, int row) {
        auto* box = new QCheckBox(text, this);
        box->setObjectName(name);
        box->setChecked(value != 0);
        top->addWidget(box, row, 0);
        return box;
    };
    m_password = check("password", TranslatedQ("Password"), values.password, 0);
    m_readOnly = check("readOnly", TranslatedQ("Read Only"), values.readOnly, 1);
    m_multiline = check("multiline", TranslatedQ("Multi-line"), values.multiline, 2);
    m_transparency = check("transparency", TranslatedQ("Transparency"), values.transparency, 3);
    m_textColour = new QPushButton(TranslatedQ("Text Color"), this);
    m_textColour->setObjectName("textColour");
    connect(m_textColour, &QPushButton::clicked, this, [this] { chooseTextColour(); });
    top->addWidget(m_textColour, 0, 1);
    auto* fontButton = new QPushButton(TranslatedQ("&Font"), this);
    fontButton->setObjectName("fontButton");
    connect(fontButton, &QPushButton::clicked, this, [this] { chooseFont(); });
    top->addWidget(fontButton, 1, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(TranslatedQ("Name:"), this));
    m_name = new QLineEdit(QString::fromStdString(values.variableName), this);
    m_name->setObjectName("name");
    nameRow->addWidget(m_name);
    // The name row starts in grid row 2, column 1, and spans two rows, beside the Multi-line and
    // Transparency boxes.
    top->addLayout(nameRow, 2, 1, 2, 1);
    layout->addLayout(top);

    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(new QLabel(TranslatedQ("Default Entry:"), this), 1);
    m_align = new QButtonGroup(this);
    const char* alignNames[] = { "alignLeft", "alignMiddle", "alignRight" };
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(alignNames[i]);
        button->setIcon(alignPicture(i));
        button->setCheckable(true);
        // The ids count up from kAlignLeftButton in the order left, middle, right; setAlignButton
        // receives these ids and compares them with the named constants.
        m_align->addButton(button, kAlignLeftButton + i);
        entryRow->addWidget(button);
    }
    // idClicked answers user clicks only, so the setChecked call inside setAlignButton does not
    // call it again.
    connect(m_align, &QButtonGroup::idClicked, this, [this](int id) { setAlignButton(id); });
    layout->addLayout(entryRow);

    m_edit = new QTextEdit(this);
    m_edit->setObjectName("text");
    // Pasted text loses its formatting, so one default font and one colour hold for the whole
    // entry.
    m_edit->setAcceptRichText(false);
    m_edit->setLineWrapMode(QTextEdit::NoWrap);
    m_edit->setMinimumSize(280, 60);
    m_edit->setPlainText(QString::fromStdString(EditTextOf(values.text)));
    layout->addWidget(m_edit, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(TranslatedQ("&OK"), this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton(TranslatedQ("&Cancel"), this);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // These two calls need m_align, m_edit and m_textColour, so they come after all widgets are
    // made.
    setAlignButton(AlignButtonOf(values.align));
    showLook();
    m_edit->setFocus();
}

void TextFieldDialog::chooseFont()
{
    // The last font chosen here is the starting point, or the given one before any choice. The
    // reference may point into m_dialogFont itself, which logFontOf reads before the assignment
    // below replaces it.
    const LogFont& current = m_dialogFont ? *m_dialogFont : m_values.font;
    // The font dialog offers the text colour too.
    if (const auto chosen = ChooseFontAndColour(this, qFontOf(current), m_values.textColour)) {
        m_dialogFont = logFontOf(chosen->font, current);
        // The font dialog was given a colour and so returns one; the fallback keeps the old colour
        // if it ever does not.
        m_values.textColour = chosen->colour.value_or(m_values.textColour);
        showLook();
    }
    m_edit->setFocus();
}

void TextFieldDialog::chooseTextColour()
{
    const QColor chosen
        = QColorDialog::getColor(qColourOf(m_values.textColour), this, TranslatedQ("Text Color"));
    // Cancelling the colour dialog gives an invalid colour, which leaves the value and the preview
    // alone.
    if (chosen.isValid()) {
        m_values.textColour = bgrOf(chosen);
        showLook();
    }
    m_edit->setFocus();
}

void TextFieldDialog::setAlignButton(int button)
{
    m_alignButton = button;
    // An id without a button in the group checks nothing, though it is still stored and, below,
    // aligned as right unless it is one of the two named ids.
    if (QAbstractButton* b = m_align->button(button))
        b->setChecked(true);
    // The option is read, changed and set back so that its other settings survive. It applies to
    // the whole document, not just to the paragraph at the cursor.
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setAlignment(button == kAlignLeftButton ? Qt::AlignLeft
            : button == kAlignMiddleButton         ? Qt::AlignHCenter
                                                   : Qt::AlignRight);
    m_edit->document()->setDefaultTextOption(option);
}

void TextFieldDialog::showLook()
{
    // Font and colour are set as defaults of the preview, not as formatting in the text, so
    // toPlainText is not affected by them.
    m_edit->document()->setDefaultFont(qFontOf(m_dialogFont ? *m_dialogFont : m_values.font));
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, qColourOf(m_values.textColour));
    m_edit->setPalette(palette);
    QPixmap swatch(14, 14);
    swatch.fill(qColourOf(m_values.textColour));
    m_textColour->setIcon(QIcon(swatch));
}

TextFieldDialogValues TextFieldDialog::values() const
{
    // Starting from the copy carries over the fields that have no widget here. The font is
    // replaced only after a choice, so an untouched font returns exactly as given, without a trip
    // through QFont.
    TextFieldDialogValues v = m_values;
    if (m_dialogFont)
        v.font = *m_dialogFont;
    // ObjectTextOf is applied on the way out, as EditTextOf was on the way in; the two calls must
    // stay paired.
    v.text = ObjectTextOf(m_edit->toPlainText().toStdString());
    v.align = AlignOfButton(m_alignButton);
    v.password = m_password->isChecked() ? 1 : 0;
    v.readOnly = m_readOnly->isChecked() ? 1 : 0;
    v.multiline = m_multiline->isChecked() ? 1 : 0;
    v.transparency = m_transparency->isChecked() ? 1 : 0;
    v.variableName = m_name->text().toStdString();
    return v;
}

bool RunTextFieldDialog(QWidget* parent, TextFieldDialogValues& values)
{
    TextFieldDialog dialog(values, parent);
    return ExecForValues(dialog, values, &TextFieldDialog::values);
}

} // namespace kv
