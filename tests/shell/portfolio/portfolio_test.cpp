/*
 * Tests the portfolio functions without a dialog or browser: listing entries, expanding and
 * writing the page, reading descriptions and deleting an entry. The fixture uses tiny templates,
 * so the whole page can be compared as one string. Project files hold just a header, which is all
 * the page needs. The deletion test uses symbolic links to check that nothing outside the
 * portfolio is touched.
 */
#include "core/document/archive_version.h"
#include "core/document/project_header.h"
#include "platform/archive.h"
#include "shell/portfolio/portfolio.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string Text(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& p, const std::string& text)
{
    // Creates the missing parent folders, so callers can write into a folder that does not exist
    // yet.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A project file that holds only its header.
void WriteProject(const fs::path& path, const std::string& description)
{
    fs::create_directories(path.parent_path());
    Archive ar = Archive::forWriting(path);
    // The fields follow one another without names, so the magic number, the version and the header
    // must be written in the order in which they are read.
    ar.writeInt32(kProjectMagic);
    ar.writeInt32(kCurrentFileVersion);
    ProjectHeader header;
    header.description = description;
    serializeHeaderFields(ar, header, kCurrentFileVersion);
    ar.close();
}

class PortfolioTest : public ::testing::Test {
protected:
    PortfolioTest()
    {
        WriteText(program / "content.html", "[$(title)|$(href)|$(kvr)|$(desc)]");
        WriteText(program / "review.html", "<img src=\"$(logo)\">$(content)");
        WriteText(program / kPortfolioLogo, "GIF89a-logo");
    }
    // dir must stay first, as the two paths after it are built from it. The constructor body then
    // writes the templates into program.
    kvtest::TempDir dir;
    fs::path program = dir / "program";
    fs::path folder = PortfolioFolder(dir / "Documents");
};

TEST_F(PortfolioTest, ThePageHasOneEscapedBlockPerSubFolderWithRelativeLinks)
{
    WriteProject(PortfolioProjectPath(folder, "b <i>&\"two\""), "<script>alert(1)</script>");
    WriteProject(PortfolioProjectPath(folder, "a one"), "First & best");
    fs::create_directories(folder / "c-empty"); // no project: on the page, not in the dialog
    WriteText(folder / "loose.txt", "not a folder");

    // With true, only folders that hold a project are listed, so c-empty is missing here although
    // the page below has a block for it.
    EXPECT_EQ(ListPortfolioEntries(folder, true), (std::vector<std::string> { "a one", "b <i>&\"two\"" }));
    ASSERT_TRUE(BuildPortfolioReview(folder, program).ok);
    const std::string page = Text(folder / kPortfolioPage);
    // The same name is escaped in two ways: as text, < becomes &lt; and & becomes &amp;, while in
    // links they become %3C and %26 and a space becomes %20. Links are relative, folder/name.html
    // and folder/name.kvr, so the portfolio can be moved. loose.txt gets no block.
    EXPECT_EQ(page,
        "<img src=\"logo_blue_hand_small.gif\">"
        "[a one|a%20one/a%20one.html|a%20one/a%20one.kvr|First &amp; best]"
        "[b &lt;i&gt;&amp;&quot;two&quot;|b%20%3Ci%3E%26%22two%22/b%20%3Ci%3E%26%22two%22.html|"
        "b%20%3Ci%3E%26%22two%22/b%20%3Ci%3E%26%22two%22.kvr|&lt;script&gt;alert(1)&lt;/script&gt;]"
        "[c-empty|c-empty/c-empty.html|c-empty/c-empty.kvr|]");
    EXPECT_EQ(page.find(dir.path().string()), std::string::npos) << "no local path on the page";
    EXPECT_EQ(Text(folder / kPortfolioLogo), "GIF89a-logo");
}

// The shipped page says how recordings get into the portfolio, as the
// dialog does, naming the folder without its local path.
TEST_F(PortfolioTest, TheShippedPageSaysHowRecordingsGetIn)
{
    const fs::path shipped = fs::path(KV_SOURCE_DIR) / "data";
    // Only review.html is replaced by the shipped one; the block template stays the short one from
    // the fixture.
    fs::copy_file(shipped / "review.html", program / "review.html", fs::copy_options::overwrite_existing);
    WriteProject(PortfolioProjectPath(folder, "a one"), "");
    std::string page;
    // Expands into a string and writes no page, so the text can be searched directly.
    ASSERT_TRUE(ExpandPortfolioPage(folder, program, page).ok);
    EXPECT_NE(
        page.find("<p class=\"howto\">Projects made in the folder &quot;My Learning Portfolio&quot; are "
                  "listed here: in File &gt; New..., choose that folder as the project directory.</p>"),
        std::string::npos)
        << page;
    EXPECT_EQ(page.find("$("), std::string::npos) << "a placeholder is left";
    EXPECT_EQ(page.find(dir.path().string()), std::string::npos) << "no local path on the page";
}

TEST_F(PortfolioTest, TheLogoIsCopiedOnceAndAMissingTemplateWritesNoPage)
{
    fs::create_directories(folder);
    ASSERT_TRUE(BuildPortfolioReview(folder, program).ok);
    // A logo that is already in the folder wins over the program's, so a second build must not
    // overwrite it.
    WriteText(folder / kPortfolioLogo, "the pupil's own logo");
    ASSERT_TRUE(BuildPortfolioReview(folder, program).ok);
    EXPECT_EQ(Text(folder / kPortfolioLogo), "the pupil's own logo");

    // Removes the page of the earlier builds; otherwise the check that no page was written would
    // find the old one.
    fs::remove(folder / kPortfolioPage);
    for (const char* missing : { "content.html", "review.html" }) {
        SCOPED_TRACE(missing);
        const fs::path moved = program / (std::string(missing) + ".away");
        fs::rename(program / missing, moved);
        const FileResult r = BuildPortfolioReview(folder, program);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(missing), std::string::npos);
        EXPECT_FALSE(fs::exists(folder / kPortfolioPage));
        // Put back so that the next pass lacks one template and not two.
        fs::rename(moved, program / missing);
    }
}

