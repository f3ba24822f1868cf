/*
 * Checks the web pages written beside an exported movie, from single text functions up to real
 * browsers. The first tests cover placeholder expansion, escaping, the key table and the errors of
 * page writing, using templates and files in a temporary folder. The browser tests export a
 * synthetic project, write the player files and the page, load the page, and compare screenshots
 * with the colours the project was painted with. The last test interrupts the replacement of one
 * page by another at each step and checks which movie the remaining scripts give. Program folder
 * and translations reach the code through installed fake services, which must outlive each call.
 */
#include "export/html_page.h"

#include "core/imaging/act_palette.h"
#include "export/page_player.h"
#include "export_runs.h"
#include "movie_scripts.h"
#include "platform/app_services.h"
#include "playbar_looks.h"
#include "support/fake_app_services.h"
#include "support/file_size_limit.h"
#include "support/scoped_env.h"
#include "support/swf_oracles.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Reads in binary, so that movies as well as pages compare byte for byte. A file that cannot be
// opened gives an empty string and no error.
std::string readText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeText(const fs::path& p, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the caller goes on.
    std::ofstream(p, std::ios::binary) << text;
}

// Program folder of the test's choosing and a translation table of one entry.
class FakeServices {
public:
    // The guard is built from the services and declared after them. It is therefore set up once
    // they exist and destroyed while they are still there; swapping the two members would break
    // both.
    explicit FakeServices(fs::path programFolder)
        : m_services(std::move(programFolder))
        , m_guard(m_services)
    {
        // The translated text carries markup, so a page key that skipped escaping would show it.
        m_services.setTranslation("Preview", "Vorschau <b>&</b>");
    }

private:
    kvtest::FakeAppServices m_services;
    kvtest::ScopedAppServices m_guard;
};

