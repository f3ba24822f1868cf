/*
 * Edits an SButton's style, caption, colours, shape, face pictures and events beside a test
 * button. Caption, colour, shape and number edits go to the ButtonDlgModel at once and are
 * followed by RepaintTest, while an event's parameter waits for the Update button. The event list
 * is always refilled from the model after an event is added or deleted. The style box decides
 * which of the two control groups and which of the two test frames is visible. On OK, accept()
 * collects the field texts once more, and the model decides whether the dialog may close.
 */
#include "dialogs/widgets/spare/button_dlg.h"

#include "dialogs/widgets/button/button_pages.h"
#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/image_sound/image_dialog.h"
#include "dialogs/widgets/shapes/colour_button.h"
#include "dialogs/widgets/shapes/shape_dialog.h"
#include "dialogs/widgets/text/text_widget_helpers.h"
#include "objects/s_button.h"
#include "platform/app_services.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The object name is separate from the translated text, so the button can be found in any
// language. Auto-default is off so that Enter in a text field does not press it.
QPushButton* NamedButton(const char* text, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(TranslatedQ(text), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A plain text field without a validator: whatever is typed goes to the model as text, and the
// model has to make a number of it.
QLineEdit* NumberEdit(int value, const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setObjectName(name);
    edit->setMaximumWidth(60);
    return edit;
}

// The pictures of the two shapes: a rectangle and one with rounded corners.
QIcon ShapePicture(bool rounded)
{
    QPixmap picture(20, 14);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Only the round corners need smoothing; the plain rectangle is drawn without it.
    painter.setRenderHint(QPainter::Antialiasing, rounded);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(192, 192, 192));
    const QRectF box(1.5, 1.5, 17, 11);
    if (rounded)
        painter.drawRoundedRect(box, 4, 4);
    else
        painter.drawRect(box);
    return QIcon(picture);
}

} // namespace

