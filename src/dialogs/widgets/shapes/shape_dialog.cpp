/*
 * Builds one property dialog from a ShapeDialogModel and runs it for the four kinds of shape. Each
 * public Run function turns the caller's values into a model, and the shared template gives a copy
 * of it to the dialog. While the dialog is open, its controls write their changes into that copy
 * through signal handlers. The copy is turned back into values only after OK, so a cancelled
 * dialog leaves the caller's values as they were.
 */
#include "dialogs/widgets/shapes/shape_dialog.h"

#include "dialogs/widgets/shapes/colour_button.h"
#include "dialogs/widgets/shapes/line_width_combo.h"
#include "dialogs/widgets/shapes/shape_pictures.h"
#include "platform/app_services.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

const char* TitleOf(ShapeDialogModel::Kind kind)
{
    // LoadingBar leaves the switch to share the fallback title, which also serves a value outside
    // the enum. As there is no default case, a compiler can warn when a new kind is not handled
    // here.
    switch (kind) {
    case ShapeDialogModel::Rect:
        return "Rectangle";
    case ShapeDialogModel::Line:
        return "Line";
    case ShapeDialogModel::Ellips:
        return "Ellipse";
    case ShapeDialogModel::LoadingBar:
        break;
    }
    return "Properties";
}

} // namespace