TEST(HtmlPage, ExpandPlaceholdersTable)
{
    // A key may have up to 64 characters. The longer one is left out of the table, and the cases
    // below expect it to be treated like an unknown key.
    const std::string key64(64, 'k'), key65(65, 'k');
    const PlaceholderTable keys
        = { { "width", "640" }, { "js", "movie.js" }, { key64, "long" }, { "self", "$(width)" } };
    struct Case {
        std::string text, expected;
    };
    // An unknown, empty, overlong or unclosed key loses just its dollar sign, and the rest stays
    // as text. A dollar not followed by a bracket is kept, so "$$(width)" keeps the first dollar
    // and expands what follows.
    const Case cases[] = {
        { "$(width)px", "640px" },
        { "$(nokey)", "(nokey)" },
        { "costs $5", "costs $5" },
        { "ends with $(", "ends with (" },
        { "ends with $", "ends with $" },
        { "unclosed $(width", "unclosed (width" },
        { "$(" + key64 + ")", "long" },
        { "$(" + key65 + ")", "(" + key65 + ")" },
        { "a$(width)$(width)b", "a640640b" },
        { "$$(width)", "$640" },
        { "$()", "()" },
        { "<script src=\"$(js)\"></script> $(js)", "<script src=\"movie.js\"></script> movie.js" },
        { "$(self)", "$(width)" }, // values are not expanded again
        { "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpandPlaceholders(c.text, keys), c.expected);
    }
}

TEST(HtmlPage, EscapingAndEncoding)
{
    EXPECT_EQ(HtmlEscape("<script>alert('x')</script> & \"q\""),
        "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
    // Bytes outside ASCII pass through unchanged; the page declares UTF-8, so they need no
    // entities.
    EXPECT_EQ(HtmlEscape("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(UrlEncode("my movie \"1\".swf"), "my%20movie%20%221%22.swf");
    // Slash, question mark, hash and ampersand are encoded as well, so the function suits a single
    // file name and not a whole path or address.
    EXPECT_EQ(UrlEncode("a/b?c#d&e"), "a%2Fb%3Fc%23d%26e");
    // The letter is two bytes in UTF-8, C3 and A9, and each is encoded separately. The four marks
    // after it are left alone.
    EXPECT_EQ(UrlEncode("\xC3\xA9-_.~"), "%C3%A9-_.~");
}

TEST(HtmlPage, KeysOfSwfAndGifPages)
{
    kvtest::TempDir dir;
    FakeServices services(dir.path());
    // The page prints its time in local time, so the zone is fixed; tzset makes the C library take
    // up the changed variable.
    kvtest::ScopedEnv utc("TZ", "UTC");
    ::tzset();
    // 5000 bytes are 4.88 units of 1024, and the expected "4k" shows that the size is cut, not
    // rounded.
    writeText(dir / "demo.swf", std::string(5000, 'x'));
    HtmlPageMovie movie { 640, 480, 2, "Line <one>", "A & B" };
    const std::time_t when = 1765541005; // Fri Dec 12 12:03:25 2025 UTC

    PlaceholderTable swf = HtmlPageKeys(movie, dir / "demo.swf", 1, when);
    // The count is checked before the lookups, because reading a missing key with [] would add an
    // empty entry to the table.
    EXPECT_EQ(swf.size(), 13u);
    EXPECT_EQ(swf["width"], "640");
    EXPECT_EQ(swf["height"], "512") << "the play bar of style 2 adds 32";
    EXPECT_EQ(swf["src"], "demo.swf");
    EXPECT_EQ(swf["quality"], "quality:high");
    EXPECT_EQ(swf["size"], "size:4k");
    EXPECT_EQ(swf["title"], "Vorschau &lt;b&gt;&amp;&lt;/b&gt;") << "translated texts are escaped too";
    EXPECT_EQ(swf["charset"], "charset=UTF-8");
    EXPECT_EQ(swf["name"], "project:demo");
    EXPECT_EQ(swf["desc"], "Line &lt;one&gt;");
    EXPECT_EQ(swf["author"], "A &amp; B");
    EXPECT_EQ(swf["time"], "Fri Dec 12 12:03:25 2025\n");
    EXPECT_EQ(swf["js"], "demo.js");

    // Style 3 has a bar of 30 pixels, so 480 becomes 510. Quality 0 gives the low setting where 1
    // gave the high one.
    movie.playbarStyle = 3;
    EXPECT_EQ(HtmlPageKeys(movie, dir / "demo.swf", 0, when)["height"], "510");
    EXPECT_EQ(HtmlPageKeys(movie, dir / "demo.swf", 0, when)["quality"], "quality:low");
    // A GIF page has no play bar, so its height stays 480 even with style 3 set. The missing file
    // leaves the size empty instead of failing, and thirty days after 12 December is 11 January.
    PlaceholderTable gif = HtmlPageKeys(movie, dir / "missing.gif", kGifPageQuality, when + 86400 * 30);
    EXPECT_EQ(gif["height"], "480");
    EXPECT_EQ(gif["quality"], "quality:low");
    EXPECT_EQ(gif["size"], "size:");
    EXPECT_EQ(gif["time"], "Sun Jan 11 12:03:25 2026\n");
}

TEST(HtmlPage, OurTemplateGivesAPageThatLoadsThePlayer)
{
    kvtest::TempDir dir;
    // The program folder is the source tree's data folder, so the real preview.htm is expanded
    // here and not a stand-alone sample.
    FakeServices services(fs::path(KV_SOURCE_DIR) / "data");
    writeText(dir / "My Movie.swf", std::string(3000, 'x'));
    // The movie's name has a space, and both texts contain markup or quotes, so each needs the
    // right treatment for its place: percent encoding in addresses and entities in text.
    HtmlPageMovie movie { 320, 240, 1, "<script>alert(1)</script><img src=x onerror=alert(2)>", "\"Eve\"" };

    FileResult r = WriteHtmlPage(movie, dir / "My Movie.swf", dir / "My Movie.html", "preview.htm", 1);
    ASSERT_TRUE(r) << r.error;
    const std::string page = readText(dir / "My Movie.html");
    EXPECT_EQ(page.find("$("), std::string::npos) << "every placeholder is known";
    EXPECT_NE(page.find("loadScript(\"ruffle/ruffle.js\""), std::string::npos);
    EXPECT_NE(page.find("loadPart(\"My%20Movie.js\")"), std::string::npos);
    EXPECT_EQ(page.find("://"), std::string::npos) << "the page loads nothing from another address";
    // The page also shows embedding code for the reader to copy, so here the tag itself has to
    // appear escaped.
    EXPECT_NE(page.find("&lt;embed src=&quot;My%20Movie.swf&quot;"), std::string::npos);
    EXPECT_NE(page.find("\"320px\""), std::string::npos);
    // The height is that of the movie plus the bar of style 1: 240 + 32 = 272.
    EXPECT_NE(page.find("\"272px\""), std::string::npos);
    EXPECT_NE(page.find("charset=UTF-8"), std::string::npos);
    EXPECT_EQ(page.find("alert(1)</script>"), std::string::npos);
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);

    // The GIF itself does not exist at this point; writing its page needs just the name and the
    // size. The height is 240, without a bar.
    r = WriteGifHtmlPage(movie, dir / "My Movie.gif", dir / "gif.html");
    ASSERT_TRUE(r) << r.error;
    const std::string gifPage = readText(dir / "gif.html");
    EXPECT_EQ(gifPage.find("$("), std::string::npos);
    EXPECT_NE(gifPage.find("<img src=\"My%20Movie.gif\" width=\"320\" height=\"240\""), std::string::npos);
}

TEST(HtmlPage, PagesThatCannotBeMadeAreReported)
{
    kvtest::TempDir dir;
    FakeServices services(dir.path());
    // With the empty description below, this template expands to nothing. It tests an empty page,
    // as opposed to the empty template in the next line.
    writeText(dir / "only_desc.htm", "$(desc)");
    writeText(dir / "empty.htm", "");
    writeText(dir / "ok.htm", "<p>$(width)</p>");
    const HtmlPageMovie movie { 100, 50, 0, "", "" };
    fs::create_directory(dir / "taken.html");
    // An earlier page that the failing write must leave as it was.
    writeText(dir / "old.html", "old page");

    struct Case {
        const char* name;
        std::string templateName;
        fs::path page;
    };
    // The movie file is missing in all five cases, but that is not what makes them fail: the
    // successful write at the end of the test has no movie either.
    const Case cases[] = {
        { "missing template", "none.htm", dir / "a.html" },
        { "empty template", "empty.htm", dir / "b.html" },
        { "empty page", "only_desc.htm", dir / "old.html" },
        { "missing folder", "ok.htm", dir / "no" / "such" / "c.html" },
        { "a folder in the way", "ok.htm", dir / "taken.html" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileResult r = WriteHtmlPage(movie, dir / "m.swf", c.page, c.templateName, 1);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error.empty());
    }
    EXPECT_FALSE(fs::exists(dir / "a.html"));
    EXPECT_FALSE(fs::exists(dir / "b.html"));
    // The old text is still there, so an empty result is refused before the existing file is
    // replaced.
    EXPECT_EQ(readText(dir / "old.html"), "old page");
    EXPECT_TRUE(fs::is_directory(dir / "taken.html"));

    // The same target accepts a good template, which shows that replacing a page works and that
    // the refusal above came from the empty content.
    ASSERT_TRUE(WriteHtmlPage(movie, dir / "m.swf", dir / "old.html", "ok.htm", 1));
    EXPECT_EQ(readText(dir / "old.html"), "<p>100</p>");
}

// What a page test in a browser stands on: a folder of its own, the build's
// program folder (our template, bars and player), the test objects and the
// "windows" palette.
struct PageTestGround {
    // The members are complete before this body runs, so the palette is selected with the services
    // and test objects already in place.
    PageTestGround() { act_palette_select("windows"); }
    kvtest::TempDir dir;
    kvtest::FakeAppServices services;
    kvtest::ScopedAppServices installed { services };
    kvtest::ScopedTestObjects objects;
};

// The page of an exported movie, written from our template with the player
// and the movie's script beside it, plays the movie in chromium and in
// firefox without the internet, from a web server and straight from the
// disk: the picture where it stops, the bar below it, and the project's texts
// as plain text. The player beside it is small enough to upload with a page.
TEST(HtmlPage, ThePageOfAnExportedMovieShowsItPlayingFromAServerAndFromTheDisk)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    PageTestGround ground;
    const kvtest::TempDir& dir = ground.dir;
    kvtest::FakeAppServices& services = ground.services;
    constexpr int kW = 160, kH = 120;
    kvtest::SyntheticProject p(kW, kH, kvtest::paletteColours());
    // Ten frames 100 ms apart, each painting the whole canvas differently, so a screenshot tells
    // which frame is showing.
    for (uint32_t n = 0; n < 10; ++n)
        p.addFrame({ n * 100, { { { 0, 0, kW, kH }, n + 1 } } });
    // The movie stops at 500 ms, which is frame 500 / 100 = 5. The shot is asked for at 1500 ms,
    // well after the stop, so its exact moment does not matter.
    p.doc->stop_flags = { 500 };
    p.doc->control_bar_style = 1;
    // If the description ran as a script it would change the page's title, which is checked after
    // loading along with the visible text.
    p.doc->description = "<script>document.title = 'script ran'</script> & more";
    p.doc->author = "A <b>bold</b> author";

    const fs::path swf = dir / "my movie.swf", page = dir / "my movie.html";
    const ExportResult exported = kvtest::exportProject(p, swf);
    ASSERT_TRUE(exported.ok()) << exported.error;
    const FileResult files = WritePagePlayerFiles(services.GetProgramFolder(), swf);
    ASSERT_TRUE(files) << files.error;
    // The bar style is taken from the export's result, since the page's height has to fit the bar
    // the movie really has.
    const HtmlPageMovie movie { kW, kH, exported.playbarStyle, p.doc->description, p.doc->author };
    const FileResult written = WriteHtmlPage(movie, swf, page, "preview.htm", 1);
    ASSERT_TRUE(written) << written.error;

    uintmax_t playerBytes = 0;
    for (const auto& e : fs::directory_iterator(dir / "ruffle")) {
        playerBytes += e.file_size();
        EXPECT_NE(e.path().extension(), ".wasm") << "the module travels compressed, in its script";
    }
    // The limit is 8 * 1024 * 1024 = 8388608 bytes for all the player's files together.
    EXPECT_LE(playerBytes, 8u << 20);

    // Firefox is optional: its runs are left out if it is missing, and the reason is kept for the
    // skip message at the end.
    std::string noFirefox;
    const bool firefox = kvtest::firefoxAvailable(&noFirefox);
    for (kvtest::PageBrowser browser : { kvtest::PageBrowser::Chromium, kvtest::PageBrowser::Firefox })
        for (kvtest::PageVia via : { kvtest::PageVia::Http, kvtest::PageVia::File }) {
            if (browser == kvtest::PageBrowser::Firefox && !firefox)
                continue;
            const std::string name
                = std::string(browser == kvtest::PageBrowser::Firefox ? "firefox-" : "chromium-")
                + (via == kvtest::PageVia::Http ? "http" : "file");
            SCOPED_TRACE(name);
            const kvtest::SwfPlayResult run = kvtest::playPage(page, { 640, 600 }, { 1500 }, {},
                kvtest::keptShots("page-" + name), kvtest::kBrowserCheckLimitMs, via, browser);
            ASSERT_TRUE(run.ok) << run.error;
            // The message after << is evaluated just when the check fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(run.blocked.empty()) << run.blocked.front();
            EXPECT_TRUE(run.consoleErrors.empty()) << run.consoleErrors.front();
            const QImage& shot = run.images.at(0);
            const kvtest::PlaybarLook& look = kvtest::kPlaybarLooks[0];
            ASSERT_EQ(shot.size(), QSize(kW, kH + look.height)) << "the player has the page's size";
            int different = 0; // from the frame where the movie stops
            // Compares each pixel of the picture area with the paint of frame 5. The mask drops
            // the alpha byte, which the painted colours do not carry.
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    different
                        += (shot.pixel(x, y) & 0xFFFFFF) != paintAt(p.frames[5].blocks[0], p.colours, x, y);
            EXPECT_EQ(different, 0) << run.pngs.at(0);
            // Samples the bar in its second row, halfway across, so that a missing or shifted bar
            // is noticed.
            EXPECT_TRUE(kvtest::NearColour(shot.pixel(kW / 2, kH + 1), look.background));

            EXPECT_NE(run.pageTitle, "script ran");
            EXPECT_NE(
                run.pageText.find("<script>document.title = 'script ran'</script> & more"), std::string::npos)
                << run.pageText;
            EXPECT_NE(run.pageText.find("A <b>bold</b> author"), std::string::npos);
        }
    // Placed after the loop, so the chromium results still count; the test is then reported as
    // skipped and not as fully passed.
    if (!firefox)
        GTEST_SKIP() << "played in chromium only: " << noFirefox;
}

