/*
 * Builds projectors in a temporary folder and checks the result on disk: its bytes, its
 * permissions, and what is left in the folder. The fixture writes a stub and a small valid movie
 * and fills in a request; a test then changes one part of it, calls Build, and reads the output
 * back with ReadProjectorMovie or byte by byte. Failed builds must leave the output path and the
 * folder as they were. The last test covers the names proposed for a movie path and needs no
 * files.
 */
#include "player/projector_block.h"
#include "player/projector_packager.h"

#include "support/swf_handmade.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace kv {
namespace {

std::vector<uint8_t> readAll(const std::filesystem::path& path)
{
    // A file that cannot be opened reads as empty, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// GoogleTest makes a new fixture object for every test, so changes to the request or the folder do
// not carry over to the next one.
class ProjectorPackagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::writeBytes(dir / "kvplayer", stub);
        kvtest::writeBytes(dir / "intro.swf", movie);
        // The output path is only named here, not created, so the folder starts with two files.
        // The default options give flags 30.
        request
            = { dir / "kvplayer", dir / "intro.swf", dir / "intro.exe", "Demo", ProjectorOptions {}.flags() };
    }

    kvtest::TempDir dir;
    const std::vector<uint8_t> stub = { 0x7F, 'E', 'L', 'F', 1, 2, 3 };
    const std::vector<uint8_t> movie
        = kvtest::swfMovie(kvtest::concat({ kvtest::swfTag(1), kvtest::swfTag(0) }), 1);
    ProjectorRequest request;
};

