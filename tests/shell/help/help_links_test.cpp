// The help command and the about box lead to the guide in the program folder,
// and the guide that the build ships has every page they open, with links
// that lead to files it ships and to no address on the network.
#include "shell/help/help_pages.h"

#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_ui.h"
#include "shell/widgets/about_dlg.h"
#include "shell/widgets/main_frame.h"
#include "support/fake_app_services.h"
#include "support/process_events.h"
#include "support/scoped_profile.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/widget_test_app.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

// The desktop's opener, first on the PATH for the test's time: it notes
// each file it is given, one a line, and ends with the given exit code (3:
// the opener found no way to show the file, as without a browser).
class FakeOpener {
public:
    explicit FakeOpener(int exitCode)
        : m_before(qgetenv("PATH"))
    {
        const std::filesystem::path script = m_folder / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log().string() << "'\nexit "
                              << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(m_folder.path().string()) + ":" + m_before);
    }
    ~FakeOpener() { qputenv("PATH", m_before); }

    // The files given so far, once `count` came (or after the wait's limit).
    QStringList opened(int count) const
    {
        QStringList files;
        kvtest::deliverEventsUntil([&] {
            QFile file(QString::fromStdString(log().string()));
            files.clear();
            if (file.open(QIODevice::ReadOnly))
                for (const QByteArray& line : file.readAll().split('\n'))
                    if (!line.isEmpty())
                        files << QUrl(QString::fromUtf8(line)).toLocalFile();
            return files.size() >= count;
        });
        return files;
    }

private:
    std::filesystem::path log() const { return m_folder / "opened.txt"; }

    kvtest::TempDir m_folder;
    QByteArray m_before;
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
    FakeOpener files(0);

    CMainFrame frame;
    QAction* help = frame.commandUi().action(ID_HELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isEnabled());
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    // Each opener runs on its own, so the test waits for one before starting
    // the next: otherwise their lines may come in any order.
    help->trigger();
    ASSERT_EQ(files.opened(1).size(), 1);

    CAboutDlg about(QStringLiteral("1.0"));
    // The first button is named for what it opens: the guide, no web site.
    // No line runs across the box.
    EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("websiteButton"))->text(),
        QStringLiteral("&User guide..."));
    for (const QFrame* frame : about.findChildren<QFrame*>())
        EXPECT_NE(frame->frameShape(), QFrame::HLine);
    int clicked = 1;
    for (const char* button : { "websiteButton", "supportButton" }) {
        auto* b = about.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
        ASSERT_EQ(files.opened(++clicked).size(), clicked) << button;
    }
    EXPECT_EQ(files.opened(3),
        QStringList({ PagePath(programFolder.path(), HelpPage::Contents),
            PagePath(programFolder.path(), HelpPage::Contents),
            PagePath(programFolder.path(), HelpPage::Support) }));
    EXPECT_TRUE(services.boxTexts().empty()) << services.boxTexts().front();
}

// When the desktop cannot show the guide, the user learns where it is (or
// where it belongs, when it is missing), to open it some other way.
TEST(HelpLinks, AGuideTheDesktopCannotShowIsNamedWithItsPath)
{
    kvtest::widgetTestApp();
    kvtest::ScopedProfile profile;
    const std::filesystem::path shipped = std::filesystem::path(KV_BINARY_DIR) / "bin" / "data";
    kvtest::TempDir empty;
    const struct {
        std::filesystem::path programFolder;
        const char* text;
    } cases[] = {
        { shipped, "The guide could not be shown in a browser. Open it from:" },
        { empty.path(), "The guide is missing. It belongs at:" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.programFolder);
        kvtest::FakeAppServices services(c.programFolder);
        kvtest::ScopedAppServices installed(services);
        FakeOpener noBrowser(3);
        CMainFrame frame;
        frame.commandUi().action(ID_HELP)->trigger();
        EXPECT_TRUE(kvtest::deliverEventsUntil([&] { return !services.boxTexts().empty(); }));
        EXPECT_EQ(services.boxTexts(),
            std::vector<std::string> {
                std::string(c.text) + "\n" + HelpPagePath(c.programFolder, HelpPage::Contents).string() });
    }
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
