#include "export/page_player.h"

#include "core/util/swf_callback.h"
#include "movie_scripts.h"
#include "platform/atomic_file.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <regex>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::MovieScript;
using kvtest::parseScript;

std::string readText(const fs::path& p)
{
    std::vector<uint8_t> bytes;
    return ReadWholeFile(p, bytes) ? std::string(bytes.begin(), bytes.end()) : std::string("(unreadable)");
}

TEST(PagePlayer, Base64OfTheStandardVectors)
{
    const std::pair<std::string, std::string> cases[]
        = { { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" },
              { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" }, { std::string("\xFB\xFF\x00", 3), "+/8A" } };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(Base64({ reinterpret_cast<const uint8_t*>(text.data()), text.size() }), want) << text;
}

// The program folder's player: a few named files, one of them large enough
// for a disk limit to stop its copy.
void makeProgramPlayer(const fs::path& program, const std::string& version)
{
    fs::create_directories(program / "ruffle");
    std::ofstream(program / "ruffle" / "ruffle.js") << "player " << version;
    std::ofstream(program / "ruffle" / "a.wasm.js") << "module " << version << std::string(40000, 'x');
    std::ofstream(program / "ruffle" / "LICENSE") << "licence";
}

// Every name in the folder, hidden ones too.
std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

ino_t inodeOf(const fs::path& p)
{
    struct stat st { };
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(PagePlayer, ThePlayerAndTheMoviesScriptGoBesideTheMovie)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "2");
    // An older player there, with a file the new one no longer has.
    fs::create_directories(dir / "out" / "ruffle");
    std::ofstream(dir / "out" / "ruffle" / "ruffle.js") << "an older player";
    std::ofstream(dir / "out" / "ruffle" / "b.wasm") << "an older module";
    std::ofstream(dir / "out" / "my movie.swf") << "foobar";

    const FileResult r = WritePagePlayerFiles(dir / "program", dir / "out" / "my movie.swf");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(
        namesIn(dir / "out" / "ruffle"), (std::set<std::string> { "ruffle.js", "a.wasm.js", "LICENSE" }));
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 2");
    EXPECT_EQ(readText(dir / "out" / "my movie.js"),
        "kelvaroMoviePart({ size: 6, at: 0, next: null }, \"Zm9vYmFy\");\n");
    EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string> { "ruffle", "my movie.swf", "my movie.js" }));
}

TEST(PagePlayer, PagesOfOneFolderShareOnePlayer)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "1");
    fs::create_directories(dir / "out");
    for (const char* movie : { "one.swf", "two.swf" })
        std::ofstream(dir / "out" / movie) << movie;
    ASSERT_TRUE(WritePagePlayerFiles(dir / "program", dir / "out" / "one.swf"));
    const ino_t first = inodeOf(dir / "out" / "ruffle");
    // The same player: the folder is left as it is.
    ASSERT_TRUE(WritePagePlayerFiles(dir / "program", dir / "out" / "two.swf"));
    EXPECT_EQ(inodeOf(dir / "out" / "ruffle"), first);
    // A newer program's player takes its place, for every page of the folder.
    makeProgramPlayer(dir / "program", "2");
    ASSERT_TRUE(WritePagePlayerFiles(dir / "program", dir / "out" / "one.swf"));
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 2");
    EXPECT_EQ(
        namesIn(dir / "out"), (std::set<std::string> { "ruffle", "one.swf", "one.js", "two.swf", "two.js" }));
}

// What the export asks about before it replaces the player's folder beside
// a movie: anything there but the program's own player as it is.
TEST(PagePlayer, AFolderThereThatIsNotThisPlayerIsOneToReplace)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "2");
    const fs::path movie = dir / "out" / "movie.swf";
    const fs::path there = dir / "out" / "ruffle";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool replaced;
    };
    const Case cases[] = {
        { "nothing there", [] {}, false },
        { "this player", [&] { fs::copy(dir / "program" / "ruffle", there); }, false },
        { "an older player",
            [&] {
                fs::copy(dir / "program" / "ruffle", there);
                std::ofstream(there / "ruffle.js") << "player 1";
            },
            true },
        { "this player and a file of the user's",
            [&] {
                fs::copy(dir / "program" / "ruffle", there);
                std::ofstream(there / "notes.txt") << "notes";
            },
            true },
        { "a file of that name", [&] { std::ofstream(there) << "a file"; }, true },
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        c.make();
        EXPECT_EQ(PagePlayerFolderToReplace(dir / "program", movie), c.replaced ? there : fs::path())
            << c.what;
        // A program without its player replaces nothing.
        EXPECT_EQ(PagePlayerFolderToReplace(dir / "no program", movie), fs::path()) << c.what;
    }
}