ShapeDialog::ShapeDialog(const ShapeDialogModel& model, QWidget* parent)
    : QDialog(parent)
    , pickColour(PickColourWithDialog)
    , m_model(model)
{
    setWindowTitle(TranslatedQ(TitleOf(m_model.kind)));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A line-width list with its colour buttons in one row.
    auto row = [&](size_t list, const char* widthName, size_t fill, const char* fillName, size_t line,
                   const char* lineName, bool withLabel) {
        // Made without a parent: the group box or the dialog's layout that receives the returned
        // row takes ownership of it.
        auto* h = new QHBoxLayout;
        auto* widthColumn = new QVBoxLayout;
        if (withLabel) {
            auto* label = new QLabel(TranslatedQ("Line width"), this);
            widthColumn->addWidget(label);
        }
        widthColumn->addWidget(AddWidthList(list, widthName));
        h->addLayout(widthColumn);
        // Bottom alignment keeps the colour buttons level with the list itself when a label stands
        // above the list.
        h->addWidget(AddColourButton("Fill color", fill, fillName), 0, Qt::AlignBottom);
        h->addWidget(AddColourButton("Border Color", line, lineName), 0, Qt::AlignBottom);
        return h;
    };

    // The loading bar needs two sets of controls: width list 0 with the fill and line slots for
    // the rectangle, width list 1 with the two bar slots for the bar. The other kinds use only the
    // first set and carry the label in the row, as they have no group title.
    if (m_model.kind == ShapeDialogModel::LoadingBar) {
        auto* rectangle = new QGroupBox(TranslatedQ("Progress rectangle"), this);
        rectangle->setLayout(row(0, "lineWidth", ShapeDialogModel::FillSlot, "fillColour",
            ShapeDialogModel::LineSlot, "lineColour", false));
        layout->addWidget(rectangle);
        auto* bar = new QGroupBox(TranslatedQ("Progress bar"), this);
        bar->setLayout(row(1, "barLineWidth", ShapeDialogModel::BarFillSlot, "barFillColour",
            ShapeDialogModel::BarLineSlot, "barLineColour", false));
        layout->addWidget(bar);
    } else {
        layout->addLayout(row(0, "lineWidth", ShapeDialogModel::FillSlot, "fillColour",
            ShapeDialogModel::LineSlot, "lineColour", true));
    }

    // Without choices no group is made and m_types stays null.
    if (m_model.choiceCount > 0) {
        auto* group = new QGroupBox(TranslatedQ("Type"), this);
        auto* radios = new QHBoxLayout(group);
        m_types = new QButtonGroup(this);
        for (int i = 0; i < m_model.choiceCount; ++i) {
            auto* radio = new QRadioButton(group);
            radio->setObjectName(QStringLiteral("type%1").arg(i));
            radio->setIcon(
                m_model.kind == ShapeDialogModel::Rect ? CornerTypePicture(i) : LineTypePicture(i));
            radio->setIconSize(kShapePictureSize);
            radio->setChecked(i == m_model.choice);
            m_types->addButton(radio, i);
            radios->addWidget(radio);
        }
        radios->addStretch();
        // Connected after the loop, so checking the initial button does not count as a choice.
        // Changing from type 0 to type 1 toggles both buttons, but only id 1 arrives as checked
        // and reaches the model.
        connect(m_types, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
            if (checked)
                m_model.ChoiceSelected(id);
        });
        layout->addWidget(group);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(TranslatedQ("&OK"), this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton(TranslatedQ("&Cancel"), this);
    cancel->setObjectName("cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ColourButton* ShapeDialog::AddColourButton(const char* text, size_t slot, const char* objectName)
{
    auto* button = new ColourButton(TranslatedQ(text), this);
    button->setObjectName(objectName);
    // An auto-default button would take over the Enter key while it has the focus; without that,
    // Enter stays with OK.
    button->setAutoDefault(false);
    button->setColour(m_model.colours.at(slot).colour);
    connect(button, &QPushButton::clicked, this, [this, slot, button] { ChooseColour(slot, button); });
    return button;
}

LineWidthCombo* ShapeDialog::AddWidthList(size_t list, const char* objectName)
{
    auto* combo = new LineWidthCombo(this);
    combo->setObjectName(objectName);
    // The width is selected before the signal is connected, so showing the initial value does not
    // report a change to the model.
    combo->selectWidth(m_model.widths.at(list));
    // The model receives the index in the list, not the width itself.
    connect(combo, &QComboBox::currentIndexChanged, this,
        [this, list](int index) { m_model.WidthSelected(list, index); });
    return combo;
}

// Lets the picker work on local copies of the preset, then hands the result to the model. The
// button takes its colour from the model afterwards, not from the picker, so it shows what the
// model really holds.
void ShapeDialog::ChooseColour(size_t slot, ColourButton* button)
{
    const ColourSlot preset = m_model.Preset(slot);
    uint32_t colour = preset.colour;
    int alpha = preset.alpha;
    // The test for an empty picker comes first, because calling an empty std::function throws. A
    // cancelled choice leaves both the model and the button alone.
    if (!pickColour || !pickColour(this, colour, alpha, preset.keepsAlpha))
        return;
    m_model.ColourChosen(slot, colour, alpha);
    button->setColour(m_model.colours.at(slot).colour);
}

bool ShapeDialog::PickColourWithDialog(QWidget* parent, uint32_t& colour, int& alpha, bool withAlpha)
{
    // An alpha above 255 opens as 255, the highest value a QColor takes; 256, for example, becomes
    // 255. Only the dialog gets the limited value, so on Cancel the caller's alpha is still the
    // one passed in.
    QColorDialog dialog(ToQColor(colour, std::min(alpha, 255)), parent);
    dialog.setWindowTitle(TranslatedQ("Colors"));
    dialog.setOption(QColorDialog::ShowAlphaChannel, withAlpha);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QColor chosen = dialog.selectedColor();
    colour = FromQColor(chosen);
    // Without the alpha field the caller's alpha is left as it came, even when the colour was
    // confirmed.
    if (withAlpha)
        alpha = chosen.alpha();
    return true;
}

namespace {

// Shared by the four Run functions; the type of values selects the matching ToValues. The model is
// taken by value and copied again into the dialog, so values is written in just one place, after
// OK.
template <class Values> bool Run(QWidget* parent, Values& values, ShapeDialogModel model)
{
    ShapeDialog dialog(model, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.model().ToValues(values);
    return true;
}

} // namespace

bool RunRectDialog(QWidget* parent, RectDialogValues& values)
{
    return Run(parent, values, ShapeDialogModel::ForRect(values));
}

bool RunLineDialog(QWidget* parent, LineDialogValues& values)
{
    return Run(parent, values, ShapeDialogModel::ForLine(values));
}

bool RunEllipsDialog(QWidget* parent, EllipsDialogValues& values)
{
    return Run(parent, values, ShapeDialogModel::ForEllips(values));
}

bool RunLoadingBarDialog(QWidget* parent, LoadingBarDialogValues& values)
{
    return Run(parent, values, ShapeDialogModel::ForLoadingBar(values));
}

} // namespace kv
