// CReportErrorDlg: shows the text of a crash report and asks the user to send
// it on by e-mail. A topmost window without a title bar: a bold "Suggest:",
// the error icon, the request, the report text, "&Send Email..." (opens a new
// mail with the report attached, or the report's folder where no mail program
// is set up, then closes) and "&Cancel".
// Runs in the report process that a crash starts. GUI thread only.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kv {

class CReportErrorDlg : public QDialog {
    Q_OBJECT
public:
    explicit CReportErrorDlg(QWidget* parent = nullptr);

    // The report file the text came from.
    void setReportPath(const QString& path) { m_reportPath = path; }
    QString reportPath() const { return m_reportPath; }

    // The report text shown in the dialog.
    void setReportText(const QString& text);
    QString reportText() const;

    // "&Send Email...": opens a new mail with the report attached in the
    // desktop's mail program; without one (or without a report file) opens
    // the folder that holds the reports. Then closes the dialog as accepted.
    void OnSendEmail();

private:
    QString m_reportPath;
    QPlainTextEdit* m_reportEdit = nullptr;
};

} // namespace kv
