/*
 * Asks for a label name in a single edit field. SetName fills the field, and accept copies the
 * text back to m_name, which GetName returns.
 */
#include "views/widgets/timeline/frame_label_dlg.h"

#include "platform/app_services.h"
#include "views/timeline/timeline_markers.h"
#include "views/widgets/timeline/ok_cancel_buttons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

CFrameLabelDlg::CFrameLabelDlg(const glimpser* document, QWidget* parent)
    : QDialog(parent)
    , m_document(document)
    , m_edit(new QLineEdit(this))
{
    setWindowTitle(TranslatedQ("Frame Label"));
    m_edit->setObjectName(QStringLiteral("name"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(TranslatedQ("Name:"), this));
    row->addWidget(m_edit, 1);
    QDialogButtonBox* buttons = MakeOkCancelButtons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // Proposes a default name at once, so the dialog also works when the caller never sets one.
    SetName({});
}

void CFrameLabelDlg::SetName(const std::string& name)
{
    m_name = name.empty() ? MakeDefaultLabelName(m_document) : name;
    m_edit->setText(QString::fromStdString(m_name));
    // With the whole text selected, typing replaces the proposal.
    m_edit->selectAll();
}

void CFrameLabelDlg::accept()
{
    // The text is read on OK alone; after a cancel m_name still holds what SetName stored.
    m_name = m_edit->text().toStdString();
    if (m_name.empty())
        m_name = MakeDefaultLabelName(m_document);
    QDialog::accept();
}

} // namespace kv
