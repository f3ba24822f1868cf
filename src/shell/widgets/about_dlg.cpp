/*
 * Builds the about box in its constructor and opens pages of the local user guide from two of its
 * buttons. Both button handlers go through OpenGuide, which turns a page into a path below the
 * program folder and hands it to ShowGuidePage; neither closes the box. The constructor sets
 * English texts first, translates the window, and fills in the version last.
 */
#include "shell/widgets/about_dlg.h"

#include "platform/app_services.h"
#include "shell/commands/widgets/open_in_browser.h"
#include "shell/help/help_pages.h"
#include "shell/widgets/translate_widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kv {

CAboutDlg::CAboutDlg(const QString& version, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("About Kelvaro"));

    auto* icon = new QLabel(this);
    const QIcon appIcon = QApplication::windowIcon();
    // A program without a window icon would leave the label blank, so the style's information
    // symbol stands in for it.
    icon->setPixmap((appIcon.isNull() ? style()->standardIcon(QStyle::SP_MessageBoxInformation) : appIcon)
                        .pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("Kelvaro"), this);
    QFont bold = name->font();
    bold.setBold(true);
    // Scales the label's own point size instead of fixing one, so the name follows the user's
    // font: 9 points become 12.6.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    name->setFont(bold);
    auto* versionLabel = new QLabel(QStringLiteral("Version:"), this);
    auto* versionText = new QLabel(this);
    versionText->setObjectName(QStringLiteral("version"));
    // Lets the user select the version with the mouse and copy it.
    versionText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* notice = new QLabel(QStringLiteral("A screen recorder and presentation maker."), this);

    auto* legal
        = new QLabel(QStringLiteral("This program is provided as is, without warranty of any kind."), this);
    legal->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    auto* website = new QPushButton(QStringLiteral("&Website..."), this);
    auto* support = new QPushButton(QStringLiteral("&Support..."), this);
    website->setObjectName(QStringLiteral("websiteButton"));
    support->setObjectName(QStringLiteral("supportButton"));
    // Return closes the box: a link button clicked before does not become
    // the one Return presses.
    website->setAutoDefault(false);
    support->setAutoDefault(false);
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
    // Adds one more ordinary gap above the legal text, in whatever width the current style uses.
    layout->addSpacing(layout->spacing());
    layout->addWidget(legal);

    // Has to follow the creation of the widgets above, because it works on the texts they already
    // hold.
    TranslateWindow(this);
    // The version is no text to translate.
    versionText->setText(version);
}

namespace {

// Asks for the program folder on each click, so the box keeps no path of its own.
void OpenGuide(HelpPage page)
{
    ShowGuidePage(HelpPagePath(appServices().GetProgramFolder(), page));
}

} // namespace

void CAboutDlg::OnWebsite()
{
    OpenGuide(HelpPage::Contents);
}

void CAboutDlg::OnSupport()
{
    OpenGuide(HelpPage::Support);
}

} // namespace kv