TEST_F(ProjectorPackagerTest, BuildsAnExecutableCopyOfTheStubWithTheMovie)
{
    // The message is evaluated only when the assertion fails; Build then runs a second time just
    // to supply its error text.
    ASSERT_TRUE(ProjectorPackager::Build(request)) << ProjectorPackager::Build(request).error;
    const std::vector<uint8_t> exe = readAll(request.exe);
    const std::vector<uint8_t> block = MakeProjectorBlock(30, "Demo", movie);
    const std::vector<uint8_t> trailer = MakeProjectorTrailer(block.size());
    ASSERT_EQ(exe.size(), stub.size() + block.size() + trailer.size());
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), exe.begin()));
    EXPECT_TRUE(std::equal(block.begin(), block.end(), exe.begin() + long(stub.size())));
    EXPECT_TRUE(std::equal(trailer.begin(), trailer.end(), exe.end() - 16));

    struct stat st { };
    ASSERT_EQ(::stat(request.exe.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    ProjectorMovie back = ReadProjectorMovie(request.exe);
    EXPECT_EQ(back.caption, "Demo");
    EXPECT_EQ(back.flags, 30u);
    EXPECT_EQ(back.swf, movie);
}

// Each case runs twice, first with no file at the output path and then with an old one there,
// because a failure must neither create the one nor touch the other.
TEST_F(ProjectorPackagerTest, FailuresLeaveNoNewFileAndKeepAnOldOne)
{
    auto junk = [](std::string s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    // Only the last three bytes go, so the file still starts as a proper movie and must be refused
    // for its missing end.
    std::vector<uint8_t> cut = movie;
    cut.resize(cut.size() - 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> swf; // empty: no file
        std::string caption;
        std::string message;
    } cases[] = {
        { "missing movie", {}, "Demo", "Can't open your appointed .swf file" },
        { "not a movie", junk("GIF89a and so on"), "Demo", "not a Flash movie" },
        { "cut short", cut, "Demo", "cut short" },
        { "too short", junk("FWS"), "Demo", "too short" },
        { "caption too long", movie, std::string(254, 'x'), "at most 253 bytes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(request.swf);
        if (!c.swf.empty())
            kvtest::writeBytes(request.swf, c.swf);
        request.caption = c.caption;

        // The round before left its "old" file here, which would make the check for no new file
        // fail.
        std::filesystem::remove(request.exe);
        FileResult r = ProjectorPackager::Build(request);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
        EXPECT_FALSE(std::filesystem::exists(request.exe));

        kvtest::writeBytes(request.exe, { 'o', 'l', 'd' });
        EXPECT_FALSE(ProjectorPackager::Build(request));
        EXPECT_EQ(readAll(request.exe), std::vector<uint8_t>({ 'o', 'l', 'd' }));
        // The folder may hold the stub, the old output and, unless the case has no movie, the
        // movie: two or three entries. One more would be a leftover of either build.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), c.swf.empty() ? 2 : 3)
            << "a temporary file was left behind";
    }
}

// A projector written over an existing file is executable whatever that
// file's permissions were.
TEST_F(ProjectorPackagerTest, AReplacedFileBecomesAnExecutableProjector)
{
    kvtest::writeBytes(request.exe, { 'o', 'l', 'd' });
    ::chmod(request.exe.c_str(), 0600);
    ASSERT_TRUE(ProjectorPackager::Build(request));
    struct stat st { };
    ASSERT_EQ(::stat(request.exe.c_str(), &st), 0);
    // The wider mask takes in the set-user-ID, set-group-ID and sticky bits too, so none of them
    // may be set.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(ReadProjectorMovie(request.exe).swf, movie);
    // Stub, movie and projector: replacing the old file added no further entry.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

// The movie's own file, by any name, is never the projector's: refused
// before anything is written, the movie unchanged. A name that is not there
// yet, or another file, is no movie's.
TEST_F(ProjectorPackagerTest, TheMoviesOwnFileIsRefused)
{
    // Both links are made while the movie exists, and they reach the same file under other names.
    // Comparing path text would miss them, as it would the "." path below.
    std::filesystem::create_hard_link(request.swf, dir / "linked.swf");
    std::filesystem::create_symlink(request.swf, dir / "symlinked.swf");
    const struct {
        const char* name;
        std::filesystem::path exe;
        bool refused;
    } cases[] = {
        { "the movie's path", request.swf, true },
        { "another path", dir / "." / "intro.swf", true },
        { "a hard link", dir / "linked.swf", true },
        { "a symbolic link", dir / "symlinked.swf", true },
        { "a new file", dir / "intro", false },
        { "another file", dir / "kvplayer.copy", false },
    };
    // Gives the last case a file that exists but is not the movie; "intro" stays absent until its
    // own build creates it.
    kvtest::writeBytes(dir / "kvplayer.copy", stub);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // CheckOutput answers with an empty string when the path may be used, and Build has to
        // come to the same verdict.
        EXPECT_EQ(ProjectorPackager::CheckOutput(request.swf, c.exe).empty(), !c.refused);
        request.exe = c.exe;
        FileResult r = ProjectorPackager::Build(request);
        EXPECT_EQ(bool(r), !c.refused) << r.error;
        // Checked after allowed builds as well as refused ones, since neither may alter the movie.
        EXPECT_EQ(readAll(request.swf), movie);
        // The message shows the path as it was requested, such as the link's own name, not the
        // file it leads to.
        if (c.refused)
            EXPECT_EQ(r.error, "The projector cannot be written over its own movie:\n" + c.exe.string());
        else
            EXPECT_EQ(ReadProjectorMovie(c.exe).swf, movie);
    }
}

TEST_F(ProjectorPackagerTest, MissingStubIsReported)
{
    request.stub = dir / "nowhere";
    FileResult r = ProjectorPackager::Build(request);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(std::filesystem::exists(request.exe));
}

// A projector is a program file, which has no extension here; it never
// takes the movie's own name.
TEST(ProjectorProposals, SwfPathGivesAProgramPathAndCaption)
{
    EXPECT_EQ(ProposedProjectorPath("/m/intro.swf"), std::filesystem::path("/m/intro"));
    EXPECT_EQ(ProposedProjectorCaption("/m/intro.swf"), "intro");
    EXPECT_EQ(ProposedProjectorPath("/m/intro.SWF"), std::filesystem::path("/m/intro"));
    // With no extension to drop, the proposal would be the movie's own path, hence the suffix. In
    // the next case the dot belongs to the folder and does not count as an extension.
    EXPECT_EQ(ProposedProjectorPath("/m/intro"), std::filesystem::path("/m/intro_projector"));
    EXPECT_EQ(ProposedProjectorPath("/m.d/intro"), std::filesystem::path("/m.d/intro_projector"));
}

} // namespace
} // namespace kv
