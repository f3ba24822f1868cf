/*
 * Asks for one of two paste targets and remembers the answer: the constructor presets the buttons
 * from the profile, the click handlers keep at most one checked, and accept turns them into
 * m_choice, stores it and closes the dialog.
 */
#include "dialogs/widgets/paste_text/paste_text_dlg.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "platform/app_services.h"
#include "platform/profile.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr const char* kSelectPasteText = "select_paste_text";

} // namespace

CPasteTextDlg::CPasteTextDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(TranslatedQ("Paste text to:"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(TranslatedQ("Paste text to:"), this));
    m_text = new QRadioButton(TranslatedQ("Text box"), this);
    m_text->setObjectName("textBox");
    m_note = new QRadioButton(TranslatedQ("Note"), this);
    m_note->setObjectName("note");
    // Exclusive by hand, so that both may start clear.
    auto* group = new QButtonGroup(this);
    group->setExclusive(false);
    group->addButton(m_text);
    group->addButton(m_note);
    // In a group that is not exclusive, a click on a checked button clears it. Checking it again
    // here keeps the choice, and clearing the other button does the excluding.
    connect(m_text, &QRadioButton::clicked, this, [this] {
        m_text->setChecked(true);
        m_note->setChecked(false);
    });
    connect(m_note, &QRadioButton::clicked, this, [this] {
        m_note->setChecked(true);
        m_text->setChecked(false);
    });
    layout->addWidget(m_text);
    layout->addWidget(m_note);
    const int stored = profile().GetProfileInt(kProfileConfig, kSelectPasteText, 0);
    m_text->setChecked(stored == 0);
    m_note->setChecked(stored == 1);
    AddOkCancelButtons(*this, *layout);
}

void CPasteTextDlg::accept()
{
    if (!m_text->isChecked() && !m_note->isChecked())
        return; // nothing chosen yet
    // One button is checked at this point, so a clear Note button means the text box. Until then
    // m_choice holds its initial 0, not the stored value, so choice() gives the user's answer only
    // after OK.
    m_choice = m_note->isChecked() ? 1 : 0;
    profile().WriteProfileInt(kProfileConfig, kSelectPasteText, m_choice);
    QDialog::accept();
}

} // namespace kv