TEST(PagePlayer, AFailedOrCancelledCopyLeavesTheFolderThereAsItWas)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "2");
    fs::create_directories(dir / "out" / "ruffle");
    std::ofstream(dir / "out" / "ruffle" / "ruffle.js") << "player 1";
    // A copy that a killed export left behind goes; a live one's stays.
    fs::create_directories(dir / "out" / ".ruffle.tmp-999999999-abcdef" / "x");
    const std::string live = ".ruffle.tmp-" + std::to_string(::getpid()) + "-abcdef";
    fs::create_directories(dir / "out" / live);

    struct Case {
        const char* what;
        int cancelAt; // cancels at this question (counting from 1); 0 never
        bool diskFull;
    };
    const Case cases[] = {
        { "cancelled before the first file", 1, false },
        { "cancelled after the second file", 3, false },
        { "cancelled once every file was copied", 4, false },
        { "the disk is full", 0, true },
    };
    for (const Case& c : cases) {
        int asked = 0;
        const CopyCancelled cancelled = [&] { return ++asked == c.cancelAt; };
        FileResult r;
        {
            std::optional<kvtest::FileSizeLimit> limit;
            if (c.diskFull)
                limit.emplace(1000);
            r = CopyPagePlayer(dir / "program", dir / "out", cancelled);
        }
        EXPECT_FALSE(r) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
        EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string> { "ruffle", live })) << c.what;
        EXPECT_EQ(namesIn(dir / "out" / "ruffle"), (std::set<std::string> { "ruffle.js" })) << c.what;
        EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 1") << c.what;
    }
    // Then, not stopped, the copy replaces it.
    ASSERT_TRUE(CopyPagePlayer(dir / "program", dir / "out", [] { return false; }));
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 2");
    EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string> { "ruffle", live }));
}

// Copies of the player that killed exports left go also when the player in
// place is already the current one; a live export's stays, and a link among
// them is removed, never followed.
TEST(PagePlayer, CopiesLeftByKilledExportsGoWhenThePlayerIsCurrent)
{
    kvtest::TempDir dir;
    makeProgramPlayer(dir / "program", "2");
    fs::create_directories(dir / "out");
    ASSERT_TRUE(CopyPagePlayer(dir / "program", dir / "out", [] { return false; }));
    fs::create_directories(dir / "someone's");
    std::ofstream(dir / "someone's" / "ruffle.js") << "someone's";
    const fs::path stale = dir / "out" / ".ruffle.tmp-999999999-abcdef";
    fs::create_directories(stale / "x");
    std::ofstream(stale / "ruffle.js") << "player 1";
    fs::create_directory_symlink(dir / "someone's", stale / "x" / "link");
    fs::create_directory_symlink(dir / "someone's", dir / "out" / ".ruffle.tmp-999999998-abcdef");
    const std::string live = ".ruffle.tmp-" + std::to_string(::getpid()) + "-abcdef";
    fs::create_directories(dir / "out" / live);

    ASSERT_TRUE(CopyPagePlayer(dir / "program", dir / "out", [] { return false; }));
    EXPECT_EQ(namesIn(dir / "out"), (std::set<std::string> { "ruffle", live }));
    EXPECT_EQ(readText(dir / "out" / "ruffle" / "ruffle.js"), "player 2");
    EXPECT_EQ(namesIn(dir / "someone's"), (std::set<std::string> { "ruffle.js" }));
}

