// The help command and the about box lead to the guide in the program folder,
// and the guide that the build ships has every page they open, with links
// that lead to files it ships and to no address on the network.
#include "shell/help/help_pages.h"

#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/about_dlg.h"
#include "shell/widgets/main_frame.h"
#include "support/fake_app_services.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace kv {
namespace {

// Records the local files handed to the desktop instead of opening them.
class FileCatcher : public QObject {
    Q_OBJECT
public:
    FileCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

QString PagePath(const std::filesystem::path& folder, HelpPage page)
{
    return QString::fromStdString(HelpPagePath(folder, page).string());
}

TEST(HelpLinks, HelpCommandAndAboutBoxOpenTheGuidesPages)
{
    kvtest::widgetTestApp();
    kvtest::TempDir programFolder;
    kvtest::FakeAppServices services(programFolder.path());
    kvtest::ScopedAppServices installed(services);
    kvtest::ScopedProfile profile;
    FileCatcher files;

    CMainFrame frame;
    QAction* help = frame.commandUi().action(ID_HELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();

    CAboutDlg about(QStringLiteral("1.0"));
    // The first button is named for what it opens: the guide, no web site.
    // No line runs across the box.
    EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("websiteButton"))->text(),
        QStringLiteral("&User guide..."));
    for (const QFrame* frame : about.findChildren<QFrame*>())
        EXPECT_NE(frame->frameShape(), QFrame::HLine);
    for (const char* button : { "websiteButton", "supportButton" }) {
        auto* b = about.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    EXPECT_EQ(files.opened,
        QStringList({ PagePath(programFolder.path(), HelpPage::Contents),
            PagePath(programFolder.path(), HelpPage::Contents),
            PagePath(programFolder.path(), HelpPage::Support) }));
}

TEST(HelpLinks, ShippedGuideHasThePagesAndEveryLinkLeadsToAShippedFile)
{
    const std::filesystem::path programFolder = std::filesystem::path(KV_BINARY_DIR) / "bin" / "data";
    for (HelpPage page : { HelpPage::Contents, HelpPage::Support })
        EXPECT_TRUE(std::filesystem::is_regular_file(HelpPagePath(programFolder, page)))
            << HelpPagePath(programFolder, page);

    const QDir guide(QString::fromStdString((programFolder / "guide").string()));
    const QStringList pages = guide.entryList({ QStringLiteral("*.html") }, QDir::Files);
    ASSERT_GE(pages.size(), 6) << "start, record, edit, export, options, this desktop";
    const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    int links = 0;
    for (const QString& page : pages) {
        QFile file(guide.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            ++links;
            EXPECT_TRUE(QUrl(target).scheme().isEmpty())
                << page.toStdString() << ": " << target.toStdString();
            EXPECT_TRUE(QFile::exists(guide.filePath(target.section('#', 0, 0))))
                << page.toStdString() << ": " << target.toStdString();
        }
    }
    EXPECT_GT(links, pages.size());
}

} // namespace
} // namespace kv

#include "help_links_test.moc"