// A frame of the whole canvas in pixels of random colours, which no
// compressor shrinks: about 4 MB of the movie at 1200 × 850.
void addNoiseFrame(kvtest::SyntheticProject& p, uint32_t time, std::mt19937& random)
{
    // The frame goes straight into the document and not into the project's own list of painted
    // frames. That list's first entry therefore still describes the first picture, which the
    // callers compare with later.
    const Rect canvas = p.doc->canvas_rect;
    SurfacePtr s = surface_alloc(canvas.width(), canvas.height(), 24, 0xFF0000, 0xFF00, 0xFF);
    // Goes row by row through row(y), because rows may be padded; the end pointer covers width * 3
    // bytes of pixels and leaves any padding alone.
    for (int y = 0; y < canvas.height(); ++y)
        for (uint8_t *px = s->row(y), *end = px + canvas.width() * 3; px < end; px += 3) {
            // One random number supplies the three colour bytes, and its top byte is unused. The
            // generator is passed by reference, so each frame continues the sequence and differs
            // from the one before.
            const uint32_t v = random();
            px[0] = uint8_t(v), px[1] = uint8_t(v >> 8), px[2] = uint8_t(v >> 16);
        }
    auto item = std::make_unique<rect_item>();
    item->time = time;
    item->count = 1;
    item->kinds[0] = BLOCK_PACKED;
    item->rects[0] = canvas;
    item->data[0] = lossless_encode(*s, PACK_LZO);
    p.doc->frames.push_back(std::move(item));
    // Moves the end forward if needed, so that the added frame does not lie after the end of the
    // recording.
    p.doc->end_time = std::max(p.doc->end_time, time);
}

