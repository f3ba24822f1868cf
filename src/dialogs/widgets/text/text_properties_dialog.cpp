/*
 * Runs one dialog for two kinds of object, a text box and a note, chosen by the constructor
 * overload. Each constructor calls build to create the widgets and then load to fill them, in that
 * order. Font edits take two paths, the bar's controls through fontChoiceChanged and the font
 * dialog through chooseFont; both store m_dialogFont and refresh the preview with showFont.
 * textValues and noteValues read the result from the members and widgets.
 */
#include "dialogs/widgets/text/text_properties_dialog.h"

#include "dialogs/text/text_format_values.h"
#include "dialogs/widgets/text/font_colour_dialog.h"
#include "dialogs/widgets/text/text_widget_helpers.h"
#include "platform/app_services.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kv {

namespace {

// Our pictures of the two note kinds: a callout with sharp or rounded corners.
QPixmap notePicture(bool rounded)
{
    // The body ends at y = 1.5 + 13 = 14.5 and the pointer starts at y = 14, so the two shapes
    // overlap and united joins them into a single outline. Without the overlap a line could show
    // between them. The half coordinates place the one-pixel pen on whole pixels: an edge at 1.5
    // covers 1 to 2.
    QPixmap pixmap(22, 23);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (rounded)
        path.addRoundedRect(QRectF(1.5, 1.5, 19, 13), 4, 4);
    else
        path.addRect(QRectF(1.5, 1.5, 19, 13));
    QPainterPath pointer;
    pointer.moveTo(6, 14);
    pointer.lineTo(5, 21.5);
    pointer.lineTo(11, 14);
    p.setBrush(QColor(255, 255, 204));
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(path.united(pointer));
    return pixmap;
}

} // namespace

TextPropertiesDialog::TextPropertiesDialog(const TextDialogValues& values, QWidget* parent)
    : QDialog(parent)
{
    // build comes first because load writes straight into the widgets it creates.
    build(false);
    load(values.text, values.textColour, values.font, values.align);
}

TextPropertiesDialog::TextPropertiesDialog(const NoteDialogValues& values, QWidget* parent)
    : QDialog(parent)
{
    // The kind is limited before it selects a radio button below. Later clicks change only the
    // radio buttons, and noteValues reads those, so m_noteKind is just the starting kind.
    m_noteKind = ClampNoteKind(values.noteKind);
    build(true);
    load(values.text, values.textColour, values.font, values.align);
    (m_noteKind == 0 ? m_straight : m_rounded)->setChecked(true);
}

