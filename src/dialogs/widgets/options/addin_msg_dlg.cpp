/*
 * Builds two reminder dialogs on a shared base. The base constructor sets up the window and
 * installs an empty vertical layout, the derived constructor puts its own rows into it, and its
 * last call, finishLayout, appends the check box and OK. The check box reads and writes
 * `ppt_show_note` directly, so the choice holds however the dialog is closed.
 */
#include "dialogs/widgets/options/addin_msg_dlg.h"

#include "platform/app_services.h"
#include "platform/profile_register.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

CAddinMsgDlgBase::CAddinMsgDlgBase(const QString& caption, QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(caption);
    // Deletion on close means an instance has to be created with new; one on the stack would be
    // destroyed twice.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    // A layout constructed with a widget installs itself on it, which is why the casts of layout()
    // to QVBoxLayout below hold.
    new QVBoxLayout(this);
}

void CAddinMsgDlgBase::finishLayout()
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    m_showAgain = new QCheckBox(TranslatedQ("Show tip again."), this);
    m_showAgain->setObjectName(QStringLiteral("showAgain"));
    m_showAgain->setChecked(ReadSetting(setting::ppt_show_note) == 1);
    // clicked follows the user's action and not setChecked, so filling the box from the setting
    // writes nothing back.
    connect(m_showAgain, &QCheckBox::clicked, this,
        [](bool checked) { WriteSetting(setting::ppt_show_note, checked ? 1 : 0); });
    layout->addWidget(m_showAgain);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(TranslatedQ("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

CAddinMsgDlg::CAddinMsgDlg(const std::string& startStop, const std::string& pauseResume, QWidget* owner)
    : CAddinMsgDlgBase(TranslatedQ("Kelvaro Add-in"), owner)
{
    setObjectName(QStringLiteral("CAddinMsgDlg"));
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addWidget(new QLabel(TranslatedQ("Press hotkey to record the powerpoint presentation."), this));
    auto* rows = new QGridLayout;
    const struct {
        const char* label;
        QString value;
    } lines[] = {
        { "Start / Stop", QString::fromStdString(startStop) },
        { "Pause / Resume", QString::fromStdString(pauseResume) },
        { "End the show", QStringLiteral("Esc") },
    };
    int row = 0;
    for (const auto& line : lines) {
        auto* label = new QLabel(TranslatedQ(line.label), this);
        // font() gives a read-only reference, so the weight is changed on a copy and set back.
        QFont bold = label->font();
        bold.setWeight(QFont::Bold);
        label->setFont(bold);
        rows->addWidget(label, row, 0);
        auto* value = new QLabel(line.value, this);
        KeepUntranslated(value);
        rows->addWidget(value, row, 1);
        ++row;
    }
    layout->addLayout(rows);
    finishLayout();
}

CAddinMsgDlg2::CAddinMsgDlg2(QWidget* owner)
    : CAddinMsgDlgBase(TranslatedQ("Kelvaro Add-on"), owner)
{
    setObjectName(QStringLiteral("CAddinMsgDlg2"));
    auto* text
        = new QLabel(TranslatedQ("You are about to record a PowerPoint presentation with Kelvaro. When you "
                                 "are finished recording, simply end the PowerPoint presentation by "
                                 "pressing the ESC key. \n\nTo being recording, click OK."),
            this);
    text->setWordWrap(true);
    // A wrapping label can be laid out very narrow; the minimum keeps the paragraph from becoming
    // a tall column.
    text->setMinimumWidth(360);
    static_cast<QVBoxLayout*>(layout())->addWidget(text);
    finishLayout();
}

} // namespace kv