// The page of a movie of more than 50 MB, opened from the disk, shows its
// heading, the player's place and its loading sign with how much of the movie
// has arrived before it asks for the player or the movie, and then the
// movie's first picture, in chromium and in firefox.
TEST(HtmlPage, ALargeMoviesPageShowsItsLoadingSignAtOnceAndThenTheFirstPicture)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    PageTestGround ground;
    const kvtest::TempDir& dir = ground.dir;
    kvtest::FakeAppServices& services = ground.services;
    constexpr int kW = 1200, kH = 850;
    kvtest::SyntheticProject p(kW, kH, kvtest::paletteColours());
    p.addFrame({ 0, { { { 0, 0, kW, kH }, 7 } } });
    // A fixed seed gives the same pictures, and so the same movie, on each run.
    std::mt19937 random(76);
    // Fifteen frames of about 4 MB each make roughly 60 MB, enough for the size asserted below.
    for (uint32_t n = 1; n <= 15; ++n)
        addNoiseFrame(p, n * 100, random);
    p.doc->stop_flags = { 0 }; // the first picture stays

    const fs::path swf = dir / "large movie.swf", page = dir / "large movie.html";
    const ExportResult exported = kvtest::exportProject(p, swf);
    ASSERT_TRUE(exported.ok()) << exported.error;
    ASSERT_GE(fs::file_size(swf), uintmax_t(50'000'000));
    ASSERT_TRUE(WritePagePlayerFiles(services.GetProgramFolder(), swf));
    ASSERT_TRUE(WriteHtmlPage({ kW, kH, exported.playbarStyle, "", "" }, swf, page, "preview.htm", 1));
    // Takes the first entry of the folder, which relies on a single export having written there; a
    // second one could leave another entry.
    const fs::path parts = fs::directory_iterator(dir / "large movie_parts")->path(); // this export's
    ASSERT_GT(std::distance(fs::directory_iterator(parts), fs::directory_iterator()), 10);

    std::string noFirefox;
    const bool firefox = kvtest::firefoxAvailable(&noFirefox);
    for (kvtest::PageBrowser browser : { kvtest::PageBrowser::Chromium, kvtest::PageBrowser::Firefox }) {
        if (browser == kvtest::PageBrowser::Firefox && !firefox)
            continue;
        const std::string name = browser == kvtest::PageBrowser::Firefox ? "firefox" : "chromium";
        SCOPED_TRACE(name);
        const kvtest::PageLoadResult run = kvtest::loadPage(page, { kW + 100, kH + 200 },
            kvtest::keptShots("large-page-" + name), kvtest::PageVia::File, browser);
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_TRUE(run.blocked.empty()) << run.blocked.front();
        EXPECT_TRUE(run.consoleErrors.empty()) << run.consoleErrors.front();
        // The sign is on the screen within a second, before the page asks
        // for anything: the page alone is a few kilobytes.
        ASSERT_GE(run.signMs, 0) << "the loading sign never showed";
        EXPECT_LT(run.signMs, 1000);
        ASSERT_FALSE(run.scripts.empty());
        // Each script must have been requested later than the sign appeared; one request before it
        // would mean that the page kept the reader waiting for it.
        for (const auto& [src, ms] : run.scripts)
            EXPECT_GT(ms, run.signMs) << src << " was asked for before the sign showed";
        // It counts the megabytes as they arrive.
        const std::regex partly(R"(([0-9.]+) / ([0-9.]+) MB)");
        int counts = 0;
        // Counts just the texts where the two numbers differ. A text such as "52.0 / 52.0 MB"
        // shows a finished load and says nothing about progress on the way.
        for (const std::string& text : run.signTexts)
            if (std::smatch m; std::regex_match(text, m, partly) && m[1] != m[2])
                ++counts;
        EXPECT_GE(counts, 1) << "the sign showed no count of what had arrived";
        // After the last part it says what the page waits for, until the
        // picture shows.
        ASSERT_FALSE(run.signTexts.empty());
        const std::string last = run.signTexts.back();
        EXPECT_TRUE(last.starts_with("Starting the movie") || last.starts_with("Preparing the player"))
            << last;
        EXPECT_FALSE(std::regex_match(last, partly)) << last;
        EXPECT_GT(run.loadedMs, run.signMs);
        // The first picture, in place of the sign, above the movie's bar.
        ASSERT_EQ(run.image.size(), QSize(kW, kH + GetPlaybarHeight(exported.playbarStyle)));
        int different = 0;
        // Looks at every seventh pixel in both directions, 172 by 122 = 20984 points, instead of
        // the full million or so.
        for (int y = 0; y < kH; y += 7)
            for (int x = 0; x < kW; x += 7)
                different
                    += (run.image.pixel(x, y) & 0xFFFFFF) != paintAt(p.frames[0].blocks[0], p.colours, x, y);
        EXPECT_EQ(different, 0) << run.png;
    }
    if (!firefox)
        GTEST_SKIP() << "loaded in chromium only: " << noFirefox;
}

