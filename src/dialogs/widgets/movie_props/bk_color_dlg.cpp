/*
 * Edits a background colour and a play speed in widgets that hold the current values, which
 * values() reads back. The slider works in whole steps: SliderToPlaySpeed converts a step to the
 * speed shown in the label, while values() returns the step itself.
 */
#include "dialogs/widgets/movie_props/bk_color_dlg.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "dialogs/widgets/movie_props/colour_swatch_button.h"
#include "platform/app_services.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace kv {

CBKColorDlg::CBKColorDlg(const BackgroundValues& values, QWidget* parent)
    : QDialog(parent)
    , m_values(values)
{
    setWindowTitle(TranslatedQ("Properties"));
    auto* layout = new QVBoxLayout(this);
    m_colour = new ColourSwatchButton(TranslatedQ("Background Color"), values.background, this);
    m_colour->setObjectName("backgroundColour");
    layout->addWidget(m_colour, 0, Qt::AlignLeft);
    m_format = TranslatedQ("Play speed: %.1f");
    m_label = new QLabel(this);
    m_label->setObjectName("playSpeedLabel");
    KeepUntranslated(m_label);
    layout->addWidget(m_label);
    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setObjectName("playSpeed");
    // The range must come before the value, because a slider cuts a value to its current range, 0
    // to 99 by default.
    m_speed->setRange(kPlaySpeedSliderMin, kPlaySpeedSliderMax);
    m_speed->setTickPosition(QSlider::NoTicks);
    m_speed->setValue(values.slider);
    m_speed->setMinimumWidth(260);
    layout->addWidget(m_speed);
    connect(m_speed, &QSlider::valueChanged, this, [this] { showSpeed(); });
    AddOkCancelButtons(*this, *layout);
    // The slider got its value before the signal was connected, so the label needs this first
    // call.
    showSpeed();
}

void CBKColorDlg::showSpeed()
{
    m_label->setText(
        QString::fromStdString(PlaySpeedLabel(m_format.toStdString(), SliderToPlaySpeed(m_speed->value()))));
}

BackgroundValues CBKColorDlg::values() const
{
    return { m_colour->colour(), m_speed->value() };
}

} // namespace kv
