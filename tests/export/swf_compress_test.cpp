#include "export/swf_compress.h"
#include "support/same_bytes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An uncompressed movie: header, then a body of runs and noise like bitmap tags.
std::vector<uint8_t> makeFws(uint8_t version, size_t bodySize)
{
    std::vector<uint8_t> bytes = { 'F', 'W', 'S', version, 0, 0, 0, 0 };
    std::mt19937 rng(7);
    while (bytes.size() < bodySize + 8) {
        uint8_t value = uint8_t(rng());
        size_t run = rng() % 3 == 0 ? 1 : rng() % 200;
        bytes.insert(bytes.end(), std::min(run, bodySize + 8 - bytes.size()), value);
    }
    uint32_t n = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes[size_t(4 + i)] = uint8_t(n >> (8 * i));
    return bytes;
}

// What plain zlib makes of a compressed movie's body.
std::vector<uint8_t> inflateWithZlib(const std::vector<uint8_t>& cws, size_t expected)
{
    std::vector<uint8_t> out(expected);
    uLongf size = uLongf(expected);
    EXPECT_EQ(uncompress(out.data(), &size, cws.data() + 8, uLong(cws.size() - 8)), Z_OK);
    out.resize(size);
    return out;
}

size_t filesIn(const fs::path& folder)
{
    return size_t(std::distance(fs::directory_iterator(folder), {}));
}