// An older page of a movie of two parts, and a larger movie's page written
// over it that fails at each step, by a full disk or a kill: the page left
// behind names scripts that give the old movie or the new one, whole, and
// on each side of the switch it plays that movie in chromium.
TEST(PageLeftBehind, AWriteThatFailsOrIsKilledAtAnyStepLeavesTheOldMovieOrTheNewOneWhole)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    PageTestGround ground;
    const kvtest::TempDir& dir = ground.dir;
    kvtest::FakeAppServices& services = ground.services;
    constexpr int kW = 640, kH = 480;
    // Two movies whose first pictures differ.
    struct Movie {
        fs::path swf;
        kvtest::BlockPaint first; // its first picture
        std::vector<uint32_t> colours;
        int playbarStyle = 0;
    };
    Movie movies[2];
    // One generator serves both movies, so their noise frames differ as well as their first
    // pictures.
    std::mt19937 random(82);
    // The old movie gets paint 3 and five noise frames, the new one paint 7 and six. Their first
    // pictures can be told apart on the screen and their bytes in the scripts.
    for (int i = 0; i < 2; ++i) {
        kvtest::SyntheticProject p(kW, kH, kvtest::paletteColours());
        p.addFrame({ 0, { { { 0, 0, kW, kH }, uint32_t(3 + 4 * i) } } });
        for (uint32_t n = 1; n <= uint32_t(5 + i); ++n)
            addNoiseFrame(p, n * 100, random);
        p.doc->stop_flags = { 0 };
        movies[i].swf = dir / (i == 0 ? "old.swf" : "new.swf");
        const ExportResult exported = kvtest::exportProject(p, movies[i].swf);
        ASSERT_TRUE(exported.ok()) << exported.error;
        ASSERT_GT(fs::file_size(movies[i].swf), uintmax_t(kMoviePartBytes)) << "a movie of two parts";
        // The project ends with this pass of the loop, so what the later comparisons need is
        // copied out of it.
        movies[i].first = p.frames[0].blocks[0];
        movies[i].colours = p.colours;
        movies[i].playbarStyle = exported.playbarStyle;
    }
    const fs::path site = dir / "site", movie = site / "m.swf", page = site / "m.html";
    // The movie in place, and its page's text.
    const auto putMovie = [&](const Movie& m) {
        // Both movies go under the same name, m.swf, so the second page replaces the first one's
        // files instead of standing beside them.
        fs::copy_file(m.swf, movie, fs::copy_options::overwrite_existing);
        std::string html;
        EXPECT_TRUE(HtmlPageText({ kW, kH, m.playbarStyle, "", "" }, movie, "preview.htm", 1, html));
        return html;
    };
    // The movie is copied and the page's text made before the write begins, as putMovie is an
    // argument of the call.
    const auto writePage
        = [&](const Movie& m) { return WriteSwfPage(services.GetProgramFolder(), movie, page, putMovie(m)); };

    struct Case {
        const char* what;
        const char* step; // the step that fails or is killed; none: the disk fills
        bool kill;
        bool playsNew;
        uintmax_t diskLimit = 0;
        bool inBrowser = false; // played in chromium too
    };
    // The player beside the older page is not this program's: the new page
    // replaces it, a step of its own.
    std::vector<Case> cases;
    // Five steps, each once failed and once killed, make ten cases. The movie changes over between
    // "script" and "page": a stop at the first still gives the old movie, a stop at the second
    // already the new one. The browser plays just these two, in their killed form.
    for (const bool kill : { false, true })
        for (const auto& [step, playsNew] : std::vector<std::pair<const char*, bool>> { { "player", false },
                 { "parts", false }, { "script", false }, { "page", true }, { "old parts", true } })
            cases.push_back({ step, step, kill, playsNew, 0,
                kill && (std::string(step) == "script" || std::string(step) == "page") });
    // A real full disk: at the further part, then at the first script.
    cases.push_back({ "the disk fills at the parts", nullptr, false, false, 1000 });
    // The limit applies to the size of a file. It allows for the bytes beyond the first part,
    // grown by a third as text, plus 1000 to spare: 3,000,000 such bytes give 4,001,000. The
    // further part then fits and the larger first script does not.
    cases.push_back({ "the disk fills at the first script", nullptr, false, false,
        (fs::file_size(movies[1].swf) - kMoviePartBytes) * 4 / 3 + 1000 });

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.kill ? ", killed" : ", failed"));
        // Each case starts from an empty folder with the complete old page in it, so nothing left
        // by the case before can affect it.
        fs::remove_all(site);
        fs::create_directories(site);
        ASSERT_TRUE(writePage(movies[0]));
        // The extra file makes the player's folder differ from the program's, which brings about
        // the "player" step. The disk cases go without it, since copying the player could meet the
        // limit before the parts do.
        if (c.step)
            std::ofstream(site / "ruffle" / "notes.txt") << "an older player";
        FileResult r;
        if (c.kill) {
            const std::string html = putMovie(movies[1]);
            // The write runs in a child process, so it can end in the middle while the test goes
            // on. The hook set there does not reach the parent.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SetPageWriteStepHook([&](const std::string& step) {
                    // _exit ends the process at once, without destructors or cleanup, so the files
                    // stay as a kill would leave them. Code 0 means the step was reached; 3, after
                    // the write, means it was not.
                    if (step == c.step)
                        ::_exit(0);
                    return true;
                });
                WriteSwfPage(services.GetProgramFolder(), movie, page, html);
                ::_exit(3);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "killed at its step";
        } else {
            // Done before the limit below is set, because copying the movie would itself go over
            // it.
            const std::string html = putMovie(movies[1]);
            // Returning false makes the write fail at the named step. Without a step the hook lets
            // everything pass, and the null test comes first because a string cannot be built from
            // a null pointer.
            PageWriteStep before = SetPageWriteStepHook(
                [&](const std::string& step) { return !c.step || step != std::string(c.step); });
            {
                // The limit is set just for the cases that have one and ends with this block,
                // before the checks and the later reading and writing of files. The earlier hook
                // is put back afterwards, so the next case's first write is not stopped.
                std::optional<kvtest::FileSizeLimit> limit;
                if (c.diskLimit)
                    limit.emplace(c.diskLimit);
                r = WriteSwfPage(services.GetProgramFolder(), movie, page, html);
            }
            SetPageWriteStepHook(std::move(before));
            EXPECT_FALSE(r);
            EXPECT_FALSE(r.error.empty());
            // A failed write takes its own unfinished files with it.
            for (const fs::path& folder : { site, site / "m_parts" })
                for (const auto& e : fs::directory_iterator(folder))
                    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
        }
        // Whatever was left, the page's scripts give a whole movie.
        const Movie& shown = movies[c.playsNew ? 1 : 0];
        // Joins the movie from the page's scripts and compares it with the whole file, so a mix of
        // old and new parts fails too. Comparing inside EXPECT_TRUE keeps a mismatch from printing
        // both movies.
        EXPECT_TRUE(kvtest::movieFromScripts(site / "m.js") == readText(shown.swf))
            << (c.playsNew ? "not the new movie" : "not the old movie");
        if (!c.inBrowser)
            continue;
        const kvtest::PageLoadResult run = kvtest::loadPage(page, { kW + 100, kH + 200 },
            kvtest::keptShots(std::string("page-left-") + (c.kill ? "killed-" : "failed-") + c.what));
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_TRUE(run.consoleErrors.empty()) << run.consoleErrors.front();
        int different = 0;
        // Samples a grid of 50 by 37 points, enough to tell the two first pictures apart.
        for (int y = 1; y < kH; y += 13)
            for (int x = 1; x < kW; x += 13)
                different += (run.image.pixel(x, y) & 0xFFFFFF) != paintAt(shown.first, shown.colours, x, y);
        EXPECT_EQ(different, 0) << (c.playsNew ? "the new movie" : "the old movie") << " " << run.png;
    }
}

} // namespace
} // namespace kv