TEST_F(PortfolioTest, DescriptionsOfDamagedOrForeignFilesAreEmpty)
{
    WriteProject(dir / "ok.kvr", "Described");
    EXPECT_EQ(ReadProjectDescription(dir / "ok.kvr"), "Described");
    const std::string whole = Text(dir / "ok.kvr");
    // The file is nothing but a header, so half of it ends inside the header and the description
    // cannot be read in full.
    WriteText(dir / "cut.kvr", whole.substr(0, whole.size() / 2));
    WriteText(dir / "other.kvr", "not a project at all");
    for (const char* name : { "cut.kvr", "other.kvr", "missing.kvr" })
        EXPECT_EQ(ReadProjectDescription(dir / name), "") << name;
}

TEST_F(PortfolioTest, DeleteRemovesTheEntryButNeverFollowsALinkOutOfThePortfolio)
{
    const fs::path outside = dir / "outside";
    WriteText(outside / "precious.txt", "keep me");
    WriteProject(PortfolioProjectPath(folder, "demo"), "");
    // Two different traps: a link inside an entry, and an entry that is itself a link. In both
    // cases the link must go and its target must stay.
    fs::create_directory_symlink(outside, folder / "demo" / "link-out");
    fs::create_directory_symlink(outside, folder / "linked");

    ASSERT_TRUE(DeletePortfolioEntry(folder, "demo").ok);
    EXPECT_FALSE(fs::exists(folder / "demo"));
    ASSERT_TRUE(DeletePortfolioEntry(folder, "linked").ok);
    // symlink_status looks at the link itself. A plain exists() follows it and would also report
    // false for a link left behind with its target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "linked")));
    EXPECT_EQ(Text(outside / "precious.txt"), "keep me");

    // A name must be a single folder directly inside the portfolio. "." would be the portfolio
    // itself, ".." and "../outside" lead out of it, and joining an absolute path such as "/tmp"
    // drops the portfolio folder altogether. "demo" was deleted above, so an entry that does not
    // exist is an error too.
    for (const char* bad : { "", ".", "..", "../outside", "/tmp", "demo" })
        EXPECT_FALSE(DeletePortfolioEntry(folder, bad).ok) << bad;
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
}

} // namespace
} // namespace kv
