/*
 * Exercises the long operations on a movie project and its sound files: copying sounds between
 * folders, picking a free file name, splitting, merging, and handing state to a working copy.
 * Split and merge build a new document and leave the open one as it was, so a failure shows as an
 * empty result with an error text. The tests use real files below a temporary root and compare
 * folder listings and file bytes before and after. A limit on file size plays the part of a full
 * disk.
 */
#include "shell/long_ops/movie_operations.h"
#include "shell/long_ops/sound_files.h"

#include "../../core/document/movie_fixture.h"
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/s_sound_a.h"
#include "objects/shap_list.h"
#include "support/fake_app_services.h"
#include "support/file_size_limit.h"
#include "support/same_bytes.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Reads the raw bytes. A file that cannot be opened gives an empty string, so a missing file shows
// up as a mismatch with the expected text.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const fs::path& path, const std::string& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the code under test opens the file. The parent folder must already exist.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lists folders as well as files, by relative name, so an empty folder left behind is noticed too.
// A folder that does not exist gives an empty list. The names are sorted because directory
// iteration has no fixed order.
std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The factory for document objects is shared state outside the fixture, so each test installs the
// project's own and puts the previous one back at the end. Without that, later tests would run
// with whatever was set here.
class LongOps : public testing::Test {
protected:
    // The setter returns the factory it replaces, so setting an empty one is the way to get hold
    // of the previous one. That has to happen before the project's factory is installed in the
    // body.
    LongOps()
        : m_previous(setDocumentObjectsFactory({}))
    {
        installProjectObjects();
    }
    ~LongOps() override { setDocumentObjectsFactory(m_previous); }

    static ShapList& shapes(const glimpser& doc) { return projectObjectsOf(doc)->Shapes(); }

    // A 12-frame movie from 1000 to 2600 named name in root/name.
    std::unique_ptr<glimpser> movie(const std::string& name, uint32_t seed = 1)
    {
        auto doc = std::make_unique<glimpser>();
        kvtest::MovieShape shape;
        shape.seed = seed;
        kvtest::buildMovie(*doc, shape);
        doc->folder = (m_root / name).string();
        doc->name = name;
        // The folder is created but the movie is not saved. A test that needs the project file on
        // disk calls save() itself.
        fs::create_directories(doc->folder);
        return doc;
    }
    // A sound object from start to end whose file (a short tone) is in the
    // document's folder.
    SSoundA& addSound(
        glimpser& doc, const std::string& file, int32_t start, int32_t end, double seconds = 0.3)
    {
        // A file that is already there is kept, so a test can put its own bytes in place first.
        if (!fs::exists(fs::path(doc.folder) / file))
            kvtest::makeToneWav(fs::path(doc.folder) / file, 8000, 1, 16, seconds);
        auto sound = std::make_unique<SSoundA>(start, end);
        sound->fileName = file;
        SSoundA& ref = *sound;
        shapes(doc).AddLast(std::move(sound));
        return ref;
    }
    // Gives the names in list order, with duplicates kept. The cast skips objects that are not
    // sounds.
    static std::vector<std::string> soundNames(const glimpser& doc)
    {
        std::vector<std::string> names;
        for (const auto& object : shapes(doc).objects)
            if (auto* sound = dynamic_cast<const SSoundA*>(object.get()))
                names.push_back(sound->fileName);
        return names;
    }

    // The order of these members matters: the scope comes after the services it refers to, so it
    // is destroyed before them.
    kvtest::FakeAppServices m_app;
    kvtest::ScopedAppServices m_appScope { m_app };
    kvtest::TempDir m_root;
    DocumentObjectsFactory m_previous;
};

