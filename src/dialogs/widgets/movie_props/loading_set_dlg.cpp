/*
 * Edits a copy of the loading screen's settings: the constructor spreads a LoadingScreenValues
 * over the widgets, and values() gathers a new one from them. The widgets hold the only working
 * state, so the caller's record is not touched here. The percentage is checked in accept(), not in
 * values(), so a caller should use the result only after the dialog was accepted.
 */
#include "dialogs/widgets/movie_props/loading_set_dlg.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/message_box.h"
#include "dialogs/widgets/movie_props/colour_swatch_button.h"
#include "platform/app_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kv {

namespace {

// A line of the width's thickness, as the border will be drawn.
QIcon WidthPicture(int width)
{
    QPixmap picture(64, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The bar is centred on row 8 of the 16-row picture: width 4 starts at 8 - 2 = 6 and covers
    // rows 6 to 9, width 1 covers row 8 alone.
    painter.fillRect(QRect(2, 8 - width / 2, 60, width), Qt::black);
    return QIcon(picture);
}

} // namespace

CLoadingSetDlg::CLoadingSetDlg(const LoadingScreenValues& values, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(TranslatedQ("Loading screen"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(TranslatedQ("Background"), this);
    auto* groupLayout = new QHBoxLayout(group);
    m_width = new QComboBox(group);
    m_width->setObjectName("borderWidth");
    m_width->setIconSize(QSize(64, 16));
    for (int w = 1; w <= kBorderWidthMax; ++w)
        m_width->addItem(WidthPicture(w), QString::number(w), w);
    // Entry 0 is width 1, hence the - 1 here and the + 1 in values(). A width outside the list is
    // pulled to its nearest end, so 0 shows as 1 and is returned as 1.
    m_width->setCurrentIndex(std::clamp(values.width, 1, kBorderWidthMax) - 1);
    groupLayout->addWidget(m_width);
    m_fill = new ColourSwatchButton(TranslatedQ("Fill color"), values.fill, group);
    m_fill->setObjectName("fillColour");
    groupLayout->addWidget(m_fill);
    m_border = new ColourSwatchButton(TranslatedQ("Border Color"), values.border, group);
    m_border->setObjectName("borderColour");
    groupLayout->addWidget(m_border);
    layout->addWidget(group);

    auto* prompt
        = new QLabel(TranslatedQ("How much percentage do you want the movie to load before it plays."), this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);
    auto* row = new QHBoxLayout;
    m_percentage = new QSpinBox(this);
    m_percentage->setObjectName("percentage");
    // The field takes any number so that OK can say what is allowed.
    m_percentage->setRange(-99999, 99999);
    m_percentage->setValue(values.percentage);
    row->addWidget(m_percentage);
    row->addWidget(new QLabel(TranslatedQ("%"), this));
    row->addStretch(1);
    m_alpha = new QCheckBox(TranslatedQ("Alpha"), this);
    m_alpha->setObjectName("alpha");
    m_alpha->setChecked(values.alpha);
    row->addWidget(m_alpha);
    layout->addLayout(row);

    AddOkCancelButtons(*this, *layout);
}

LoadingScreenValues CLoadingSetDlg::values() const
{
    LoadingScreenValues v;
    v.width = m_width->currentIndex() + 1;
    v.fill = m_fill->colour();
    v.border = m_border->colour();
    v.alpha = m_alpha->isChecked();
    v.percentage = m_percentage->value();
    return v;
}

void CLoadingSetDlg::accept()
{
    // The base accept() closes the dialog, so it must be reached only with a percentage in range:
    // 0 and 101 stop here, 1 and 100 pass.
    const int p = m_percentage->value();
    if (p < 1 || p > 100) {
        ShowMessageBox(
            this, TranslatedQ("Enter an integer between %1 and %2.").arg(1).arg(100).toStdString(), 0);
        m_percentage->setFocus();
        // With the refused number selected, the next digits typed replace it.
        m_percentage->selectAll();
        return;
    }
    QDialog::accept();
}

} // namespace kv