CButtonDlg::CButtonDlg(SButton& button, ShapList* container, QWidget* parent)
    : QDialog(parent)
    , pickColour([](QWidget* p, uint32_t& colour, int& alpha) {
        // This dialog's picker has no parameter for the alpha choice. The fixed true offers the
        // alpha field for each colour of the button.
        return ShapeDialog::PickColourWithDialog(p, colour, alpha, true);
    })
    , runImageDialog([](QWidget* p, ImageDialogValues& values, ShapList* store) {
        return RunImageDialog(p, values, store);
    })
    , m_model(button)
    , m_container(container)
{
    setObjectName("CButtonDlg");
    setWindowTitle(TranslatedQ("Button"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    // Left: the style and the controls of the style.
    auto* left = new QVBoxLayout;
    auto* styleRow = new QHBoxLayout;
    styleRow->addWidget(new QLabel(TranslatedQ("Style"), this));
    m_style = new QComboBox(this);
    m_style->setObjectName("style");
    // The order of the items must match ButtonDlgModel::Style, because the index is cast to that
    // enum when the user chooses and in accept(), and the enum value is used as the index when the
    // dialog opens.
    m_style->addItem(TranslatedQ("Custom text button"));
    m_style->addItem(TranslatedQ("Custom image button"));
    styleRow->addWidget(m_style, 1);
    left->addLayout(styleRow);
    // The groups are built before the test frames exist, although building the image group already
    // asks for a repaint; RepaintTest allows for that by checking its pointers.
    m_textGroup = BuildTextGroup();
    m_imageGroup = BuildImageGroup();
    left->addWidget(m_textGroup);
    left->addWidget(m_imageGroup);
    left->addStretch(1);
    columns->addLayout(left, 3);

    // Right: the events and the Test Button.
    auto* right = new QVBoxLayout;
    auto* eventButtons = new QHBoxLayout;
    QPushButton* add = NamedButton("&Add Event", "addEvent", this);
    QPushButton* remove = NamedButton("&Delete Event", "deleteEvent", this);
    eventButtons->addWidget(add);
    eventButtons->addWidget(remove);
    right->addLayout(eventButtons);
    m_events = new QListWidget(this);
    m_events->setObjectName("events");
    right->addWidget(m_events, 1);
    m_eventKind = new QLabel(this);
    m_eventKind->setObjectName("eventKind");
    right->addWidget(m_eventKind);
    auto* parameterRow = new QHBoxLayout;
    m_parameter = new QLineEdit(this);
    m_parameter->setObjectName("parameter");
    parameterRow->addWidget(m_parameter, 1);
    m_update = NamedButton("&Update", "update", this);
    parameterRow->addWidget(m_update);
    right->addLayout(parameterRow);
    right->addWidget(new QLabel(TranslatedQ("Test button"), this));
    // Both frames work on the same button and differ only in the page they stand for. ShowStyle
    // shows one and hides the other.
    m_textTest = new TestButtonFrame(button, ButtonPage::Simple, this);
    m_textTest->setObjectName("textTest");
    m_imageTest = new TestButtonFrame(button, ButtonPage::Custom, this);
    m_imageTest->setObjectName("imageTest");
    right->addWidget(m_textTest);
    right->addWidget(m_imageTest);
    columns->addLayout(right, 2);
    AddOkCancelButtons(*this, *layout);

    m_addMenu = new QMenu(this);
    // A kind of -1 marks an entry without an event. Such an entry gets no handler, since the cast
    // to uint8_t for AddEvent would turn -1 into 255.
    const std::pair<const char*, int> items[]
        = { { "&Play", EVENT_PLAY }, { "&Stop", EVENT_STOP }, { "&Goto url...", EVENT_GETURL },
              { "Goto &frame...", EVENT_GOTOFRAME }, { "&If else...", -1 }, { "Set variable...", -1 } };
    for (const auto& [text, kind] : items) {
        QAction* action = m_addMenu->addAction(TranslatedQ(text));
        // If and Set are kept for the menu's sake; this dialog has no controls for them.
        action->setEnabled(kind >= 0);
        if (kind >= 0)
            connect(action, &QAction::triggered, this, [this, kind = kind] { AddEvent(uint8_t(kind)); });
    }
    // Opens the menu just below the button: the point (0, height) in the button's own coordinates
    // is turned into a screen position. popup() returns at once, and the chosen action arrives
    // through its own signal.
    connect(add, &QPushButton::clicked, this,
        [this, add] { m_addMenu->popup(add->mapToGlobal(QPoint(0, add->height()))); });
    connect(remove, &QPushButton::clicked, this, &CButtonDlg::DeleteEvent);
    // Keeps the model's selection in step with the list, so DeleteEvent and the Update button,
    // which name no row themselves, act on the row the user sees. The row is -1 when nothing is
    // current.
    connect(m_events, &QListWidget::currentRowChanged, this, [this](int row) {
        m_model.SelectEvent(row);
        ShowEventDetails();
    });
    connect(m_update, &QPushButton::clicked, this,
        [this] { m_model.UpdateSelected(m_parameter->text().toStdString()); });
    connect(m_style, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto style = ButtonDlgModel::Style(index);
        m_model.ChooseStyle(style);
        ShowStyle(style);
    });

    FillEventList();
    const ButtonDlgModel::Style style = ButtonDlgModel::StyleOfKind(button.faceKind);
    {
        // Signals are blocked because setting the initial style would otherwise call ChooseStyle,
        // as if the user had picked it. ShowStyle is therefore called directly afterwards.
        const QSignalBlocker block(m_style);
        m_style->setCurrentIndex(style);
    }
    ShowStyle(style);
}

// Builds the controls of the text style. The edits receive their initial text before their signals
// are connected, so opening the dialog sends nothing to the model.
QWidget* CButtonDlg::BuildTextGroup()
{
    SButton& b = m_model.button();
    auto* group = new QWidget(this);
    group->setObjectName("textGroup");
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(new QLabel(TranslatedQ("Label"), group));
    m_caption = new QLineEdit(QString::fromStdString(b.caption), group);
    m_caption->setObjectName("caption");
    // A button may have no font of its own; the field then keeps the dialog's font.
    if (b.font)
        m_caption->setFont(qFontOf(*b.font));
    captionRow->addWidget(m_caption, 1);
    QPushButton* font = NamedButton("&Font", "font", group);
    captionRow->addWidget(font);
    layout->addLayout(captionRow);
    connect(m_caption, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.SetCaption(text.toStdString());
        RepaintTest();
    });
    connect(font, &QPushButton::clicked, this, &CButtonDlg::ChooseFont);

    auto* colourRow = new QHBoxLayout;
    const char* groups[] = { "Label", "Fill", "Border" };
    const char* states[] = { "Up", "Over", "Down" };
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(TranslatedQ(groups[g]), group);
        auto* column = new QVBoxLayout(box);
        for (int s = 0; s < 3; ++s) {
            // Group and state make one number, three states to a group: Fill (1) with Over (1)
            // gives slot 4, Border (2) with Down (2) gives slot 8. The order of both name lists
            // must therefore match the ColourSlot enum. The same number serves as the index in
            // m_colours and in the object name.
            const auto slot = ButtonDlgModel::ColourSlot(g * 3 + s);
            auto* button = new ColourButton(TranslatedQ(states[s]), box);
            button->setObjectName(QStringLiteral("colour%1").arg(int(slot)));
            button->setAutoDefault(false);
            connect(
                button, &QPushButton::clicked, this, [this, slot, button] { ChooseColour(slot, button); });
            m_colours[size_t(slot)] = button;
            column->addWidget(button);
        }
        colourRow->addWidget(box);
    }
    layout->addLayout(colourRow);
    // Has to come after the loop, because it goes through all the slots and needs a button in
    // each.
    ShowColours();

    auto* shapeRow = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        m_shapes[size_t(i)] = new QRadioButton(group);
        m_shapes[size_t(i)]->setObjectName(QStringLiteral("shape%1").arg(i));
        m_shapes[size_t(i)]->setIcon(ShapePicture(i == 1));
        shapeRow->addWidget(m_shapes[size_t(i)]);
        // Uses clicked rather than toggled, as clicked is not sent by setChecked. Checking the
        // initial shape below thus leaves the model alone. The two radio buttons exclude each
        // other because they share the parent widget.
        connect(m_shapes[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            m_model.ChooseShape(i);
            RepaintTest();
        });
    }
    // A face kind of 2 or more is neither of the two shapes, so no radio button is checked; the
    // test also keeps the index within the two that exist.
    if (b.faceKind < 2)
        m_shapes[b.faceKind]->setChecked(true);
    shapeRow->addSpacing(12);
    shapeRow->addWidget(new QLabel(TranslatedQ("Width"), group));
    m_width = NumberEdit(b.lineWidth, "width", group);
    shapeRow->addWidget(m_width);
    shapeRow->addStretch(1);
    layout->addLayout(shapeRow);

    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(new QLabel(TranslatedQ("Offset X"), group));
    m_offsetX = NumberEdit(b.offsetX, "offsetX", group);
    offsetRow->addWidget(m_offsetX);
    offsetRow->addWidget(new QLabel(TranslatedQ("Offset Y"), group));
    m_offsetY = NumberEdit(b.offsetY, "offsetY", group);
    offsetRow->addWidget(m_offsetY);
    offsetRow->addStretch(1);
    layout->addLayout(offsetRow);

    // One handler for the three number fields, given the model's setter as a member function
    // pointer. It runs at every change of the text, so the setters also receive empty and
    // half-typed numbers, such as a lone minus sign on the way to -5.
    auto numberEdited = [this](QLineEdit* edit, void (ButtonDlgModel::*set)(std::string_view)) {
        connect(edit, &QLineEdit::textChanged, this, [this, set](const QString& text) {
            (m_model.*set)(text.toStdString());
            RepaintTest();
        });
    };
    numberEdited(m_width, &ButtonDlgModel::SetBorderWidth);
    numberEdited(m_offsetX, &ButtonDlgModel::SetOffsetX);
    numberEdited(m_offsetY, &ButtonDlgModel::SetOffsetY);
    return group;
}