TEST_F(LongOps, CopySoundFilesNeverOverwritesAndMovesOnlyAfterEveryCopy)
{
    auto doc = movie("new");
    const fs::path old = m_root / "old";
    fs::create_directories(old);
    Write(old / "a.wav", "sound a");
    Write(old / "b.wav", "sound b");
    addSound(*doc, "a.wav", 1000, 1100);
    addSound(*doc, "b.wav", 1000, 1100);
    const fs::path here = doc->folder;
    // addSound wrote a tone for both names into the new folder. Removing a.wav leaves it free to
    // be copied, while b.wav gets bytes that differ from the source and therefore clashes.
    fs::remove(here / "a.wav");
    Write(here / "b.wav", "another b");

    // The result lists the names that could not be copied. The third argument asks for a move, but
    // a source is deleted only if no copy failed: a.wav arrives, yet its source stays because of
    // b.wav.
    EXPECT_EQ(CopySoundFiles(*doc, old, true), std::vector<std::string> { "b.wav" });
    EXPECT_EQ(Read(here / "b.wav"), "another b") << "never overwritten";
    EXPECT_EQ(Read(here / "a.wav"), "sound a");
    EXPECT_TRUE(fs::exists(old / "a.wav")) << "nothing moved while a copy failed";
    EXPECT_TRUE(fs::exists(old / "b.wav"));

    // With the clash gone every copy succeeds; a source still needed stays.
    Write(here / "b.wav", "sound b");
    // Both targets now hold the same bytes as their sources, which counts as copied and not as a
    // clash. The source of a.wav goes, while b.wav is in the list of files to keep.
    EXPECT_TRUE(CopySoundFiles(*doc, old, true, { "b.wav" }).empty());
    EXPECT_FALSE(fs::exists(old / "a.wav"));
    EXPECT_TRUE(fs::exists(old / "b.wav"));
    EXPECT_EQ(FilesIn(here), (std::vector<std::string> { "a.wav", "b.wav" })) << "no temporary file left";
}

TEST_F(LongOps, CopyOnAFullDiskLeavesTheSourceAndNoPartialFile)
{
    auto doc = movie("new");
    const fs::path old = m_root / "old";
    fs::create_directories(old);
    kvtest::makeToneWav(old / "voice.wav", 22050, 1, 16, 1.0);
    addSound(*doc, "voice.wav", 1000, 1100);
    fs::remove(fs::path(doc->folder) / "voice.wav");
    {
        // One second at 22050 samples of 16 bits is 44100 bytes, so the limit of 4096 stops the
        // copy partway. The block ends before the folders are inspected.
        kvtest::FileSizeLimit full(4096);
        EXPECT_EQ(CopySoundFiles(*doc, old, true), std::vector<std::string> { "voice.wav" });
    }
    EXPECT_TRUE(fs::exists(old / "voice.wav"));
    EXPECT_TRUE(FilesIn(doc->folder).empty());
}

TEST_F(LongOps, DubFileNameTakesTheFirstFreeNumber)
{
    // The bare name is tried first, then numbers from 1 up. In the last row demo1.wav is taken,
    // but demo.wav is free and wins.
    const struct {
        std::vector<std::string> present;
        std::string expected;
    } cases[] = {
        { {}, "demo.wav" },
        { { "demo.wav" }, "demo1.wav" },
        { { "demo.wav", "demo1.wav" }, "demo2.wav" },
        { { "demo1.wav" }, "demo.wav" },
    };
    // Each row gets a fresh folder, so files from one case cannot occupy names in the next.
    for (const auto& c : cases) {
        kvtest::TempDir folder;
        for (const std::string& name : c.present)
            Write(folder / name, "x");
        EXPECT_EQ(DubFileName(folder.path(), "demo"), c.expected);
    }
}

TEST_F(LongOps, CompressResultTexts)
{
    // Sizes are divided by 1024 and shown with two decimals: 1536 / 1024 = 1.50. When compression
    // gained nothing, only the current size is given.
    EXPECT_EQ(CompressResultText(true, 2048, 1536),
        "Movie size before compress: 2.00KB\nCurrent movie size: 1.50KB");
    EXPECT_EQ(CompressResultText(false, 3072, 3072),
        "Movie cannot be further compressed.\nCurrent movie size: 3.00KB");
}