// Someone who may rename files in the page's folder puts a link at the
// temporary file of the movie's script or of its page just before it is
// renamed: the page's writing fails with a message and neither name is left
// a link to their file.
TEST(PagePlayer, ALinkPutAtTheScriptsOrThePagesTemporaryFileFailsTheWrite)
{
    kvtest::TempDir top;
    const fs::path dir = top / "out", bait = top / "someone's.js";
    fs::create_directories(dir);
    std::ofstream(bait) << "someone's";
    makeProgramPlayer(top / "program", "1");
    const fs::path movie = dir / "m.swf", page = dir / "m.html";
    std::ofstream(movie, std::ios::binary) << std::string(1000, 'a');
    for (const char* swapped : { "m.js", "m.html" }) {
        SCOPED_TRACE(swapped);
        const std::string prefix = "." + std::string(swapped) + ".save-";
        int swaps = 0;
        SetAtomicFileTestHook([&](AtomicFileStep step, const fs::path& temp) {
            if (step != AtomicFileStep::Checked || !temp.filename().string().starts_with(prefix))
                return;
            ++swaps;
            fs::rename(temp, top / "moved");
            fs::create_symlink(bait, temp);
        });
        const FileResult r = WriteSwfPage(top / "program", movie, page, "<html></html>");
        SetAtomicFileTestHook({});
        EXPECT_EQ(swaps, 1);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(swapped), std::string::npos) << r.error;
        for (const char* name : { "m.js", "m.html" })
            EXPECT_FALSE(fs::is_symlink(dir / name)) << name;
        EXPECT_EQ(readText(bait), "someone's");
    }
}

// Counts the progress steps and stops the write at one of them.
class PartsProgress : public swf_callback {
public:
    void SetTitle(const std::string&) override { }
    void SetFormat(const char*) override { }
    void SetRange(int total) override { range = total; }
    void SetPos(int position) override { positions.push_back(position); }
    void Done() override { }
    bool IsCancelled() const override { return cancelAt > 0 && int(positions.size()) >= cancelAt; }

    int range = -1;
    std::vector<int> positions;
    int cancelAt = 0;
};

// A movie longer than a part goes into a chain of scripts: the first beside
// the movie, the others in a folder of its own; together they give the movie
// back. A shorter movie later takes one script, and the folder goes.
TEST(PagePlayer, ALongMoviesBytesGoIntoAChainOfScripts)
{
    kvtest::TempDir top;
    makeProgramPlayer(top / "program", "1");
    const fs::path dir = top / "out";
    fs::create_directories(dir);
    const fs::path movie = dir / "my movie.swf", script = dir / "my movie.js";
    std::string bytes(kMoviePartBytes * 2 + 1000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 4099);
    std::ofstream(movie, std::ios::binary) << bytes;

    PartsProgress progress;
    ASSERT_TRUE(WriteMovieScript(movie, script, &progress));
    EXPECT_EQ(progress.range, 3);
    EXPECT_EQ(progress.positions.back(), 3);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()))
        << "parts written at once still count up";
    ASSERT_EQ(MoviePartsFolder(script), dir / "my movie_parts");
    // The parts of this export are in a folder of their own there.
    const std::set<std::string> own = namesIn(dir / "my movie_parts");
    ASSERT_EQ(own.size(), 1u);
    const std::string id = *own.begin();
    EXPECT_EQ(namesIn(dir / "my movie_parts" / id), (std::set<std::string> { "2.js", "3.js" }));
    std::string joined;
    fs::path next = script;
    for (int part = 0; part < 3; ++part) {
        SCOPED_TRACE(part);
        const MovieScript s = parseScript(readText(next));
        EXPECT_EQ(s.size, bytes.size());
        EXPECT_EQ(s.at, joined.size());
        joined += s.bytes;
        if (part < 2) {
            EXPECT_EQ(s.next, "my%20movie_parts/" + id + "/" + std::to_string(part + 2) + ".js");
            next = dir / "my movie_parts" / id / (std::to_string(part + 2) + ".js");
        } else {
            EXPECT_EQ(s.next, "null");
        }
    }
    EXPECT_TRUE(joined == bytes) << "the scripts give the movie back";
    // The export asks before it replaces them.
    EXPECT_EQ(SwfPageFilesBeside(top / "program", movie),
        (std::vector<fs::path> { dir / "my movie.html", script, dir / "my movie_parts" }));

    // A write that is stopped leaves the scripts there as they were.
    std::ofstream(movie, std::ios::binary) << bytes << "more";
    for (int at : { 1, 2 }) {
        PartsProgress stopping;
        stopping.cancelAt = at;
        EXPECT_FALSE(WriteMovieScript(movie, script, &stopping)) << at;
        EXPECT_EQ(parseScript(readText(script)).size, bytes.size()) << at;
        EXPECT_EQ(namesIn(dir), (std::set<std::string> { "my movie.swf", "my movie.js", "my movie_parts" }));
        EXPECT_EQ(namesIn(dir / "my movie_parts"), own) << at;
        EXPECT_EQ(namesIn(dir / "my movie_parts" / id), (std::set<std::string> { "2.js", "3.js" })) << at;
    }
    // Written again, the new parts take a new folder and the old one goes.
    ASSERT_TRUE(WriteMovieScript(movie, script));
    const std::set<std::string> again = namesIn(dir / "my movie_parts");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(*again.begin(), id);
    EXPECT_EQ(parseScript(readText(script)).next, "my%20movie_parts/" + *again.begin() + "/2.js");

    std::ofstream(movie, std::ios::binary) << "short";
    ASSERT_TRUE(WriteMovieScript(movie, script));
    EXPECT_EQ(parseScript(readText(script)).bytes, "short");
    EXPECT_EQ(namesIn(dir), (std::set<std::string> { "my movie.swf", "my movie.js" }));
}