// Builds the controls of the image style: a row for each of the three states with its name, a
// framed picture and a Browse button.
QWidget* CButtonDlg::BuildImageGroup()
{
    auto* group = new QWidget(this);
    group->setObjectName("imageGroup");
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(0, 0, 0, 0);
    const char* states[] = { "Up", "Over", "Down" };
    for (int face = 0; face < 3; ++face) {
        grid->addWidget(new QLabel(TranslatedQ(states[face]), group), face, 0);
        m_faces[size_t(face)] = new QLabel(group);
        m_faces[size_t(face)]->setObjectName(QStringLiteral("face%1").arg(face));
        m_faces[size_t(face)]->setFrameShape(QFrame::Box);
        m_faces[size_t(face)]->setAlignment(Qt::AlignCenter);
        // The fixed size keeps a large picture from stretching the dialog; the label cuts off what
        // does not fit.
        m_faces[size_t(face)]->setFixedSize(120, 48);
        grid->addWidget(m_faces[size_t(face)], face, 1);
        QPushButton* browse = NamedButton("Browse...", "", group);
        // Replaces the name passed just above, as the number is only known as a value in this
        // loop.
        browse->setObjectName(QStringLiteral("browse%1").arg(face));
        connect(browse, &QPushButton::clicked, this, [this, face] { Browse(face); });
        grid->addWidget(browse, face, 2);
    }
    // The fourth face has a Browse button of its own, which stays hidden.
    QPushButton* fourth = NamedButton("Browse...", "browse3", group);
    connect(fourth, &QPushButton::clicked, this, [this] { Browse(3); });
    fourth->hide();
    grid->setColumnStretch(3, 1);
    // Needs all the picture labels in place, as it goes through the whole of m_faces.
    ShowFaces();
    return group;
}