TEST_F(LongOps, SplitSaveAsWritesTheNewProjectBeforeTheOldFolderLetsGo)
{
    auto doc = movie("demo");
    addSound(*doc, "voice.wav", 1000, 1300);
    const std::string voice = Read(fs::path(doc->folder) / "voice.wav");
    const int frames = doc->frame_count();
    const fs::path target = m_root / "part";

    // The sound runs from 1000 to 1300, wholly before the split at 1600. It goes to the saved
    // part, and the remaining part ends up with no sound.
    SplitResult result = SplitProject(*doc, 1600, 1, true, target, "part");
    ASSERT_TRUE(result.remaining) << result.error;
    EXPECT_EQ(doc->frame_count(), frames) << "the open project is not touched";
    EXPECT_LT(result.remaining->frame_count(), frames);
    EXPECT_TRUE(soundNames(*result.remaining).empty());

    // Loading the part again checks what reached the disk, not what was held in memory.
    glimpser saved;
    ASSERT_TRUE(saved.load(target / "part.kvr"));
    EXPECT_EQ(saved.frame_count() + result.remaining->frame_count(), frames)
        << "the rest starts with a key frame in place of the frame at the split";
    EXPECT_EQ(soundNames(saved), std::vector<std::string> { "voice.wav" });
    EXPECT_EQ(Read(target / "voice.wav"), voice);
    // The old folder keeps the file until the remaining project is saved
    // without it.
    EXPECT_EQ(Read(fs::path(doc->folder) / "voice.wav"), voice);
    EXPECT_EQ(shapes(*result.remaining).obsoleteFiles,
        std::vector<fs::path> { fs::path(doc->folder) / "voice.wav" });
}

TEST_F(LongOps, SplitThatCannotWriteLosesNothing)
{
    auto doc = movie("demo");
    addSound(*doc, "voice.wav", 1000, 1300);
    // The listing covers the whole root, so a half-made part folder or a stray sound file would
    // show in the comparison at the end.
    const std::vector<std::string> before = FilesIn(m_root.path());
    const int frames = doc->frame_count();
    // No folder can be created below a regular file, so the first split fails without depending on
    // access rights.
    Write(m_root / "file", "a file, not a folder");

    // A folder that cannot be created, and a disk that fills up while the
    // sound files are copied.
    SplitResult unusable = SplitProject(*doc, 1600, 1, true, m_root / "file" / "part", "part");
    EXPECT_FALSE(unusable.remaining);
    EXPECT_NE(unusable.error.find("Cannot create the folder"), std::string::npos) << unusable.error;
    fs::remove(m_root / "file");
    {
        // The tone takes about 4800 bytes, 0.3 seconds at 8000 samples of 16 bits, so it cannot be
        // copied within 1024. The folder begun for the part has to disappear again as well.
        kvtest::FileSizeLimit full(1024);
        SplitResult diskFull = SplitProject(*doc, 1600, 1, true, m_root / "part", "part");
        EXPECT_FALSE(diskFull.remaining);
        EXPECT_FALSE(diskFull.error.empty());
    }
    EXPECT_EQ(FilesIn(m_root.path()), before);
    EXPECT_EQ(doc->frame_count(), frames);
    EXPECT_EQ(soundNames(*doc), std::vector<std::string> { "voice.wav" });
}

TEST_F(LongOps, SplitThrowAwayKeepsTheRestAndWritesNoFolder)
{
    auto doc = movie("demo");
    const int frames = doc->frame_count();
    // Nothing is saved here, so no target folder or name is passed. Of the 12 frames 6 remain, and
    // the root still holds just the folder made by movie().
    SplitResult result = SplitProject(*doc, 1600, 0, false);
    ASSERT_TRUE(result.remaining);
    EXPECT_EQ(result.remaining->frame_count(), 6);
    EXPECT_EQ(doc->frame_count(), frames);
    EXPECT_EQ(FilesIn(m_root.path()), std::vector<std::string> { "demo" });

    // The movie ends at 2600, so a split at 99999 has no place in it and gives no result.
    SplitResult outside = SplitProject(*doc, 99999, 0, false);
    EXPECT_FALSE(outside.remaining);
}