TEST(PagePlayer, AMissingPlayerOrMovieIsReported)
{
    kvtest::TempDir dir;
    std::ofstream(dir / "movie.swf") << "swf";
    FileResult r = WritePagePlayerFiles(dir / "no program", dir / "movie.swf");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("player is missing"), std::string::npos) << r.error;
    EXPECT_FALSE(fs::exists(dir / "movie.js"));

    fs::create_directories(dir / "program" / "ruffle");
    std::ofstream(dir / "program" / "ruffle" / "ruffle.js") << "player";
    std::ofstream(dir / "ruffle") << "a file in the way";
    EXPECT_FALSE(WritePagePlayerFiles(dir / "program", dir / "movie.swf"));
    EXPECT_FALSE(WriteMovieScript(dir / "none.swf", dir / "none.js"));
    EXPECT_FALSE(fs::exists(dir / "none.js"));
}

// Watches a folder and, the moment a folder whose name holds `mark` appears
// in it, renames that away (to its name + ".moved") and puts a link to
// `decoy` at its name, as someone who can write to the folder would.
class LinkPlanter {
public:
    LinkPlanter(fs::path folder, std::string mark, fs::path decoy)
        : m_folder(std::move(folder))
        , m_mark(std::move(mark))
        , m_decoy(std::move(decoy))
        , m_inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (m_inotify >= 0 && ::inotify_add_watch(m_inotify, m_folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0)
            m_thread = std::jthread([this](std::stop_token stop) { watch(stop); });
    }
    ~LinkPlanter()
    {
        m_thread = {};
        if (m_inotify >= 0)
            ::close(m_inotify);
    }
    // The name the link was planted at, once it was (waits for it; empty
    // when it never came, after a minute).
    std::string planted()
    {
        std::unique_lock hold(m_lock);
        m_changed.wait_for(hold, std::chrono::minutes(1), [this] { return !m_planted.empty(); });
        return m_planted;
    }

private:
    void watch(const std::stop_token& stop)
    {
        alignas(inotify_event) char buffer[4096];
        while (!stop.stop_requested()) {
            pollfd p { m_inotify, POLLIN, 0 };
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t got = ::read(m_inotify, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                const std::string name = e->len ? e->name : "";
                if (!(e->mask & IN_ISDIR) || name.find(m_mark) == std::string::npos)
                    continue;
                std::error_code ec;
                fs::rename(m_folder / name, m_folder / (name + ".moved"), ec);
                if (!ec)
                    fs::create_directory_symlink(m_decoy, m_folder / name, ec);
                std::lock_guard hold(m_lock);
                m_planted = ec ? "(failed: " + ec.message() + ")" : name;
                m_changed.notify_all();
                return;
            }
        }
    }