// Switches only what is visible and leaves the model alone; when the user changes the style, the
// signal handler calls ChooseStyle first. Each group goes together with its own test frame.
void CButtonDlg::ShowStyle(ButtonDlgModel::Style style)
{
    const bool image = style == ButtonDlgModel::kImageStyle;
    m_textGroup->setVisible(!image);
    m_textTest->setVisible(!image);
    m_imageGroup->setVisible(image);
    m_imageTest->setVisible(image);
    update();
}

// Signals are blocked because clearing and refilling would report passing rows to SelectEvent and
// overwrite the model's selection before it is read below. As the row change is then silent too,
// the details are refreshed by a direct call.
void CButtonDlg::FillEventList()
{
    const QSignalBlocker block(m_events);
    m_events->clear();
    for (const std::string& text : m_model.EventTexts())
        m_events->addItem(QString::fromStdString(text));
    m_events->setCurrentRow(m_model.selectedEvent());
    ShowEventDetails();
}

void CButtonDlg::ShowEventDetails()
{
    const ButtonDlgModel::EventDetails details = m_model.SelectedDetails();
    m_eventKind->setText(QString::fromStdString(details.name));
    m_parameter->setText(QString::fromStdString(details.parameter));
    // setText leaves the cursor at the end, which would scroll a long address to its last part;
    // position 0 shows its beginning.
    m_parameter->setCursorPosition(0);
    // The three controls are enabled or greyed together, so Update cannot be pressed for an event
    // the model calls not editable. AddEvent reads this state back from the parameter field.
    for (QWidget* w : { static_cast<QWidget*>(m_eventKind), static_cast<QWidget*>(m_parameter),
             static_cast<QWidget*>(m_update) })
        w->setEnabled(details.editable);
}

void CButtonDlg::AddEvent(uint8_t kind)
{
    m_model.AddEvent(kind);
    FillEventList();
    // Refilling the list has just set the enabled state for the selected event, so the focus moves
    // to the parameter only when there is something to type.
    if (m_parameter->isEnabled())
        m_parameter->setFocus();
}