TEST(SwfCompress, InPlaceWritesTheCompressedFormAndNothingElse)
{
    kvtest::TempDir dir;
    const fs::path movie = dir / "movie.swf";
    const std::vector<uint8_t> fws = makeFws(7, 300000);
    writeFile(movie, fws);
    ::chmod(movie.c_str(), 0640);

    FileResult r = CompressSwfInPlace(movie);
    ASSERT_TRUE(r) << r.error;
    std::vector<uint8_t> cws = readFile(movie);
    ASSERT_GT(cws.size(), 8u);
    EXPECT_LT(cws.size(), fws.size());
    EXPECT_EQ(std::string(cws.begin(), cws.begin() + 4), std::string("CWS\x07"));
    uint32_t length
        = uint32_t(cws[4]) | uint32_t(cws[5]) << 8 | uint32_t(cws[6]) << 16 | uint32_t(cws[7]) << 24;
    EXPECT_EQ(length, fws.size());
    EXPECT_TRUE(kvtest::SameBytes(
        inflateWithZlib(cws, fws.size() - 8), std::vector<uint8_t>(fws.begin() + 8, fws.end())));
    EXPECT_EQ(filesIn(dir.path()), 1u) << "no temporary file is left";
    struct stat st { };
    ASSERT_EQ(::stat(movie.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the movie keeps its permissions";

    // And back.
    const fs::path back = dir / "back.swf";
    r = DecompressSwfFile(movie, back);
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(kvtest::SameBytes(readFile(back), fws));
}

TEST(SwfCompress, NamesEndingInTmpOrWithoutExtensionAreSafe)
{
    for (const char* name : { "movie.tmp", "movie", "ab" }) {
        SCOPED_TRACE(name);
        kvtest::TempDir dir;
        const fs::path movie = dir / name;
        const std::vector<uint8_t> fws = makeFws(8, 5000);
        writeFile(movie, fws);
        writeFile(dir / "movtmp", { 1, 2, 3 }); // a neighbour that must survive
        ASSERT_TRUE(CompressSwfInPlace(movie));
        EXPECT_EQ(readFile(movie)[0], 'C');
        EXPECT_EQ(readFile(dir / "movtmp"), (std::vector<uint8_t> { 1, 2, 3 }));
        EXPECT_EQ(filesIn(dir.path()), 2u);
    }
}

TEST(SwfCompress, FailuresAreReportedAndLeaveTheMovieIntact)
{
    std::vector<uint8_t> compressed;
    ASSERT_TRUE(CompressSwfBytes(makeFws(7, 1000), compressed));
    struct Case {
        const char* name;
        std::vector<uint8_t> content;
    };
    const Case cases[] = {
        { "version 5", makeFws(5, 1000) },
        { "already compressed", compressed },
        { "truncated header", { 'F', 'W', 'S', 7, 9 } },
        { "empty", {} },
        { "not a movie", { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempDir dir;
        const fs::path movie = dir / "movie.swf";
        writeFile(movie, c.content);
        FileResult r = CompressSwfInPlace(movie);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(kvtest::SameBytes(readFile(movie), c.content));
        EXPECT_EQ(filesIn(dir.path()), 1u);
    }

    kvtest::TempDir dir;
    const std::vector<uint8_t> fws = makeFws(7, 1000);
    writeFile(dir / "movie.swf", fws);
    EXPECT_FALSE(CompressSwfInPlace(dir / "missing.swf"));
    // Targets that cannot be written: a missing folder, a folder in the way.
    EXPECT_FALSE(CompressSwfFile(dir / "no" / "such" / "folder.swf", dir / "movie.swf"));
    fs::create_directory(dir / "folder.swf");
    FileResult r = CompressSwfFile(dir / "folder.swf", dir / "movie.swf");
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("folder.swf"), std::string::npos) << r.error;
    EXPECT_TRUE(kvtest::SameBytes(readFile(dir / "movie.swf"), fws));
    EXPECT_EQ(filesIn(dir.path()), 2u) << "no temporary file is left";

    if (::geteuid() != 0) { // root writes into read-only folders
        ::chmod(dir.path().c_str(), 0555);
        EXPECT_FALSE(CompressSwfInPlace(dir / "movie.swf"));
        ::chmod(dir.path().c_str(), 0755);
        EXPECT_TRUE(kvtest::SameBytes(readFile(dir / "movie.swf"), fws));
    }
}

TEST(SwfCompress, DamagedCompressedMoviesAreRefused)
{
    const std::vector<uint8_t> fws = makeFws(7, 20000);
    std::vector<uint8_t> cws;
    ASSERT_TRUE(CompressSwfBytes(fws, cws));
    std::vector<uint8_t> out;
    ASSERT_TRUE(DecompressSwfBytes(cws, out));
    EXPECT_EQ(out, fws);

    for (size_t cut = 0; cut < cws.size(); cut += std::max<size_t>(1, cut / 4)) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(DecompressSwfBytes(std::span(cws).first(cut), out));
        EXPECT_TRUE(out.empty());
    }
    std::vector<uint8_t> longer = cws, shorter = cws;
    longer[4] += 1; // the header claims one more byte than the stream holds
    shorter[4] -= 1;
    EXPECT_FALSE(DecompressSwfBytes(longer, out));
    EXPECT_FALSE(DecompressSwfBytes(shorter, out));
    std::vector<uint8_t> huge = cws;
    huge[7] = 0xFF; // a 4 GB claim must not be believed up front
    std::vector<uint8_t> fresh;
    EXPECT_FALSE(DecompressSwfBytes(huge, fresh));
    EXPECT_LT(fresh.capacity(), 4 * fws.size()) << "memory follows the stream, not the claim";

    // A header past the limit is refused before anything is inflated (a
    // stream of zeros that size packs into a few hundred kilobytes).
    std::vector<uint8_t> tooLarge = cws;
    for (int i = 0; i < 4; ++i)
        tooLarge[size_t(4 + i)] = uint8_t((kMaxSwfMovieBytes + 1) >> (8 * i));
    std::vector<uint8_t> expanded;
    const FileResult refused = DecompressSwfBytes(tooLarge, expanded);
    EXPECT_EQ(refused.error, "The movie is too large to be read.");
    EXPECT_EQ(expanded.capacity(), 0u);

    // A failed file decompression leaves the earlier target as it was.
    kvtest::TempDir dir;
    writeFile(dir / "in.swf", std::vector<uint8_t>(cws.begin(), cws.begin() + long(cws.size() / 2)));
    writeFile(dir / "out.swf", { 42 });
    EXPECT_FALSE(DecompressSwfFile(dir / "in.swf", dir / "out.swf"));
    EXPECT_EQ(readFile(dir / "out.swf"), std::vector<uint8_t> { 42 });
    EXPECT_EQ(filesIn(dir.path()), 2u);
}

QString runTool(const QString& program, const QStringList& args, int* exitCode)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        *exitCode = -1;
        return {};
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// ffmpeg makes a Screen Video movie; ffprobe must read our compressed form of it.
// ffmpeg's SWF reader drops what its last inflate call produced (a movie that
// inflates in one call reads as empty, and a longer one loses its last frames,
// whoever compressed it), so the movie is 30 frames long and a short tail may
// be missing; the exact bytes are checked against plain zlib above.
TEST(SwfCompress, FfprobeReadsTheCompressedForm)
{
    kvtest::TempDir dir;
    const fs::path movie = dir / "x.swf";
    int rc = 0;
    runTool("ffmpeg",
        { "-v", "error", "-nostdin", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "3", "-c:v",
            "flashsv", QString::fromStdString(movie.string()) },
        &rc);
    ASSERT_EQ(rc, 0) << "ffmpeg could not make the test movie";
    const QStringList probe
        = { "-v", "error", "-count_frames", "-show_entries", "stream=codec_name,width,height,nb_read_frames",
              "-of", "csv=p=0", QString::fromStdString(movie.string()) };
    const QString before = runTool("ffprobe", probe, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(before, "flashsv,64,48,30");

    FileResult r = CompressSwfInPlace(movie);
    ASSERT_TRUE(r) << r.error;
    ASSERT_EQ(readFile(movie)[0], 'C');
    const QStringList after = runTool("ffprobe", probe, &rc).split(',');
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after.mid(0, 3).join(','), "flashsv,64,48");
    EXPECT_GE(after[3].toInt(), 25);
    EXPECT_LE(after[3].toInt(), 30);
}

} // namespace
} // namespace kv