TEST_F(LongOps, MergeRenamesACollidingSoundFileAndOverwritesNothing)
{
    auto doc = movie("demo");
    addSound(*doc, "demo.wav", 1000, 1300, 0.3);
    auto other = movie("other", 7);
    addSound(*other, "demo.wav", 1000, 1300, 0.5);
    addSound(*other, "shared.wav", 1200, 1300, 0.2);
    // The merge reads the other movie from its file, so it must be saved first. The open document
    // is passed from memory and needs no save.
    ASSERT_TRUE(other->save());
    // The same name with the same bytes in both folders is no collision: shared.wav is used as it
    // is, and no shared_1.wav appears.
    fs::copy_file(fs::path(other->folder) / "shared.wav", fs::path(doc->folder) / "shared.wav");
    const std::string ours = Read(fs::path(doc->folder) / "demo.wav");
    const std::string theirs = Read(fs::path(other->folder) / "demo.wav");
    ASSERT_NE(ours, theirs);

    for (bool atEnd : { true, false }) {
        SCOPED_TRACE(atEnd);
        MergeResult result = MergeProject(*doc, other->file_path(), atEnd, 4);
        ASSERT_TRUE(result.merged) << result.error;
        std::vector<std::string> names = soundNames(*result.merged);
        std::sort(names.begin(), names.end());
        // The two demo.wav files differ, 0.3 against 0.5 seconds of tone. Theirs is copied as
        // demo_1.wav, and the merged sound object must refer to that new name or it would play
        // ours.
        EXPECT_EQ(names, (std::vector<std::string> { "demo.wav", "demo_1.wav", "shared.wav" }));
        EXPECT_EQ(Read(fs::path(doc->folder) / "demo.wav"), ours);
        EXPECT_EQ(Read(fs::path(doc->folder) / "demo_1.wav"), theirs);
        EXPECT_EQ(result.merged->folder, doc->folder);
        EXPECT_EQ(result.merged->name, "demo");
        EXPECT_EQ(result.merged->frame_count(), 2 * doc->frame_count());
        EXPECT_EQ(soundNames(*doc), std::vector<std::string> { "demo.wav" })
            << "the open project is not touched";
        // The second pass has to start from the same folder as the first, without demo_1.wav
        // already in it.
        fs::remove(fs::path(doc->folder) / "demo_1.wav");
    }
}

TEST_F(LongOps, MergeThatCannotCopyLosesNothing)
{
    auto doc = movie("demo");
    auto other = movie("other", 7);
    addSound(*other, "voice.wav", 1000, 1300, 1.0);
    ASSERT_TRUE(other->save());
    const std::vector<std::string> before = FilesIn(doc->folder);
    {
        // One second of tone is about 16000 bytes, so copying the other movie's sound breaks off
        // at 4096 and the whole merge is given up.
        kvtest::FileSizeLimit full(4096);
        MergeResult result = MergeProject(*doc, other->file_path(), true, 0);
        EXPECT_FALSE(result.merged);
        EXPECT_NE(result.error.find("could not be copied"), std::string::npos) << result.error;
    }
    EXPECT_EQ(FilesIn(doc->folder), before);

    MergeResult unreadable = MergeProject(*doc, m_root / "missing.kvr", true, 0);
    EXPECT_FALSE(unreadable.merged);
    EXPECT_NE(unreadable.error.find("missing.kvr"), std::string::npos) << unreadable.error;
    EXPECT_NE(unreadable.error.find("cannot be read"), std::string::npos) << unreadable.error;
}

TEST_F(LongOps, AdoptDocumentStateCarriesWhatACopyLacks)
{
    auto doc = movie("demo");
    doc->extension = ".kvr";
    doc->playbar_top = 1;
    doc->new_recording = 1;
    doc->track.cursors[0].owned = 1;
    shapes(*doc).obsoleteFiles.push_back(fs::path(doc->folder) / "old.wav");
    auto copy = CopyForWork(*doc);
    ASSERT_TRUE(copy);
    // Plain values are copied, but the owned flag of the cursor and the list of obsolete files are
    // moved: the source ends with 0 and an empty list. That way just one of the two documents is
    // responsible for them.
    AdoptDocumentState(*doc, *copy);
    EXPECT_EQ(copy->extension, ".kvr");
    EXPECT_EQ(copy->playbar_top, 1);
    EXPECT_EQ(copy->new_recording, 1);
    EXPECT_EQ(copy->track.cursors[0].owned, 1);
    EXPECT_EQ(doc->track.cursors[0].owned, 0);
    EXPECT_EQ(shapes(*copy).obsoleteFiles.size(), 1u);
    EXPECT_TRUE(shapes(*doc).obsoleteFiles.empty());
    EXPECT_EQ(TotalPackedSize(*copy), TotalPackedSize(*doc));
}

} // namespace
} // namespace kv
