/*
 * Shows a sound format as radio buttons and check boxes and turns the widgets back into a
 * SoundChoice on OK. The source boxes are mirrored in m_boxes, which ClickSource passes through
 * the shared click rule and copies back to the widgets. Cancel leaves m_choice as the caller gave
 * it.
 */
#include "dialogs/widgets/capture/sound_set_dlg.h"

#include "platform/app_services.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kRates[4] = { 8000, 11025, 22050, 44100 };
// Pointers to members let one index stand for a box in m_sources, its flag here and its label in
// sourceTexts; the three must keep the same order.
constexpr bool SoundSourceBoxes::*kSourceFlags[3]
    = { &SoundSourceBoxes::microphone, &SoundSourceBoxes::computer, &SoundSourceBoxes::defaultSource };

} // namespace

CSoundSetDlg::CSoundSetDlg(const SoundChoice& choice, QWidget* parent)
    : QDialog(parent)
    , m_choice(choice)
{
    setWindowTitle(TranslatedQ("Sound"));
    // Only the buttons use the normalized format. m_choice keeps the caller's values until accept,
    // so showing the dialog and cancelling changes nothing.
    const SoundChoice shown = NormalizedSoundChoice(choice);
    auto* layout = new QVBoxLayout(this);

    auto* size = new QGroupBox(TranslatedQ("Sample size"), this);
    auto* sizeLayout = new QVBoxLayout(size);
    m_bits8 = new QRadioButton(TranslatedQ("8  bit"), size);
    m_bits16 = new QRadioButton(TranslatedQ("16 bit"), size);
    sizeLayout->addWidget(m_bits8);
    sizeLayout->addWidget(m_bits16);
    (shown.bits == 8 ? m_bits8 : m_bits16)->setChecked(true);
    layout->addWidget(size);

    auto* rate = new QGroupBox(TranslatedQ("Sample rate"), this);
    auto* rateLayout = new QVBoxLayout(rate);
    const char* rateTexts[4] = { "8000 Samples per sec", "11025 Samples per sec", "22050 Samples per sec",
        "44100 Samples per sec" };
    for (int i = 0; i < 4; ++i) {
        m_rates[i] = new QRadioButton(TranslatedQ(rateTexts[i]), rate);
        m_rates[i]->setChecked(shown.rate == kRates[i]);
        rateLayout->addWidget(m_rates[i]);
    }
    layout->addWidget(rate);

    auto* source = new QGroupBox(TranslatedQ("Sound source"), this);
    auto* sourceLayout = new QVBoxLayout(source);
    const char* sourceTexts[3] = { "Microphone", "Computer", "Default" };
    m_boxes = SourceBoxesOf(choice.source);
    for (int i = 0; i < 3; ++i) {
        m_sources[i] = new QCheckBox(TranslatedQ(sourceTexts[i]), source);
        m_sources[i]->setChecked(m_boxes.*kSourceFlags[i]);
        // Connected to clicked, which setChecked does not emit, so ClickSource can set all the
        // boxes without calling itself.
        connect(m_sources[i], &QCheckBox::clicked, this, [this, i] { ClickSource(i); });
        sourceLayout->addWidget(m_sources[i]);
    }
    layout->addWidget(source);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TranslatedQ("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(TranslatedQ("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Qt has already toggled the clicked box, so its new state is stored first; ClickSourceBox then
// adjusts the set as a whole, and all three widgets are redrawn from it, since one click may
// change other boxes too.
void CSoundSetDlg::ClickSource(int index)
{
    m_boxes.*kSourceFlags[index] = m_sources[index]->isChecked();
    ClickSourceBox(m_boxes, kSourceFlags[index]);
    for (int i = 0; i < 3; ++i)
        m_sources[i]->setChecked(m_boxes.*kSourceFlags[i]);
}

void CSoundSetDlg::accept()
{
    m_choice.bits = m_bits8->isChecked() ? 8 : 16;
    // The rate that stands if no rate button is checked.
    m_choice.rate = 44100;
    for (int i = 0; i < 3; ++i)
        if (m_rates[i]->isChecked())
            m_choice.rate = kRates[i];
    m_choice.source = SourceOfBoxes(m_boxes);
    QDialog::accept();
}

} // namespace kv