void CButtonDlg::DeleteEvent()
{
    m_model.DeleteEvent();
    FillEventList();
}

void CButtonDlg::ChooseColour(ButtonDlgModel::ColourSlot slot, ColourButton* button)
{
    uint32_t rgb = 0;
    int alpha = 255;
    // Fills both variables with the slot's current colour, which is where the picker starts. On
    // Cancel only these local copies are dropped.
    m_model.ColourOf(slot, rgb, alpha);
    if (!pickColour(this, rgb, alpha))
        return;
    m_model.ColourChosen(slot, rgb, alpha);
    uint32_t shown = 0;
    // Reads the colour back from the model, so the button shows what was stored rather than what
    // was picked. The alpha is fetched only because the call returns both; the button does not
    // show it.
    m_model.ColourOf(slot, shown, alpha);
    button->setColour(shown);
    RepaintTest();
}

// Gives each colour button its slot's colour from the model; the buttons show the colour without
// its alpha.
void CButtonDlg::ShowColours()
{
    for (int slot = 0; slot < ButtonDlgModel::kColourSlots; ++slot) {
        uint32_t rgb = 0;
        int alpha = 0;
        m_model.ColourOf(ButtonDlgModel::ColourSlot(slot), rgb, alpha);
        m_colours[size_t(slot)]->setColour(rgb);
    }
}

void CButtonDlg::ChooseFont()
{
    // The font is dereferenced only after a successful choice, because the button may have had
    // none before.
    if (ChooseCaptionFont(this, m_model.button())) {
        m_caption->setFont(qFontOf(*m_model.button().font));
        RepaintTest();
    }
    // The focus returns to the caption in both cases, so the user can go on typing after Cancel
    // too.
    m_caption->setFocus();
}

void CButtonDlg::Browse(int face)
{
    // Wraps runImageDialog so that ChooseFacePicture needs to know neither the parent widget nor
    // the container. The pictures are refreshed only when it reports success.
    if (ChooseFacePicture(m_model.button(), face,
            [this](ImageDialogValues& values) { return runImageDialog(this, values, m_container); }))
        ShowFaces();
}

void CButtonDlg::ShowFaces()
{
    // Each picture unscaled, centred in its frame and cut to it.
    for (size_t k = 0; k < m_faces.size(); ++k) {
        const QImage picture = ItemPicture(m_model.button().faceItems[k]);
        // A face without a picture gets an empty pixmap, which clears whatever the label showed
        // before.
        m_faces[k]->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    }
    RepaintTest();
}

// Also called from ShowFaces while the constructor is still building the image group, before
// either frame has been made; hence the two checks. Both frames are updated whatever the style,
// and a hidden one simply does not paint.
void CButtonDlg::RepaintTest()
{
    if (m_textTest)
        m_textTest->update();
    if (m_imageTest)
        m_imageTest->update();
}

void CButtonDlg::accept()
{
    const int index = m_style->currentIndex();
    // The combo box reports -1 when nothing is selected; the model then gets an empty optional
    // instead of a cast of -1.
    const std::optional<ButtonDlgModel::Style> style
        = index < 0 ? std::nullopt : std::optional(ButtonDlgModel::Style(index));
    // The texts are passed in the order caption, width, offset X, offset Y. As all four are
    // strings, a swapped pair would go unnoticed by the compiler.
    const ButtonDlgModel::TextEdits edits { m_caption->text().toStdString(), m_width->text().toStdString(),
        m_offsetX->text().toStdString(), m_offsetY->text().toStdString() };
    // The shape is 1 only when the rounded radio button is checked, and 0 otherwise, also when
    // neither is. When the model refuses, the base class is not called and the dialog stays open
    // with the user's input.
    if (m_model.Ok(style, m_shapes[1]->isChecked() ? 1 : 0, edits))
        QDialog::accept();
}

} // namespace kv
