/*
 * Builds a dialog that shows a crash report's text and hands the report on to a mail program. The
 * text goes into a read-only edit, while the path is only kept until OnSendEmail() needs it. That
 * slot chooses between a new mail and a folder, and both ways end in accept(); Cancel ends in
 * reject(), so the dialog's result tells the two apart.
 */
#include "shell/widgets/report_error_dlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/app_services.h"
#include "shell/commands/widgets/open_in_browser.h"
#include "shell/crash/report_mail.h"
#include "shell/widgets/translate_widgets.h"

namespace kv {

CReportErrorDlg::CReportErrorDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // No title bar shows it, but the window manager's task list does.
    setWindowTitle(QStringLiteral("Restart Kelvaro"));
    setObjectName(QStringLiteral("CReportErrorDlg"));
    // 224 x 148 dialog units at the usual 8-point dialog font.
    setMinimumSize(336, 240);

    auto* heading = new QLabel(QStringLiteral("Restart Kelvaro"), this);
    heading->setObjectName(QStringLiteral("headingLabel"));

    auto* suggest = new QLabel(QStringLiteral("Suggest:"), this);
    suggest->setObjectName(QStringLiteral("suggestLabel"));
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    suggest->setFont(bold);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("errorIcon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(iconSize));

    auto* request = new QLabel(
        QStringLiteral("Please send the error text below, together with the version of Kelvaro, by e-mail "
                       "to whoever supports your copy of Kelvaro."),
        this);
    request->setObjectName(QStringLiteral("requestLabel"));
    request->setWordWrap(true);

    m_reportEdit = new QPlainTextEdit(this);
    m_reportEdit->setObjectName(QStringLiteral("reportEdit"));
    m_reportEdit->setReadOnly(true);
    // Long lines scroll sideways instead of wrapping, which would break up the columns the fixed
    // font lines up.
    m_reportEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_reportEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); // registers line up

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto* sendEmail = new QPushButton(QStringLiteral("&Send Email..."), this);
    sendEmail->setObjectName(QStringLiteral("sendEmailButton"));
    // Push buttons in a dialog are auto-default, so a focused one would answer Enter. With that
    // off here and Cancel as the default, Enter does not open a mail.
    sendEmail->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setDefault(true);
    connect(sendEmail, &QPushButton::clicked, this, &CReportErrorDlg::OnSendEmail);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* requestRow = new QHBoxLayout;
    requestRow->addWidget(icon, 0, Qt::AlignTop);
    requestRow->addWidget(request, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(sendEmail);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(suggest);
    layout->addLayout(requestRow);
    layout->addWidget(m_reportEdit, 1);
    layout->addWidget(separator);
    layout->addLayout(buttons);

    TranslateWindow(this);
}

// Works on a copy because the argument is const: "a\r\nb" becomes "a\nb".
void CReportErrorDlg::setReportText(const QString& text)
{
    // Reports separate their lines with "\r\n"; the edit wants "\n".
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_reportEdit->setPlainText(lines);
}

// Reads the edit, so lines come back separated by "\n" even when the report was set with "\r\n".
QString CReportErrorDlg::reportText() const
{
    return m_reportEdit->toPlainText();
}

void CReportErrorDlg::OnSendEmail()
{
    // Override cursors stack, so this one needs exactly one restore; keep early returns out of the
    // lines between.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!MailReport(m_reportPath)) {
        // absolutePath() drops the file name: "/data/r.txt" gives "/data". An empty path names no
        // folder, so the default data folder is opened instead.
        const QString folder = m_reportPath.isEmpty() ? QString::fromStdString(defaultDataFolder().string())
                                                      : QFileInfo(m_reportPath).absolutePath();
        OpenInBrowser(folder);
    }
    QApplication::restoreOverrideCursor();
    accept();
}

} // namespace kv
