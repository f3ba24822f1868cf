/*
 * Builds the options dialog for compressing a movie: a check box with a time slider and a label
 * naming the chosen time, and a second, hidden group. The constructor sets the starting states
 * before it connects the signals, so those states must already agree with each other. UpdateLabel
 * reads the slider and passes its milliseconds to TimeLabel, which puts them into the translated
 * format.
 */
#include "dialogs/widgets/spare/compress_frame_dlg.h"

#include "platform/app_services.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace kv {

namespace {

QSlider* TimeSlider(QWidget* parent, const char* name)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    // The range must come before the value: a new slider spans 0 to 99, so 1000 set first would be
    // cut to 99 and then raised to 500.
    slider->setRange(500, 2000);
    slider->setPageStep(500);
    slider->setValue(1000);
    return slider;
}

} // namespace

CCompressFrameDlg::CCompressFrameDlg(QWidget* parent)
    : QDialog(parent)
    , m_format(TranslatedQ("To delete the frames stay on the screen less than %.1f s."))
{
    setWindowTitle(TranslatedQ("Compress movie"));
    auto* layout = new QVBoxLayout(this);
    m_serial = new QCheckBox(TranslatedQ("To delete unimportant serial frames."), this);
    m_serial->setObjectName("serial");
    m_serial->setChecked(true);
    layout->addWidget(m_serial);
    m_label = new QLabel(this);
    m_label->setObjectName("timeLabel");
    KeepUntranslated(m_label);
    layout->addWidget(m_label);
    m_time = TimeSlider(this, "time");
    layout->addWidget(m_time);

    // Kept hidden: frames unrelated to the clicks and keys.
    m_unrelated = new QCheckBox(TranslatedQ("To delete frames unrelated to the mouse clicking"), this);
    m_unrelated->setObjectName("unrelated");
    auto* unrelatedText = new QLabel(TranslatedQ("and keying in events."), this);
    m_unrelatedTime = TimeSlider(this, "unrelatedTime");
    // Disabled here to match the unchecked box, since toggled is sent only on a change.
    m_unrelatedTime->setEnabled(false);
    for (QWidget* w : { static_cast<QWidget*>(m_unrelated), static_cast<QWidget*>(unrelatedText),
             static_cast<QWidget*>(m_unrelatedTime) }) {
        w->hide();
        layout->addWidget(w);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_serial, &QCheckBox::toggled, this, [this](bool on) {
        m_label->setEnabled(on);
        m_time->setEnabled(on);
    });
    connect(m_unrelated, &QCheckBox::toggled, m_unrelatedTime, &QWidget::setEnabled);
    // The label follows the slider once it is let go.
    connect(m_time, &QSlider::sliderReleased, this, &CCompressFrameDlg::UpdateLabel);
    // actionTriggered arrives before the slider takes its new value, so the update is queued; a
    // direct call would show the old time. SliderMove is left out to keep the label still during a
    // drag.
    connect(m_time, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            QMetaObject::invokeMethod(this, &CCompressFrameDlg::UpdateLabel, Qt::QueuedConnection);
    });
    UpdateLabel();
}

QString CCompressFrameDlg::TimeLabel(int ms) const
{
    // The format comes from the translation table: only its one number is
    // filled in, whatever else it holds.
    QString text = m_format;
    // 1500 ms becomes "1.5"; a format without the placeholder is returned unchanged.
    const qsizetype at = text.indexOf("%.1f");
    if (at >= 0)
        text.replace(at, 4, QString::number(ms / 1000.0, 'f', 1));
    return text;
}

void CCompressFrameDlg::UpdateLabel()
{
    m_label->setText(TimeLabel(m_time->value()));
}

} // namespace kv
