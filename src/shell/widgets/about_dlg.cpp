#include "shell/widgets/about_dlg.h"

#include "shell/widgets/translate_widgets.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

const char* const CAboutDlg::kWebsite = "https://kelvaro.example/";
const char* const CAboutDlg::kSupportMail = "support@kelvaro.example";

CAboutDlg::CAboutDlg(const QString& version, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("About Kelvaro"));

    auto* icon = new QLabel(this);
    const QIcon appIcon = QApplication::windowIcon();
    icon->setPixmap((appIcon.isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation) : appIcon)
                        .pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("Kelvaro"), this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    name->setFont(bold);
    auto* versionLabel = new QLabel(QStringLiteral("Version:"), this);
    auto* versionText = new QLabel(this);
    versionText->setObjectName(QStringLiteral("version"));
    versionText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* notice = new QLabel(QStringLiteral("A screen recorder and presentation maker."), this);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    auto* legal
        = new QLabel(QStringLiteral("This program is provided as is, without warranty of any kind."), this);
    legal->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* website = new QPushButton(QStringLiteral("&Website..."), this);
    auto* support = new QPushButton(QStringLiteral("&Support..."), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(website, &QPushButton::clicked, this, &CAboutDlg::OnWebsite);
    connect(support, &QPushButton::clicked, this, &CAboutDlg::OnSupport);

    auto* text = new QGridLayout;
    text->addWidget(name, 0, 0, 1, 2);
    text->addWidget(versionLabel, 1, 0);
    text->addWidget(versionText, 1, 1);
    text->addWidget(notice, 2, 0, 1, 2);
    text->setColumnStretch(1, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(website);
    buttons->addWidget(support);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(text, 1);
    top->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(separator);
    layout->addWidget(legal);

    TranslateWindow(this);
    // The version is no text to translate.
    versionText->setText(version);
}

void CAboutDlg::OnWebsite()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebsite)));
}

void CAboutDlg::OnSupport()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QString::fromLatin1(kSupportMail)));
    QApplication::restoreOverrideCursor();
}

} // namespace kv
