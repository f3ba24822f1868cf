/*
 * Builds a frameless tool window from two plain-text labels in one row: the message takes the
 * spare width, the note sits at the bottom right. The text setters do not position the window;
 * CentreOver fits it to its contents and then moves it, so it belongs after them.
 */
#include "shell/widgets/msg_dlg.h"

#include "shell/widgets/translate_widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kv {

CMSGDlg::CMSGDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint)
    , m_message(new QLabel(this))
    , m_note(new QLabel(this))
{
    setObjectName(QStringLiteral("CMSGDlg"));
    setFrameShape();
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setTextFormat(Qt::PlainText);
    QFont small = m_note->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    m_note->setFont(small);
    m_note->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 8, 8);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_note, 0, Qt::AlignRight | Qt::AlignBottom);
    // About 171 x 35 dialog units.
    setMinimumSize(260, 56);
    TranslateWindow(this);
}

void CMSGDlg::setFrameShape()
{
    // A style sheet selector writes the namespace's :: as --. Naming the class keeps the border
    // off the labels inside.
    setStyleSheet(QStringLiteral("kv--CMSGDlg { border: 2px solid palette(mid); }"));
}

void CMSGDlg::SetMessage(const QString& text)
{
    m_message->setText(text);
}

QString CMSGDlg::message() const
{
    return m_message->text();
}

void CMSGDlg::SetNote(const QString& text)
{
    m_note->setText(text);
}

void CMSGDlg::CentreOver(const QRect& rect)
{
    // Sized first, since the move below depends on the final size.
    adjustSize();
    QRect mine = frameGeometry();
    mine.moveCenter(rect.center());
    move(mine.topLeft());
}

} // namespace kv
