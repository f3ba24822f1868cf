/*
 * Adds two pairs of radio buttons to the project location dialog and turns them into the flags
 * m_former and m_saveAs. UpdateChoices is the one place that sets the flags, and it also decides
 * whether the name and the browse button can be used. accept goes by m_saveAs alone.
 */
#include "dialogs/widgets/save_as/split_dlg.h"

#include "platform/app_services.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The buttons come in as children of the dialog; adding them to the box's layout makes the box
// their parent.
QGroupBox* RadioGroup(QWidget* parent, const char* title, QRadioButton* first, QRadioButton* second)
{
    auto* box = new QGroupBox(TranslatedQ(title), parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(first);
    layout->addWidget(second);
    // Each box is a group of its own.
    auto* group = new QButtonGroup(box);
    group->addButton(first);
    group->addButton(second);
    return box;
}

} // namespace

CSplitDlg::CSplitDlg(QWidget* parent)
    : CProjectLocationDlg(TranslatedQ("Split movie from current position"), parent)
{
    setObjectName(QStringLiteral("CSplitDlg"));
    m_formerButton = new QRadioButton(TranslatedQ("Former"), this);
    m_formerButton->setObjectName(QStringLiteral("former"));
    m_latterButton = new QRadioButton(TranslatedQ("Latter"), this);
    m_latterButton->setObjectName(QStringLiteral("latter"));
    m_throwAwayButton = new QRadioButton(TranslatedQ("Throw away "), this);
    m_throwAwayButton->setObjectName(QStringLiteral("throwAway"));
    m_saveAsButton = new QRadioButton(TranslatedQ("Save as..."), this);
    m_saveAsButton->setObjectName(QStringLiteral("saveAs"));
    grid()->addWidget(RadioGroup(this, "Which part to cut", m_formerButton, m_latterButton), 4, 0, 1, 2);
    grid()->addWidget(
        RadioGroup(this, "How to dispose cut part", m_throwAwayButton, m_saveAsButton), 5, 0, 1, 2);
    // Checked before the signals are connected, so the call at the end sets the flags once, both
    // to 0.
    m_latterButton->setChecked(true);
    m_throwAwayButton->setChecked(true);
    // Picking a button also unchecks its partner, so UpdateChoices runs twice per change. It reads
    // the buttons afresh, which makes the repeat harmless.
    for (QRadioButton* button : { m_formerButton, m_latterButton, m_throwAwayButton, m_saveAsButton })
        connect(button, &QRadioButton::toggled, this, &CSplitDlg::UpdateChoices);
    UpdateChoices();
}

void CSplitDlg::UpdateChoices()
{
    m_former = m_formerButton->isChecked() ? 1 : 0;
    m_saveAs = m_saveAsButton->isChecked() ? 1 : 0;
    nameEdit()->setEnabled(m_saveAs != 0);
    browseButton()->setEnabled(m_saveAs != 0);
}

void CSplitDlg::accept()
{
    if (m_saveAs)
        CProjectLocationDlg::accept();
    else
        acceptUnchecked();
}

} // namespace kv
