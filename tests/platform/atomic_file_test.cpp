#include "platform/archive.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"
#include "support/unwritten_fifo.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

std::string readText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

size_t filesIn(const std::filesystem::path& folder)
{
    return size_t(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(AtomicFile, TargetChangesOnlyOnCommit)
{
    kvtest::TempDir dir;
    auto target = dir / "project.kvr";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    {
        AtomicFile file(target);
        ASSERT_FALSE(file.failed());
        const std::string text = "new content";
        file.write({ reinterpret_cast<const uint8_t*>(text.data()), text.size() });
        EXPECT_EQ(readText(target), "old");
        EXPECT_TRUE(file.commit().ok);
    }
    EXPECT_EQ(readText(target), "new content");
    struct stat st { };
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(filesIn(dir.path()), 1u);
}

// Asked-for permissions replace the old file's, or a new file's usual ones.
TEST(AtomicFile, AskedForPermissionsReplaceTheUsualOnes)
{
    kvtest::TempDir dir;
    const struct {
        const char* name;
        bool there;
    } cases[] = { { "replaced file", true }, { "new file", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = dir / "program";
        std::filesystem::remove(target);
        if (c.there) {
            std::ofstream(target) << "old";
            ::chmod(target.c_str(), 0600);
        }
        AtomicFile file(target);
        file.setPermissions(std::filesystem::perms(0755));
        file.write({ reinterpret_cast<const uint8_t*>("new"), 3 });
        ASSERT_TRUE(file.commit().ok) << file.result().error;
        struct stat st { };
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        EXPECT_EQ(readText(target), "new");
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }
}

// A replaced file keeps its own permissions, never a link's target's, and
// never setuid or setgid; a file in place of a link gets a new file's.
TEST(AtomicFile, ANewFileInPlaceOfALinkGetsANewFilesPermissions)
{
    kvtest::TempDir dir;
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const auto bait = dir / "bait";
    std::ofstream(bait) << "theirs";
    ASSERT_EQ(::chmod(bait.c_str(), 04777), 0);
    const struct {
        const char* what;
        mode_t mode; // of the file replaced; 0: a link to the bait
        mode_t expected;
    } cases[] = {
        { "a link to a setuid file open to all", 0, 0666 & ~mask },
        { "a setuid file", 04755, 0755 },
        { "a setgid file", 02640, 0640 },
        { "an ordinary file", 0604, 0604 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto target = dir / "m.swf";
        std::filesystem::remove(target);
        if (c.mode == 0) {
            std::filesystem::create_symlink(bait, target);
        } else {
            std::ofstream(target) << "old";
            ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        }
        ASSERT_TRUE(WriteFileAtomically(target, { { reinterpret_cast<const uint8_t*>("new"), 3 } }).ok);
        struct stat st { };
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.expected);
        EXPECT_EQ(readText(target), "new");
        ASSERT_EQ(::stat(bait.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 04777u);
        EXPECT_EQ(readText(bait), "theirs");
    }
}

// Someone who may rename files in the folder moves the temporary file away
// and puts a link (or a file of theirs) at its name, after it was written or
// in the moment between the last check and the rename: the target never
// ends as their link or their file. The save either fails with a message
// or leaves the file it wrote.
TEST(AtomicFile, AThingPutAtTheTemporaryNameNeverTakesTheTargetsPlace)
{
    kvtest::TempDir dir;
    const auto bait = dir / "bait";
    std::ofstream(bait) << "theirs";
    const struct {
        AtomicFileStep step;
        bool link;
    } cases[] = {
        { AtomicFileStep::Written, true },
        { AtomicFileStep::Written, false },
        { AtomicFileStep::Checked, true },
        { AtomicFileStep::Checked, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(c.step == AtomicFileStep::Written ? "once written" : "just before the rename")
            + (c.link ? ", a link" : ", a file"));
        const auto target = dir / "m.html";
        std::filesystem::remove(target);
        std::ofstream(target) << "old";
        int swaps = 0;
        SetAtomicFileTestHook([&](AtomicFileStep step, const std::filesystem::path& temp) {
            if (step != c.step)
                return;
            ++swaps;
            std::filesystem::rename(temp, dir / ("moved" + std::to_string(&c - cases)));
            if (c.link)
                std::filesystem::create_symlink(bait, temp);
            else
                std::filesystem::copy_file(bait, temp);
        });
        const FileResult result
            = WriteFileAtomically(target, { { reinterpret_cast<const uint8_t*>("new"), 3 } });
        SetAtomicFileTestHook({});
        EXPECT_EQ(swaps, 1);
        struct stat st { };
        if (::lstat(target.c_str(), &st) == 0) {
            EXPECT_TRUE(S_ISREG(st.st_mode)) << "the target is a link";
            EXPECT_EQ(readText(target), result.ok ? "new" : "old");
        }
        EXPECT_FALSE(result.ok) << "the file written is not at the target";
        EXPECT_NE(result.error.find("m.html"), std::string::npos) << result.error;
        if (c.step == AtomicFileStep::Written) {
            EXPECT_EQ(readText(target), "old") << "nothing was renamed yet: the old file stays";
        }
        EXPECT_EQ(readText(bait), "theirs");
    }
}

TEST(AtomicFile, DroppedOrFailedSavesLeaveTheOldFile)
{
    kvtest::TempDir dir;
    auto target = dir / "project.kvr";
    std::ofstream(target) << "old";
    {
        AtomicFile file(target);
        Archive ar = Archive::forWriting(file.stream());
        ar.writeInt32(42);
        ar.close();
        // Dropped without commit: an interrupted save.
    }
    EXPECT_EQ(readText(target), "old");
    EXPECT_EQ(filesIn(dir.path()), 1u);

    AtomicFile missingFolder(dir / "no-such-folder" / "x.kvr");
    EXPECT_TRUE(missingFolder.failed());
    EXPECT_FALSE(missingFolder.commit().ok);
    EXPECT_FALSE(missingFolder.result().error.empty());
}

// Writes "partial" through an AtomicFile of target in a child process that
// is then killed; the temporary file it leaves, or empty when none, and the
// killed process's id in dead.
std::filesystem::path temporaryOfKilledSave(const std::filesystem::path& target, std::string* dead = nullptr)
{
    const pid_t killed = fork();
    if (killed == 0) {
        AtomicFile file(target);
        file.write({ reinterpret_cast<const uint8_t*>("partial"), 7 });
        std::fflush(file.stream());
        ::raise(SIGKILL);
    }
    int status = 0;
    if (killed < 0 || ::waitpid(killed, &status, 0) != killed || !WIFSIGNALED(status))
        return {};
    if (dead)
        *dead = std::to_string(killed);
    for (const auto& e : std::filesystem::directory_iterator(target.parent_path()))
        if (e.path().filename().string().find(".save-" + std::to_string(killed) + "-") != std::string::npos)
            return e.path();
    return {};
}

// Saves killed before their rename leave hidden temporary files; the next
// save of the same file removes those, and only those: never a file another
// live writer holds, another file's, or anything not named like them.
TEST(AtomicFile, ASaveRemovesTheTemporariesOfKilledSaves)
{
    kvtest::TempDir dir;
    const auto target = dir / "project.kvr";
    std::ofstream(target) << "old";

    std::string dead;
    const std::filesystem::path leftByKill = temporaryOfKilledSave(target, &dead);
    ASSERT_FALSE(leftByKill.empty());

    const std::vector<std::string> kept = {
        ".project.kvr.save-" + std::to_string(::getpid()) + "-Ab12Cd", // a live writer
        ".project.kvr.save-" + dead + "-locked", // a writer elsewhere, holding its lock
        ".other.kvr.save-" + dead + "-Ab12Cd", // another project's
        "project.kvr.save-" + dead + "-Ab12Cd", // not hidden
        ".project.kvr.save-x" + dead + "-Ab12Cd", // not a pid
        ".project.kvr.save-" + dead + "-Ab12Cdef", // not the pattern
    };
    for (const auto& name : kept)
        std::ofstream(dir / name) << "x";
    const int lockHolder = ::open((dir / kept[1]).c_str(), O_RDONLY);
    ASSERT_GE(lockHolder, 0);
    // A lock held through another open file, as another machine's writer holds it.
    ASSERT_EQ(::flock(lockHolder, LOCK_EX), 0);

    AtomicFile file(target);
    file.write({ reinterpret_cast<const uint8_t*>("new"), 3 });
    ASSERT_TRUE(file.commit().ok);
    ::close(lockHolder);

    EXPECT_FALSE(std::filesystem::exists(leftByKill));
    EXPECT_EQ(readText(target), "new");
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_EQ(filesIn(dir.path()), kept.size() + 1);
}

// Every name the file system takes saves: the temporary name stays within
// its 255 bytes, shortened the same way each time, so that a killed save's
// file of a long name is still found by the next save of that name.
TEST(AtomicFile, NamesUpToTheLimitSaveAndTheirKilledTemporariesGo)
{
    kvtest::TempDir dir;
    for (const size_t length : { 231, 232, 233, 237, 255 }) {
        SCOPED_TRACE(length);
        // Two-byte characters, so that a cut could split one.
        std::string name(length % 2, 'x');
        while (name.size() < length)
            name += "\xC3\xA9";
        const auto target = dir / name;
        const std::filesystem::path left = temporaryOfKilledSave(target);
        ASSERT_FALSE(left.empty());
        EXPECT_LE(left.filename().string().size(), 255u);
        EXPECT_TRUE(
            WriteFileAtomically(target, { std::span(reinterpret_cast<const uint8_t*>("new"), 3) }).ok);
        EXPECT_EQ(readText(target), "new");
        EXPECT_FALSE(std::filesystem::exists(left));
        EXPECT_EQ(filesIn(dir.path()), 1u);
        std::filesystem::remove(target);
    }
}

// An export clears the folder it writes into of what killed writers of any
// name left there, and of nothing else.
TEST(AtomicFile, TheTemporariesOfKilledWritersOfEveryNameInAFolderGo)
{
    kvtest::TempDir dir;
    std::string dead;
    const std::filesystem::path left = temporaryOfKilledSave(dir / "old movie.avi", &dead);
    ASSERT_FALSE(left.empty());
    const std::vector<std::string> kept = {
        ".movie.swf.save-" + std::to_string(::getpid()) + "-Ab12Cd", // a live writer
        ".movie.gif.save-" + dead + "-locked", // a writer elsewhere, holding its lock
        "movie.swf.save-" + dead + "-Ab12Cd", // not hidden
        ".save-" + dead + "-Ab12Cd", // no name before the mark
        ".movie.swf.save-" + dead + "-Ab.2Cd", // not the pattern
        ".movie.swf.save-" + dead + "-Ab12Cdef",
    };
    for (const auto& name : kept)
        std::ofstream(dir / name) << "x";
    const int lockHolder = ::open((dir / kept[1]).c_str(), O_RDONLY);
    ASSERT_GE(lockHolder, 0);
    ASSERT_EQ(::flock(lockHolder, LOCK_EX), 0);

    RemoveStaleTemporariesIn(dir.path());
    ::close(lockHolder);

    EXPECT_FALSE(std::filesystem::exists(left));
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_EQ(filesIn(dir.path()), kept.size());
}

// The AVI export of earlier versions left its unfinished movie as
// ".<name>.part-<pid>", unlocked. An export sweeps those too, when their
// process is gone and they hold what that export wrote; never a live
// export's, nor a file of the user's that is only named alike.
TEST(AtomicFile, TheUnfinishedMoviesOfEarlierExportsGoWhenTheirProcessIsGone)
{
    const pid_t exited = fork();
    if (exited == 0)
        ::_exit(0);
    ASSERT_GT(exited, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(exited, &status, 0), exited);
    const std::string dead = std::to_string(exited);
    const std::string live = std::to_string(::getpid());
    const std::string movie = std::string("RIFF\x10\0\0\0AVI LIST", 16) + "rest of a movie";

    struct Case {
        std::string name;
        std::string content;
        bool removed;
    };
    const Case cases[] = {
        { ".movie.avi.part-" + dead, movie, true },
        { ".Movie.AVI.part-" + dead, "", true }, // killed before its first bytes
        { ".movie.mov.part-" + dead, movie, true }, // any name the user gave it
        { ".a b.avi.part-" + dead, "", true }, { ".movie.avi.part-" + live, movie, false }, // still exporting
        { ".clip.mov.part-" + dead, "", false }, // empty, and not an AVI's name
        { ".notes.txt.part-" + dead, "my notes", false }, // the user's own
        { ".movie.avi.part-" + dead + "x", movie, false }, // not a pid
        { ".movie.avi.part-", movie, false }, { "movie.avi.part-" + dead, movie, false }, // not hidden
        { "..part-" + dead, movie, false }, // no name before the mark
        { ".movie.avi.part-" + dead + "0000000000", movie, false }, // no pid that long
    };
    kvtest::TempDir dir;
    for (const Case& c : cases)
        std::ofstream(dir / c.name, std::ios::binary) << c.content;
    // A link of that name is never followed, and what it names stays.
    std::ofstream(dir / "target.avi", std::ios::binary) << movie;
    std::filesystem::create_symlink(dir / "target.avi", dir / (".linked.avi.part-" + dead));

    RemoveStaleTemporariesIn(dir.path());

    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / (".linked.avi.part-" + dead)));
    EXPECT_EQ(readText(dir / "target.avi"), movie);
}

// Readers never wait on a FIFO or read a file larger than they take: both
// are refused before a byte is read.
TEST(ReadWholeFile, RefusesWhatIsNotARegularFileOrLargerThanItsLimit)
{
    kvtest::TempDir dir;
    kvtest::UnwrittenFifo fifo(dir / "fifo");
    ASSERT_TRUE(fifo.made());
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(fifo.returnsWithoutAWriter([&] { return ReadWholeFile(fifo.path(), bytes).ok; }));
    const FileResult fromFifo = ReadWholeFile(fifo.path(), bytes);
    EXPECT_FALSE(fromFifo);
    EXPECT_NE(fromFifo.error.find("Cannot read"), std::string::npos) << fromFifo.error;
    EXPECT_FALSE(ReadWholeFile(dir.path(), bytes)) << "a folder";
    EXPECT_TRUE(fifo.returnsWithoutAWriter([&] {
        try {
            (void)Archive::forReading(fifo.path());
        } catch (const ArchiveException&) {
            return false;
        }
        return true;
    })) << "the archive's reader";

    // A sparse file far larger than memory, against a small limit.
    const auto huge = dir / "huge";
    std::ofstream(huge) << "x";
    std::error_code ec;
    std::filesystem::resize_file(huge, uint64_t(64) << 30, ec);
    if (ec)
        GTEST_SKIP() << "no sparse file of 64 GB here: " << ec.message();
    const FileResult tooLarge = ReadWholeFile(huge, bytes, 4096);
    EXPECT_FALSE(tooLarge);
    EXPECT_NE(tooLarge.error.find(std::strerror(EFBIG)), std::string::npos) << tooLarge.error;
    std::filesystem::resize_file(huge, 4096);
    EXPECT_TRUE(ReadWholeFile(huge, bytes, 4096)) << "a file of the limit's size";
    EXPECT_EQ(bytes.size(), 4096u);
}

} // namespace
} // namespace kv