    fs::path m_folder;
    std::string m_mark;
    fs::path m_decoy;
    int m_inotify;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_planted;
    std::jthread m_thread;
};

// Installs a hook on the page's steps for the scope.
class StepHook {
public:
    explicit StepHook(PageWriteStep hook)
        : m_before(SetPageWriteStepHook(std::move(hook)))
    {
    }
    ~StepHook() { SetPageWriteStepHook(std::move(m_before)); }

private:
    PageWriteStep m_before;
};

// The player's folder and the folder of the movie's parts are swapped for a
// link to someone else's folder the moment they appear: nothing is written
// through the link, nothing is put in place, and the page there before is as
// it was.
TEST(PagePlayer, AStagingFolderSwappedForALinkIsRefusedAndNothingIsWrittenThroughIt)
{
    kvtest::TempDir top;
    const fs::path dir = top / "out", decoy = top / "someone's";
    fs::create_directories(dir);
    fs::create_directories(decoy);
    std::ofstream(decoy / "ruffle.js") << "someone's player";
    std::ofstream(decoy / "2.js") << "someone's script";
    const auto decoyUntouched = [&] {
        EXPECT_EQ(namesIn(decoy), (std::set<std::string> { "ruffle.js", "2.js" }));
        EXPECT_EQ(readText(decoy / "ruffle.js"), "someone's player");
        EXPECT_EQ(readText(decoy / "2.js"), "someone's script");
    };
    // An older page of a movie of two parts, with its player.
    makeProgramPlayer(top / "program", "1");
    const fs::path movie = dir / "movie.swf";
    std::ofstream(movie, std::ios::binary) << std::string(kMoviePartBytes + 1000, 'a');
    ASSERT_TRUE(WritePagePlayerFiles(top / "program", movie));
    const std::string oldScript = readText(dir / "movie.js");
    const std::set<std::string> oldParts = namesIn(dir / "movie_parts");
    std::ofstream(movie, std::ios::binary) << std::string(kMoviePartBytes + 2000, 'b');

    struct Case {
        const char* what;
        fs::path watched; // where the staging folder appears
        const char* mark; // in its name
        const char* step; // taken only once the link is there
    };
    const Case cases[] = {
        { "the player's folder", dir, ".ruffle.tmp-", "player" },
        { "the parts' folder", dir / "movie_parts", ".tmp-", "parts" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.step) == "player")
            makeProgramPlayer(top / "program", "2");
        else
            makeProgramPlayer(top / "program", "1");
        LinkPlanter planter(c.watched, c.mark, decoy);
        // The folder is not put in place before the link is there (it may
        // be there before the folder could even be opened).
        StepHook hook([&](const std::string& step) {
            if (step == c.step)
                planter.planted();
            return true;
        });
        const FileResult r = WritePagePlayerFiles(top / "program", movie);
        const std::string planted = planter.planted();
        ASSERT_FALSE(planted.empty()) << "the staging folder was never seen";
        ASSERT_EQ(planted.find("failed"), std::string::npos) << planted;
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find("was replaced by something else"), std::string::npos) << r.error;
        decoyUntouched();
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "ruffle")));
        EXPECT_EQ(readText(dir / "ruffle" / "ruffle.js"), "player 1");
        EXPECT_EQ(readText(dir / "movie.js"), oldScript);
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "movie_parts")));
        std::set<std::string> parts = namesIn(dir / "movie_parts");
        parts.erase(planted);
        parts.erase(planted + ".moved");
        EXPECT_EQ(parts, oldParts);
        // The link stays where it was put, and is never taken for a folder
        // of the page's.
        EXPECT_TRUE(fs::is_symlink(c.watched / planted));
        fs::remove(c.watched / planted);
        fs::remove_all(c.watched / (planted + ".moved"));
    }
    // Left alone, the next write goes through.
    ASSERT_TRUE(WritePagePlayerFiles(top / "program", movie));
    EXPECT_NE(readText(dir / "movie.js"), oldScript);
    decoyUntouched();
}

} // namespace
} // namespace kv
