/*
 * Shows a movie's author and description in two edit fields filled once from the constructor's
 * strings; the caller reads author() and description() back, and nothing here stores them.
 */
#include "dialogs/widgets/movie_props/grap_dlg.h"

#include "dialogs/widgets/dialog_buttons.h"
#include "platform/app_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

CGrapDlg::CGrapDlg(const std::string& author, const std::string& description, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(TranslatedQ("Document properties"));
    auto* layout = new QVBoxLayout(this);
    auto* authorRow = new QHBoxLayout;
    authorRow->addWidget(new QLabel(TranslatedQ("Author"), this));
    m_author = new QLineEdit(QString::fromStdString(author), this);
    m_author->setObjectName("author");
    authorRow->addWidget(m_author, 1);
    layout->addLayout(authorRow);
    layout->addWidget(new QLabel(TranslatedQ("Description"), this));
    m_description = new QPlainTextEdit(QString::fromStdString(description), this);
    m_description->setObjectName("description");
    m_description->setMinimumSize(300, 140);
    layout->addWidget(m_description, 1);
    AddOkCancelButtons(*this, *layout);
}

// Both getters read the live widget, so the text is whatever the field holds at the call. Qt
// converts to and from UTF-8 on the way.
std::string CGrapDlg::author() const
{
    return m_author->text().toStdString();
}

std::string CGrapDlg::description() const
{
    // Lines are joined with "\n": two lines "a" and "b" come back as "a\nb".
    return m_description->toPlainText().toStdString();
}

} // namespace kv
