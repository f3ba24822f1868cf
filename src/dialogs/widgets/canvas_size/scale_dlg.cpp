/*
 * Keeps four number fields, width and height in pixels and in percent, in step while the user
 * types in one of them. Every edit arrives in fieldTyped, which has the matching Scale function
 * work out all four values and shows them again through showFields. Writing to a field raises the
 * same signal as typing, so m_updating must be set around every showFields call. The results are
 * stored only when accept takes the size.
 */
#include "dialogs/widgets/canvas_size/scale_dlg.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "platform/app_services.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

CScaleDlg::CScaleDlg(Size base, QWidget* parent)
    : QDialog(parent)
    , m_base(base)
{
    setWindowTitle(TranslatedQ("Movie Size"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const char* names[] = { "width", "height", "widthPercent", "heightPercent" };
    // The index doubles as the Field value, so names and the enum must keep the same order. The
    // signals are live from here on, before the fields have any text.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(names[i]);
        connect(m_fields[i], &QLineEdit::textChanged, this, [this, i] { fieldTyped(Field(i)); });
    }
    grid->addWidget(new QLabel(TranslatedQ("Width:"), this), 0, 0);
    grid->addWidget(m_fields[Width], 0, 1);
    grid->addWidget(new QLabel(TranslatedQ("pixels"), this), 0, 2);
    grid->addWidget(m_fields[WidthPercent], 0, 3);
    grid->addWidget(new QLabel(TranslatedQ("%"), this), 0, 4);
    grid->addWidget(new QLabel(TranslatedQ("Height:"), this), 1, 0);
    grid->addWidget(m_fields[Height], 1, 1);
    grid->addWidget(new QLabel(TranslatedQ("pixels"), this), 1, 2);
    grid->addWidget(m_fields[HeightPercent], 1, 3);
    grid->addWidget(new QLabel(TranslatedQ("%"), this), 1, 4);
    layout->addLayout(grid);
    m_constrain = new QCheckBox(TranslatedQ("Constrain Proportions"), this);
    m_constrain->setObjectName("constrain");
    m_constrain->setChecked(true);
    layout->addWidget(m_constrain);
    // The two radio buttons have the same parent, so Qt lets only one of them be checked; reading
    // m_smoothButton alone is enough in accept.
    m_smoothButton = new QRadioButton(
        TranslatedQ("Smooth  (Good image quality. But may make the demo size larger)"), this);
    m_smoothButton->setObjectName("smooth");
    auto* none = new QRadioButton(TranslatedQ("None  (Image quality is not very good)"), this);
    none->setObjectName("none");
    m_smoothButton->setChecked(true);
    layout->addWidget(m_smoothButton);
    layout->addWidget(none);
    AddOkCancelButtons(*this, *layout);

    // Without the flag the first setText would run fieldTyped while the other three fields are
    // still empty, and numbers worked out from those would be shown.
    m_updating = true;
    showFields({ base.cx, base.cy, 100, 100 });
    m_updating = false;
}

void CScaleDlg::showFields(const ScaleFields& f)
{
    const int values[] = { f.width, f.height, f.widthPercent, f.heightPercent };
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->text() != QString::number(values[i]))
            m_fields[i]->setText(QString::number(values[i]));
}

void CScaleDlg::fieldTyped(Field which)
{
    // The call comes from a setText in showFields or below, not from the user; going on would work
    // out the fields again from half-updated values.
    if (m_updating)
        return;
    m_updating = true;
    ScaleFields f;
    f.width = DialogNumber(m_fields[Width]->text().toStdString());
    f.height = DialogNumber(m_fields[Height]->text().toStdString());
    f.widthPercent = DialogNumber(m_fields[WidthPercent]->text().toStdString());
    f.heightPercent = DialogNumber(m_fields[HeightPercent]->text().toStdString());
    const int typed = DialogNumber(m_fields[size_t(which)]->text().toStdString());
    const bool constrained = m_constrain->isChecked();
    switch (which) {
    case Width:
        f = ScaleWidthTyped(f, m_base, typed, constrained);
        break;
    case Height:
        f = ScaleHeightTyped(f, m_base, typed, constrained);
        break;
    case WidthPercent:
        f = ScaleWidthPercentTyped(f, m_base, typed, constrained);
        break;
    case HeightPercent:
        f = ScaleHeightPercentTyped(f, m_base, typed, constrained);
        break;
    }
    // The field being typed in keeps what the user typed.
    const QString own = m_fields[size_t(which)]->text();
    // showFields writes a number into every field that differs, the one being typed in included.
    // If the user has just emptied the width to type a new one, a number would appear there at
    // once; putting the empty text back lets the typing go on. The flag is cleared only after
    // that.
    showFields(f);
    if (m_fields[size_t(which)]->text() != own)
        m_fields[size_t(which)]->setText(own);
    m_updating = false;
}

void CScaleDlg::accept()
{
    const int w = DialogNumber(m_fields[Width]->text().toStdString());
    const int h = DialogNumber(m_fields[Height]->text().toStdString());
    // A refused size leaves the dialog open without a message and the results unchanged. Only the
    // pixel fields count here; the percentages are not read.
    if (!IsMovieSizeAccepted(w, h))
        return;
    // width() and height() of this class return these results, not the size of the dialog's
    // window, and give 0 until a size is accepted.
    m_width = w;
    m_height = h;
    m_smooth = m_smoothButton->isChecked();
    QDialog::accept();
}

} // namespace kv