// Creates the widgets without any values. The note flag is kept in m_note because chooseFont needs
// it later; only a note gets the two radio buttons.
void TextPropertiesDialog::build(bool note)
{
    m_note = note;
    setWindowTitle(note ? TranslatedQ("Note Properties") : TranslatedQ("Text Box Properties"));
    auto* layout = new QVBoxLayout(this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(TranslatedQ("Font"), this));
    m_face = new QFontComboBox(this);
    m_face->setObjectName("face");
    m_face->setFontFilters(QFontComboBox::ScalableFonts);
    m_face->setEditable(false);
    bar->addWidget(m_face, 1);
    bar->addWidget(new QLabel(TranslatedQ("Size"), this));
    m_size = new QComboBox(this);
    m_size->setObjectName("size");
    // Entries follow kFontSizes one for one, and the size travels as an index into this list: load
    // selects by it and fontChoiceChanged hands it to FontFromChoices. Adding or reordering
    // entries here alone would make the index mean another size.
    for (int size : kFontSizes)
        m_size->addItem(QString::number(size));
    bar->addWidget(m_size);
    // style sets the button's own caption to the look it stands for. toggled is also sent when
    // code calls setChecked, which is why load blocks these buttons' signals.
    auto toggle = [&](const char* name, const QString& caption, auto style) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(caption);
        button->setCheckable(true);
        QFont font = button->font();
        style(font);
        button->setFont(font);
        bar->addWidget(button);
        connect(button, &QToolButton::toggled, this, [this] { fontChoiceChanged(); });
        return button;
    };
    m_bold = toggle("bold", "B", [](QFont& f) { f.setBold(true); });
    m_italic = toggle("italic", "I", [](QFont& f) { f.setItalic(true); });
    m_underline = toggle("underline", "U", [](QFont& f) { f.setUnderline(true); });
    m_align = new QButtonGroup(this);
    const char* alignNames[] = { "alignLeft", "alignMiddle", "alignRight" };
    const QString alignTips[] = { TranslatedQ("Left"), TranslatedQ("Middle"), TranslatedQ("Right") };
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(alignNames[i]);
        button->setIcon(alignPicture(i));
        button->setToolTip(alignTips[i]);
        button->setCheckable(true);
        // The ids run from kAlignLeftButton in the order left, middle, right, the same order as
        // the names, tips and pictures, so all of these must be changed together.
        m_align->addButton(button, kAlignLeftButton + i);
        bar->addWidget(button);
    }
    connect(m_align, &QButtonGroup::idClicked, this, [this](int id) { setAlignButton(id); });
    m_colourButton = new QPushButton(TranslatedQ("Color"), this);
    m_colourButton->setObjectName("colour");
    connect(m_colourButton, &QPushButton::clicked, this, [this] { chooseColour(); });
    bar->addWidget(m_colourButton);
    layout->addLayout(bar);

    m_edit = new QTextEdit(this);
    m_edit->setObjectName("text");
    // Plain text only, because the result holds a single font and colour for the whole text.
    m_edit->setAcceptRichText(false);
    m_edit->setMinimumSize(520, 140);
    layout->addWidget(m_edit, 1);

    auto* bottom = new QHBoxLayout;
    if (note) {
        auto* group = new QGroupBox(TranslatedQ("Type"), this);
        auto* kinds = new QHBoxLayout(group);
        m_straight = new QRadioButton(group);
        m_straight->setObjectName("kindStraight");
        m_straight->setIcon(notePicture(false));
        m_straight->setIconSize(QSize(22, 23));
        m_rounded = new QRadioButton(group);
        m_rounded->setObjectName("kindRounded");
        m_rounded->setIcon(notePicture(true));
        m_rounded->setIconSize(QSize(22, 23));
        kinds->addWidget(m_straight);
        kinds->addWidget(m_rounded);
        bottom->addWidget(group);
    }
    m_faceName = new QLabel(this);
    m_faceName->setObjectName("faceName");
    m_faceName->setMinimumWidth(140);
    bottom->addWidget(m_faceName);
    auto* fontButton = new QPushButton(TranslatedQ("&Font"), this);
    fontButton->setObjectName("fontButton");
    connect(fontButton, &QPushButton::clicked, this, [this] { chooseFont(); });
    bottom->addWidget(fontButton);
    bottom->addStretch(1);
    auto* ok = new QPushButton(TranslatedQ("&OK"), this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton(TranslatedQ("&Cancel"), this);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
}

// Meant to run once, from a constructor: it connects the two combo boxes, and a second run would
// connect them again and call fontChoiceChanged twice for each change.
void TextPropertiesDialog::load(const std::string& text, uint32_t colour, const LogFont& font, int align)
{
    m_font = font;
    m_colour = colour;
    // While the controls are being set, a signal from them would run fontChoiceChanged on
    // half-loaded choices and store a font the user never chose. The blockers last until the
    // function returns.
    const QSignalBlocker faceBlock(m_face), sizeBlock(m_size), b(m_bold), i(m_italic), u(m_underline);
    // A face this system does not list ("Arial" where fontconfig only stands
    // in for it) still shows as the object's face, first in the list: the
    // first listed face instead would show the wrong name and replace the
    // face as soon as the size or style is changed.
    const QString faceName = QString::fromStdString(font.faceName());
    // A face that is not listed gives -1 and is inserted at 0. An empty name is not inserted, so
    // -1 remains and the first listed face is selected.
    int face = m_face->findText(faceName, Qt::MatchExactly);
    if (face < 0 && !faceName.isEmpty()) {
        m_face->insertItem(0, faceName);
        face = 0;
    }
    m_face->setCurrentIndex(face >= 0 ? face : 0);
    // This only selects an entry in the size list; the height in m_font stays as given.
    m_size->setCurrentIndex(SizeIndexForHeight(font.lfHeight));
    const FontChoices choices = ChoicesOf(font);
    m_bold->setChecked(choices.bold);
    m_italic->setChecked(choices.italic);
    m_underline->setChecked(choices.underline);
    // Connected here and not in build, where filling the size list already moves its index from -1
    // to 0.
    connect(m_face, &QFontComboBox::currentIndexChanged, this, [this] { fontChoiceChanged(); });
    connect(m_size, &QComboBox::currentIndexChanged, this, [this] { fontChoiceChanged(); });
    m_edit->setPlainText(QString::fromStdString(EditTextOf(text)));
    setAlignButton(AlignButtonOf(align));
    // The preview gets the given font itself, not one rebuilt from the face, size and style
    // controls, so opening the dialog shows the object's own font.
    showFont(font);
    showColour();
}

