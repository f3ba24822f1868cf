/*
 * Fills the page from the profile and from what the desktop answers, then lets signals carry the
 * changes. The constructor reads each effect's setting into m_opened, which gives the boxes their
 * first check marks and is what OnCancel writes back later. A click goes through ClickEffect
 * straight to the profile, while moving the slider only changes the text until OnOK stores it. The
 * first effect governs the others: while it is on, their boxes are disabled. The slider runs
 * against the level, so position and level are converted by 5 - x wherever they meet.
 */
#include "dialogs/widgets/capture/capture_set_dlg.h"

#include "dialogs/capture/capture_effects.h"
#include "platform/app_services.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <initializer_list>

namespace kv {

CCaptureSetDlg::CCaptureSetDlg(int driverLevel, QWidget* parent, DesktopEffects* desktop)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CCaptureSetDlg"));
    setWindowTitle(TranslatedQ("Capture Setting"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        TranslatedQ(
            "Disabling certain interface effects during the capture process can \nreduce the size of your "
            "exported movie."),
        this));
    // Used only while the page is built; what the boxes may do afterwards is kept in m_available.
    DesktopEffects& switches = desktop ? *desktop : systemDesktopEffects();
    QString switched = TranslatedQ(SwitchedEffectsText(switches.DesktopName()));
    // The name goes in after the translation, so the text that is looked up does not vary with the
    // desktop.
    switched.replace(QLatin1String("%1"), QString::fromStdString(switches.DesktopName()));
    m_switched = new QLabel(switched, this);
    m_switched->setObjectName(QStringLiteral("switchedEffects"));
    m_switched->setWordWrap(true);
    layout->addWidget(m_switched);
    // Every switch governs "all effects": one question says whether it answers.
    const bool answers
        = !switches.DesktopName().empty() && switches.Get(DesktopEffect::AllEffects).has_value();
    const auto& effects = CaptureEffects();
    // The index is shared by the effects table, m_boxes, m_opened and m_available, so the table
    // may not outgrow their eight places.
    for (size_t i = 0; i < effects.size(); ++i) {
        m_opened[i] = ReadSetting(*effects[i].setting);
        m_boxes[i] = new QCheckBox(TranslatedQ(effects[i].text), this);
        // Any value but 0 shows as checked, while m_opened keeps the number itself: a stored 2 is
        // written back by Cancel as 2, not as 1.
        m_boxes[i]->setChecked(m_opened[i] != 0);
        const EffectAvailability availability = EffectAvailable(switches, effects[i].effect, answers);
        m_available[i] = availability == EffectAvailability::Available;
        if (!m_available[i]) {
            QString tip = TranslatedQ(EffectUnavailableTip(availability));
            tip.replace(QLatin1String("%1"), QString::fromStdString(switches.DesktopName()));
            m_boxes[i]->setToolTip(tip);
        }
        // clicked comes from the user's action and not from setChecked, so setting a box in code
        // stores nothing.
        connect(m_boxes[i], &QCheckBox::clicked, this, [this, i] { ClickEffect(int(i)); });
        layout->addWidget(m_boxes[i], 0, Qt::AlignLeft);
    }
    // The same rule as in ClickEffect: with the first setting at 1, boxes 1 to 7 are disabled but
    // keep their check marks and stored values.
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setEnabled(m_available[i] && (i == 0 || m_opened[0] == 0));

    auto* title = new QLabel(TranslatedQ("Hardware acceleration:"), this);
    layout->addWidget(title);
    auto* row = new QGridLayout;
    auto* none = new QLabel(TranslatedQ("None"), this);
    row->addWidget(none, 0, 0);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, 5);
    m_slider->setPageStep(1);
    row->addWidget(m_slider, 0, 1);
    auto* full = new QLabel(TranslatedQ("Full"), this);
    row->addWidget(full, 0, 2);
    layout->addLayout(row);
    m_levelText = new QLabel(this);
    m_levelText->setWordWrap(true);
    layout->addWidget(m_levelText);
    auto* advice
        = new QLabel(TranslatedQ("If your screen freezes or has any other issues during the recording "
                                 "session, please try adjusting your Hardware acceleration and start "
                                 "your capture session again."),
            this);
    advice->setWordWrap(true);
    layout->addWidget(advice);

    // A level stored elsewhere holds nothing where the display has none.
    const int level = AccelerationLevelKnown(driverLevel) ? ShownAccelerationLevel(driverLevel) : -1;
    if (!AccelerationLevelKnown(level)) {
        // Nothing here can change a level: the page says so and shows no
        // slider standing at a level that does not hold.
        m_slider->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*> { title, none, m_slider, full, advice })
            w->hide();
        m_levelText->setText(TranslatedQ(UnknownAccelerationText()));
    } else {
        // Level 0 stands at position 5 (Full), level 5 at position 0 (None) and level 2 at
        // position 3. The text is set by hand because valueChanged is not connected yet, and a
        // slider already at 0 would not signal being set to 0 anyway.
        m_slider->setValue(5 - level);
        Describe(level);
    }
    connect(m_slider, &QSlider::valueChanged, this, [this](int position) { Describe(5 - position); });
}

// Writes only the clicked effect's own setting. A click on the first box also enables or disables
// the rest, but neither changes nor stores their values.
void CCaptureSetDlg::ClickEffect(int index)
{
    const bool on = m_boxes[size_t(index)]->isChecked();
    WriteSetting(*CaptureEffects()[size_t(index)].setting, on ? 1 : 0);
    if (index == 0)
        for (size_t i = 1; i < m_boxes.size(); ++i)
            m_boxes[i]->setEnabled(m_available[i] && !on);
}

void CCaptureSetDlg::Describe(int level)
{
    m_levelText->setText(TranslatedQ(AccelerationLevelText(level)));
}

// The effects were stored as they were clicked, so only the level is left; position 3 stores 2.
// The slider's enabled state stands for a known level here, so disabling it or a parent widget for
// another reason would also keep the level from being stored.
void CCaptureSetDlg::OnOK()
{
    // A level that is not known stays unwritten: the untouched slider would
    // otherwise store "no acceleration".
    if (m_slider->isEnabled())
        WriteSetting(setting::acceleration_level, 5 - m_slider->value());
}

// Writes back every effect, clicked or not, so a value changed elsewhere while the page was open
// is overwritten too. The acceleration level needs no undoing, since moving the slider never
// stores it.
void CCaptureSetDlg::OnCancel()
{
    const auto& effects = CaptureEffects();
    for (size_t i = 0; i < effects.size(); ++i)
        WriteSetting(*effects[i].setting, m_opened[i]);
}

} // namespace kv
