/*
 * Builds a portfolio page from the real templates and loads it in a browser, to prove that names
 * and descriptions full of special characters survive both HTML and URLs. The test writes two
 * header-only projects with a stub movie page each, builds the page, and runs a script that
 * reports what the browser saw as JSON. The remaining checks read that report.
 */
#include "core/document/archive_version.h"
#include "core/document/project_header.h"
#include "platform/archive.h"
#include "shell/portfolio/portfolio.h"
#include "support/swf_oracles.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// The page built from the program's own templates opens in chromium without
// errors, shows each recording's values as text, and its links reach the
// recordings' pages through the server.
TEST(PortfolioPageBrowser, ThePageOpensCleanlyAndItsLinksReachTheMoviePages)
{
    // Comes first so that nothing is written or built when the web checks are not available.
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::TempDir dir;
    const fs::path folder = PortfolioFolder(dir / "Documents");
    // Each character can break something: a bare # would cut a link short, < and & would be read
    // as markup, and a quote could end an attribute. The % in the other name would start a URL
    // escape.
    const std::string tricky = "Lesson #1 <b>&\"two\"";
    for (const auto& [name, description] :
        { std::pair<std::string, std::string> { tricky, "<script>alert(1)</script>" },
            { "Fractions 100%", "Adding & taking away" } }) {
        fs::create_directories(folder / name);
        Archive ar = Archive::forWriting(PortfolioProjectPath(folder, name));
        ar.writeInt32(kProjectMagic);
        ar.writeInt32(kCurrentFileVersion);
        ProjectHeader header;
        header.description = description;
        serializeHeaderFields(ar, header, kCurrentFileVersion);
        // Closed before the page is built, since the build reads the description back from this
        // file.
        ar.close();
        // Gives the entry's link a target; without this file the request could not return 200.
        std::ofstream(folder / name / (name + ".html")) << "<!DOCTYPE html><title>movie</title>";
    }
    ASSERT_TRUE(BuildPortfolioReview(folder, fs::path(KV_SOURCE_DIR) / "data").ok);

    const kvtest::ProcessResult r
        = kvtest::runWebScript("portfolio_page.mjs", { "--page", (folder / kPortfolioPage).string() });
    ASSERT_TRUE(r.ok()) << r.err;
    // Text that is not JSON gives an empty object, for which the next three checks would pass. The
    // count of two entries is what catches that.
    const QJsonObject out = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_TRUE(out["consoleErrors"].toArray().isEmpty()) << r.out;
    EXPECT_TRUE(out["blocked"].toArray().isEmpty()) << r.out;
    EXPECT_EQ(out["scripts"].toInt(), 0) << "no description becomes a script";
    const QJsonArray entries = out["entries"].toArray();
    ASSERT_EQ(entries.size(), 2);
    // The page is sorted by name, so the recording written second comes first.
    EXPECT_EQ(entries[0].toObject()["title"].toString(), "Fractions 100%");
    EXPECT_EQ(entries[1].toObject()["title"].toString().toStdString(), tricky);
    EXPECT_EQ(entries[1].toObject()["desc"].toString(), "<script>alert(1)</script>");
    for (const auto& e : entries)
        EXPECT_EQ(e.toObject()["status"].toInt(), 200) << e.toObject()["href"].toString().toStdString();
    const QJsonArray images = out["images"].toArray();
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images[0].toObject()["loaded"].toBool()) << "the logo";
}

} // namespace
} // namespace kv