void TextPropertiesDialog::fontChoiceChanged()
{
    const int face = m_face->currentIndex(), size = m_size->currentIndex();
    // A combo box without a selection has index -1, and no font can be made from that.
    if (face < 0 || size < 0)
        return;
    // The new font is built only from the face name, the size index and the three style buttons.
    // Nothing is taken from an earlier m_dialogFont, so a choice made in the font dialog is
    // replaced by what the bar shows.
    const LogFont faceFont = FaceListFont(m_face->currentText().toStdString());
    m_dialogFont = FontFromChoices(
        faceFont, size, FontChoices { m_bold->isChecked(), m_italic->isChecked(), m_underline->isChecked() });
    showFont(*m_dialogFont);
    m_edit->setFocus();
}

void TextPropertiesDialog::chooseFont()
{
    // A text box's font dialog offers its text colour too; a note's does not.
    const std::optional<uint32_t> colour = m_note ? std::nullopt : std::optional<uint32_t>(m_colour);
    if (const auto chosen = ChooseFontAndColour(this, qFontOf(currentFont()), colour)) {
        // The current font is passed along with the chosen one as the base for the conversion. The
        // bar's controls are not changed here; the preview and the face name label show the new
        // font.
        m_dialogFont = logFontOf(chosen->font, currentFont());
        showFont(*m_dialogFont);
        // Empty for a note, whose font dialog had no colour row, so its colour is changed only
        // through chooseColour.
        if (chosen->colour) {
            m_colour = *chosen->colour;
            showColour();
        }
    }
    m_edit->setFocus();
}

void TextPropertiesDialog::chooseColour()
{
    const QColor chosen = QColorDialog::getColor(qColourOf(m_colour), this, TranslatedQ("Color"));
    // Cancel returns an invalid colour; m_colour and the swatch then stay as they are.
    if (chosen.isValid()) {
        m_colour = bgrOf(chosen);
        showColour();
    }
    m_edit->setFocus();
}

// Serves both load and the user's clicks. m_alignButton is the value textValues reads later; the
// checked button and the preview only follow it.
void TextPropertiesDialog::setAlignButton(int button)
{
    m_alignButton = button;
    if (QAbstractButton* b = m_align->button(button))
        b->setChecked(true);
    const Qt::Alignment alignment = button == kAlignLeftButton ? Qt::AlignLeft
        : button == kAlignMiddleButton                         ? Qt::AlignHCenter
                                                               : Qt::AlignRight;
    // Changing a copy of the present option keeps its other settings, such as wrapping. As a
    // document default it aligns all paragraphs alike.
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setAlignment(alignment);
    m_edit->document()->setDefaultTextOption(option);
    m_edit->setFocus();
}

// Shows a font without storing it, so callers set m_dialogFont themselves.
void TextPropertiesDialog::showFont(const LogFont& font)
{
    m_edit->document()->setDefaultFont(qFontOf(font));
    m_faceName->setText(QString::fromStdString(font.faceName()));
}

// Reads m_colour, so that must be set first. The palette colours the preview without writing
// formatting into the text.
void TextPropertiesDialog::showColour()
{
    QPixmap swatch(14, 14);
    swatch.fill(qColourOf(m_colour));
    m_colourButton->setIcon(QIcon(swatch));
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, qColourOf(m_colour));
    m_edit->setPalette(palette);
}

TextDialogValues TextPropertiesDialog::textValues() const
{
    TextDialogValues v;
    // Reverses the step load made with EditTextOf, turning the editor's text back into the
    // object's form.
    v.text = ObjectTextOf(m_edit->toPlainText().toStdString());
    v.textColour = m_colour;
    v.font = currentFont();
    v.align = AlignOfButton(m_alignButton);
    return v;
}

NoteDialogValues TextPropertiesDialog::noteValues() const
{
    // The shared fields come from textValues, so a change to how text, font or alignment is read
    // reaches both kinds.
    const TextDialogValues t = textValues();
    NoteDialogValues v;
    v.text = t.text;
    v.textColour = t.textColour;
    v.font = t.font;
    v.align = t.align;
    // The rounded button exists only in a dialog built for a note; without it the kind is 0, the
    // same as for the straight button.
    v.noteKind = m_rounded && m_rounded->isChecked() ? 1 : 0;
    return v;
}

bool RunTextBoxDialog(QWidget* parent, TextDialogValues& values)
{
    // The type of values picks the constructor, and the getter passed below must match it:
    // textValues here, noteValues for a note.
    TextPropertiesDialog dialog(values, parent);
    return ExecForValues(dialog, values, &TextPropertiesDialog::textValues);
}

bool RunNoteDialog(QWidget* parent, NoteDialogValues& values)
{
    TextPropertiesDialog dialog(values, parent);
    return ExecForValues(dialog, values, &TextPropertiesDialog::noteValues);
}

} // namespace kv
