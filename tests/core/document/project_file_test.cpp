// The project file against the fixtures of tests/data/kvr (written by
// tests/tools/kvr_fixtures.py from the file's field tables; README.md there
// describes their expectations), and saving that must never destroy the
// previous file.
#include "core/document/glimpser.h"

#include "core/document/cursor_item.h"
#include "core/document/frame_picture.h"
#include "core/imaging/jpeg_encode.h"
#include "core/util/msglog.h"
#include "fake_document_objects.h"
#include "movie_fixture.h"
#include "platform/archive.h"
#include "record_bytes.h"
#include "support/fake_app_services.h"
#include "support/kvr_fixture_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using kvtest::arrowHead;
using kvtest::FakeAppServices;
using kvtest::fakeObjects;
using kvtest::fixtureDir;
using kvtest::fixtureNames;
using kvtest::hex;
using kvtest::readBytes;
using kvtest::readJson;
using kvtest::ScopedAppServices;
using kvtest::ScopedFakeDocumentObjects;

// The exact English text of the damaged-file message. The cut tests expect it alone,
// damagedMessage() adds the file and a frame count to it, and the translation test uses it as the
// lookup key, so a change in wording must reach all three.
const std::string kDamagedText = "There are some errors in the file. Part of the data might be lost.";

QJsonArray rectJson(const Rect& r)
{
    return { r.left, r.top, r.right, r.bottom };
}

// The stored cursor record of an entry (current version).
QString cursorRecord(const cursor_item& c)
{
    // Writing goes through a copy, so nothing written() does to its argument can reach the
    // document's own entry.
    cursor_item copy = c;
    return hex(kvtest::written(copy));
}

// The record a fixture's expected cursor must write: the built-in arrow's
// head where no shape was stored, then the replacement part.
QString expectedCursorRecord(const QJsonObject& c)
{
    // The bytes are put together by hand rather than by the cursor's own writer, so a mistake in
    // that writer cannot hide in both sides of the comparison.
    kvtest::Bytes b;
    // A fixture gives either the word "arrow" or the bitmap as hex. For "arrow" the whole head
    // comes from arrowHead(); otherwise it is a zero, the hotspot, the ibeam value and the bitmap
    // bytes, in that order.
    if (c.value("bitmap").toString() == "arrow")
        b.raw(arrowHead());
    else
        b.i32(0)
            .i32(c.value("hotspot_x").toInt())
            .i32(c.value("hotspot_y").toInt())
            .i32(c.value("ibeam").toInt())
            .raw(kvtest::fromHex(c.value("bitmap").toString()));
    const QJsonObject rep = c.value("replacement").toObject();
    // One byte tells whether a replacement follows. With 0 the record ends here; with 1 come the
    // picture and then its hotspot.
    b.u8(rep.isEmpty() ? 0 : 1);
    if (!rep.isEmpty())
        b.raw(kvtest::fromHex(rep.value("dib").toString()))
            .i32(rep.value("hotspot_x").toInt())
            .i32(rep.value("hotspot_y").toInt());
    return hex(b.bytes());
}

// The document in the fixtures' terms; cursors as their stored records.
QJsonObject documentJson(glimpser& doc)
{
    QJsonArray cursors;
    // cursor_count decides how many entries belong to the document, not the size of the container.
    for (int i = 0; i < doc.track.cursor_count; ++i)
        cursors.append(cursorRecord(doc.track.cursors[size_t(i)]));
    QJsonArray samples;
    // The casts to qint64 are needed because QJsonValue has no constructor for uint32_t, and the
    // choice between its other number types would be ambiguous.
    for (const mouse_item& s : doc.track.samples)
        samples.append(QJsonObject { { "kind", s.kind }, { "cursor", s.cursor }, { "time", qint64(s.time) },
            { "x", s.x }, { "y", s.y } });
    QJsonArray frames;
    for (const auto& f : doc.frames) {
        QJsonArray blocks;
        // Only the first count elements of kinds, rects and data describe blocks of the frame.
        for (int i = 0; i < f->count; ++i)
            blocks.append(QJsonObject { { "kind", f->kinds[size_t(i)] },
                { "rect", rectJson(f->rects[size_t(i)]) }, { "data", hex(f->data[size_t(i)]) } });
        frames.append(QJsonObject {
            { "time", qint64(f->time) }, { "stored_blocks", f->stored_blocks }, { "blocks", blocks } });
    }
    QJsonArray flags;
    for (uint32_t t : doc.stop_flags)
        flags.append(qint64(t));
    const layout_block& ls = doc.loading_screen;
    // Objects and actions are compared as the JSON the fake holds, so this works only for
    // documents whose objects were made by the fake.
    const auto& fake = fakeObjects(*doc.objects);
    return QJsonObject {
        { "magic", doc.magic },
        { "version", doc.version },
        { "reserved", doc.reserved },
        { "record_flags", doc.record_flags },
        { "screen_rect", rectJson(doc.screen_rect) },
        { "capture_rect", rectJson(doc.capture_rect) },
        { "start_time", qint64(doc.start_time) },
        { "end_time", qint64(doc.end_time) },
        { "name", QString::fromStdString(doc.name) },
        { "folder", QString::fromStdString(doc.folder) },
        { "extension", QString::fromStdString(doc.extension) },
        { "play_speed", doc.play_speed },
        { "author", QString::fromStdString(doc.author) },
        { "description", QString::fromStdString(doc.description) },
        { "cursor_style", doc.cursor_style },
        { "sound_file", QString::fromStdString(doc.sound_file) },
        { "canvas_rect", rectJson(doc.canvas_rect) },
        { "background_colour", qint64(doc.background_colour.value) },
        { "loading_screen_on", doc.loading_screen_on },
        { "loading_screen",
            QJsonObject { { "fill_colour", qint64(ls.fill_colour) },
                { "spare_colour_1", qint64(ls.spare_colour_1) },
                { "border_colour", qint64(ls.border_colour) },
                { "spare_colour_2", qint64(ls.spare_colour_2) },
                { "spare_colour_3", qint64(ls.spare_colour_3) }, { "style", ls.style }, { "alpha", ls.alpha },
                { "percentage", ls.percentage } } },
        { "control_bar_style", doc.control_bar_style },
        { "preload_percent", doc.preload_percent },
        { "track",
            QJsonObject { { "cursors", cursors }, { "samples", samples }, { "visible", doc.track.visible },
                { "locked", doc.track.locked },
                { "click_sound", QString::fromStdString(doc.track.click_sound) },
                { "double_click_sound", QString::fromStdString(doc.track.double_click_sound) },
                { "key_sound", QString::fromStdString(doc.track.key_sound) } } },
        { "frames", frames },
        { "objects", fake.objects },
        { "stop_flags", flags },
        { "actions", fake.actions },
    };
}

// Text form for comparing and printing JSON. QJsonDocument takes only an object or an array at the
// top, so a single value is wrapped: 5 becomes [5], and a key that is absent becomes [null].
// Objects keep their keys sorted, so the order in which they were inserted does not matter.
std::string compact(const QJsonValue& v)
{
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    return QJsonDocument(v.isArray() ? v.toArray() : QJsonArray { v })
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// Compares only the keys the fixture lists, so a fixture may leave out fields it has no opinion
// on. The expected object is taken by value because its folder and cursors are rewritten first.
void expectDocument(glimpser& doc, QJsonObject expected, const fs::path& folder)
{
    // Loading names the document's folder after the place the file was opened from, here a
    // temporary one that no fixture can know.
    if (expected.contains("folder"))
        expected.insert("folder", QString::fromStdString(folder.string()));
    if (expected.contains("track")) {
        QJsonObject track = expected.value("track").toObject();
        QJsonArray cursors;
        // Turns each described cursor into the hex of its record, the form documentJson() gives. A
        // track listed without cursors gets an empty list here, and so expects a document without
        // cursors.
        for (const QJsonValue& c : track.value("cursors").toArray())
            cursors.append(expectedCursorRecord(c.toObject()));
        track.insert("cursors", cursors);
        expected.insert("track", track);
    }
    const QJsonObject actual = documentJson(doc);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // The track is compared field by field, so that a failure names the field and a fixture
        // may list just some of them.
        if (it.key() == "track") {
            const QJsonObject a = actual.value("track").toObject();
            const QJsonObject e = it.value().toObject();
            for (auto t = e.begin(); t != e.end(); ++t)
                EXPECT_EQ(compact(a.value(t.key())), compact(t.value())) << "track." << t.key().toStdString();
        } else {
            EXPECT_EQ(compact(actual.value(it.key())), compact(it.value())) << it.key().toStdString();
        }
    }
}

std::vector<std::string> logLines()
{
    std::vector<std::string> lines;
    // Goes from the highest index down to 0, the order in which the fixtures list their log lines.
    // The test comes before the decrement, so the unsigned index is never used after wrapping and
    // an empty log gives an empty list.
    for (size_t i = msglog_count(); i-- > 0;)
        lines.push_back(msglog_entry(i));
    return lines;
}

std::vector<std::string> strings(const QJsonArray& a)
{
    std::vector<std::string> out;
    for (const QJsonValue& v : a)
        out.push_back(v.toString().toStdString());
    return out;
}

// The parameter is a fixture's name without its extension, from which the tests build the names of
// the files. The environment supplies the temporary folder dir and the application services app.
class ProjectFileFixture : public ::testing::TestWithParam<std::string>,
                           protected kvtest::DocumentTestEnv { };

TEST_P(ProjectFileFixture, LoadsWithItsDefaultsAndRepairsAndSavesTheCurrentVersion)
{
    const QJsonObject fixture = readJson(fixtureDir() / (GetParam() + ".json"));
    const QJsonObject load = fixture.value("load").toObject();
    const fs::path path = dir / (GetParam() + ".kvr");
    // The test saves over the file it loaded, so it works on a copy and leaves the fixture alone.
    fs::copy_file(fixtureDir() / fixture.value("file").toString().toStdString(), path);

    glimpser doc;
    bool result = false;
    // load() can also report a failure by throwing, as the tests of damaged headers show. For
    // these fixtures it has to return, even where the expected result is false.
    ASSERT_NO_THROW(result = doc.load(path));
    EXPECT_EQ(result, load.value("result").toBool());
    // Stays empty when the fixture has no message, and the comparison then demands that no box was
    // shown at all.
    std::vector<std::string> shown;
    // The message names the file it read.
    if (load.value("message").isString())
        shown.push_back(load.value("message").toString().toStdString() + "\n"
            + fs::absolute(path).lexically_normal().string());
    EXPECT_EQ(app.boxTexts(), shown);
    EXPECT_EQ(logLines(), strings(load.value("log").toArray()));
    expectDocument(doc, fixture.value("document").toObject(), dir.path());

    // Not every fixture has a saved form. Where there is one, save() has to write to the path the
    // document was loaded from, since that is the file read back here.
    if (fixture.contains("saved")) {
        ASSERT_TRUE(doc.save());
        EXPECT_EQ(hex(readBytes(path)),
            hex(kvtest::expectedSave(fixture.value("saved").toObject(), dir.path(), arrowHead())));
        // What was saved loads back as the same document (a damaged load has
        // not made the click sounds yet; a complete one has).
        if (shown.empty()) {
            glimpser again;
            ASSERT_TRUE(again.load(path));
            EXPECT_EQ(compact(documentJson(again)), compact(documentJson(doc)));
        }
    }
}

// A suite of its own on the same environment, so that it can be instantiated with another list of
// fixtures than its base.
class ProjectFileCut : public ProjectFileFixture { };

// Every cut of a complete file loads what came before the damage with the
// damaged-file message, or fails in its header; never anything else.
TEST_P(ProjectFileCut, KeepsWhatCameBeforeTheDamage)
{
    const QJsonObject fixture = readJson(fixtureDir() / (GetParam() + ".json"));
    const std::vector<uint8_t> bytes
        = readBytes(fixtureDir() / fixture.value("file").toString().toStdString());
    // Counts the failures of one fixture and stops at five, since one mistake can make hundreds of
    // neighbouring cuts fail in the same way.
    int failures = 0;
    for (const QJsonValue& v : fixture.value("cuts").toArray()) {
        const QJsonObject cut = v.toObject();
        const bool headerError = cut.value("result").toString() == "header_error";
        // The cuts of one entry share their expectation, and c is the number of bytes kept. The
        // upper end is not included: from 10 to 13 tries lengths 10, 11 and 12.
        for (int c = cut.value("from").toInt(); c < cut.value("to").toInt() && failures < 5; ++c) {
            // The boxes pile up over all cuts of the test, so only those after this mark belong to
            // the present one.
            const size_t boxesBefore = app.boxCount();
            glimpser doc;
            Archive ar = Archive::forReading(std::span(bytes.data(), size_t(c)));
            std::string outcome;
            try {
                // Calls serialize() on memory instead of load() on a file. That spares a file for
                // each cut, and the message comes without the file name that load() adds.
                outcome = doc.serialize(ar) ? "true" : "false";
            } catch (const ArchiveException&) {
                outcome = "header_error";
            }
            const std::vector<std::string> boxes = app.boxTexts(boxesBefore);
            std::string expected = "header_error";
            std::vector<std::string> expectedBoxes;
            QJsonObject got { { "frames", qint64(doc.frames.size()) },
                { "objects", qint64(doc.objects->objectCount()) },
                { "stop_flags", qint64(doc.stop_flags.size()) },
                { "actions", qint64(doc.objects->actionCount()) }, { "end_time", qint64(doc.end_time) } };
            // After a header error the contents are not judged, so what was found is also what is
            // wanted and only the outcome and the boxes can differ. In the other case all five
            // values are replaced by the fixture's.
            QJsonObject want = got;
            if (!headerError) {
                expected = "true";
                expectedBoxes = { kDamagedText };
                for (const char* key : { "frames", "objects", "stop_flags", "actions", "end_time" })
                    want.insert(key, cut.value(key));
            }
            if (outcome != expected || boxes != expectedBoxes || got != want) {
                ++failures;
                ADD_FAILURE() << "cut at " << c << ": " << outcome << " " << compact(got) << ", expected "
                              << expected << " " << compact(want) << " (" << boxes.size() << " boxes)";
            }
        }
    }
}

// The fixture's name becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there, so the names of fixtures have to keep to these.
INSTANTIATE_TEST_SUITE_P(Fixtures, ProjectFileFixture, ::testing::ValuesIn(fixtureNames(false)),
    [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(Fixtures, ProjectFileCut, ::testing::ValuesIn(fixtureNames(true)),
    [](const auto& info) { return info.param; });

} // namespace
} // namespace kv

namespace kv {
namespace {

// A document of n frames with one block of about blockSize bytes each: a
// picture of one row, stored without compression.
std::unique_ptr<glimpser> syntheticDocument(const fs::path& folder, int n, size_t blockSize, uint8_t seed)
{
    auto doc = std::make_unique<glimpser>();
    doc->SetCaptureOutputPaths("movie", folder.string());
    doc->capture_rect = doc->canvas_rect = Rect { 0, 0, 640, 480 };
    // Three bytes make a pixel at 24 bits, so a size of 100 gives 33 pixels or 99 bytes. A size
    // below 3 still gives one pixel, since a picture needs some width.
    const int width = std::max(1, int(blockSize / 3));
    for (int i = 0; i < n; ++i) {
        auto frame = std::make_unique<rect_item>();
        // The frames are 100 apart and the end lies 100 after the last: three frames get 1000,
        // 1100 and 1200, and end_time becomes 1300.
        frame->time = 1000 + 100 * uint32_t(i);
        frame->count = 1;
        frame->kinds[0] = BLOCK_PACKED;
        frame->rects[0] = Rect { 0, 0, width, 1 };
        SurfacePtr row = surface_alloc(width, 1, 24, 0xFF0000, 0xFF00, 0xFF);
        // Each frame is filled with one byte value that grows with its index and wraps after 255.
        // Documents with different seeds therefore differ in their bytes even when their shapes
        // agree.
        std::fill_n(row->row(0), 3 * width, uint8_t(seed + i));
        frame->data[0] = lossless_encode(*row, 0);
        doc->frames.push_back(std::move(frame));
    }
    doc->end_time = 1000 + 100 * uint32_t(n);
    return doc;
}

std::vector<fs::path> filesIn(const fs::path& folder)
{
    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted to be compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class ProjectFileSave : public ::testing::Test, protected kvtest::DocumentTestEnv { };

TEST_F(ProjectFileSave, ReplacesTheFileAndOnlyThenDeletesWhatTheObjectsStoppedUsing)
{
    auto doc = syntheticDocument(dir.path(), 3, 100, 1);
    // Marks the document as not yet saved, to see that a successful save clears the mark.
    doc->new_recording = 1;
    ASSERT_TRUE(doc->save());
    EXPECT_EQ(doc->new_recording, 0);
    EXPECT_EQ(filesIn(dir.path()), std::vector<fs::path> { "movie.kvr" });
    // Exactly one call, with the project's folder. The failing saves below expect none, because
    // the file they keep may still refer to what would be deleted.
    EXPECT_EQ(fakeObjects(*doc->objects).obsoleteFileCalls, std::vector<fs::path> { dir.path() });

    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "movie.kvr"));
    EXPECT_EQ(loaded.frames.size(), 3u);
    EXPECT_TRUE(app.boxTexts().empty());
}

// The previous file survives a save that fails, byte for byte, and nothing
// is left beside it.
TEST_F(ProjectFileSave, AFailedSaveKeepsThePreviousFile)
{
    // breakIt makes the next save of the given document fail, and undo takes back what it changed
    // outside that document.
    struct Case {
        const char* what;
        std::function<void(glimpser&)> breakIt;
        std::function<void()> undo;
    };
    rlimit previousLimit {};
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    const Case cases[] = {
        { "write error while writing", [](glimpser& d) { fakeObjects(*d.objects).failWriting = true; },
            [] {} },
        { "file size limit (a full disk)",
            [&](glimpser&) {
                // Going past the file size limit raises SIGXFSZ, which ends the process by
                // default. With the signal ignored the write fails with EFBIG instead, and save()
                // gets an error it can handle.
                signal(SIGXFSZ, SIG_IGN);
                rlimit small = previousLimit;
                // The new document holds 40 frames of about 4000 bytes, some 160,000 in all, so
                // the limit of 65,536 is met in the middle of writing. Only the soft limit is
                // lowered, because a lowered hard limit could not be raised again without
                // privileges.
                small.rlim_cur = 64 * 1024;
                // A failed ASSERT returns from this lambda only and not from the test; it compiles
                // here because the lambda returns nothing.
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            },
            [&] {
                setrlimit(RLIMIT_FSIZE, &previousLimit);
                signal(SIGXFSZ, SIG_DFL);
            } },
        { "frame that cannot be written", [](glimpser& d) { d.frames[1]->count = 8; }, [] {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a good save, made before anything is broken, so that there is a
        // previous file to keep.
        auto old = syntheticDocument(dir.path(), 2, 1000, 7);
        ASSERT_TRUE(old->save());
        const std::vector<uint8_t> before = readBytes(dir / "movie.kvr");

        auto doc = syntheticDocument(dir.path(), 40, 4000, 9);
        const size_t boxes = app.boxTexts().size();
        c.breakIt(*doc);
        // The result is stored and checked after undo(), so that no assertion can leave the test
        // while the size limit is still in force for the tests after it.
        const bool saved = doc->save();
        c.undo();
        EXPECT_FALSE(saved);
        EXPECT_EQ(readBytes(dir / "movie.kvr"), before);
        EXPECT_EQ(filesIn(dir.path()), std::vector<fs::path> { "movie.kvr" });
        EXPECT_TRUE(fakeObjects(*doc->objects).obsoleteFileCalls.empty());
        // A failure of the file shows its reason; a frame's is logged.
        const std::string what = c.what;
        // Only the boxes of this save count, since the earlier cases have left theirs. This has to
        // be an ASSERT, as the check below takes the last box.
        ASSERT_EQ(app.boxTexts().size() - boxes, what == "frame that cannot be written" ? 0u : 1u);
        if (what == "file size limit (a full disk)") {
            EXPECT_NE(app.boxTexts().back().find(std::strerror(EFBIG)), std::string::npos)
                << app.boxTexts().back();
        }
    }
}

// A save killed at any moment leaves the old or the new file, complete.
TEST_F(ProjectFileSave, AKilledSaveLeavesTheOldOrTheNewFile)
{
    // About 4 MB against 3 MB, with different seeds. The two files cannot be mistaken for each
    // other, and a save takes long enough for a kill to land inside it.
    auto a = syntheticDocument(dir.path(), 200, 20000, 1);
    auto b = syntheticDocument(dir.path(), 150, 20000, 2);
    // The order matters: b is saved first and a last, so the file begins as a, and the first save
    // of the child, which is b, really changes it.
    ASSERT_TRUE(b->save());
    const std::vector<uint8_t> bytesB = readBytes(dir / "movie.kvr");
    ASSERT_TRUE(a->save());
    const std::vector<uint8_t> bytesA = readBytes(dir / "movie.kvr");

    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop. Only the kill ends it, so it cannot run on into
            // the rest of the test with its copy of the process.
            for (;;) {
                b->save();
                a->save();
            }
        }
        // The wait grows from 3 ms in the first round to 52 ms in the eighth, so that the kills
        // fall at different points of a save.
        usleep(useconds_t(3000 + 7000 * round));
        // SIGKILL cannot be caught, so the child gets no chance to tidy up, much as in a crash.
        kill(child, SIGKILL);
        int status = 0;
        // The file may be read only once the child is gone; until then a save could still be
        // running.
        waitpid(child, &status, 0);
        const std::vector<uint8_t> now = readBytes(dir / "movie.kvr");
        EXPECT_TRUE(now == bytesA || now == bytesB) << "round " << round << ": " << now.size() << " bytes";
    }
    // Opening the project removes what the killed saves left beside it.
    glimpser reopened;
    // The folder is listed only after this load. Before it, files left by the killed saves are
    // allowed.
    ASSERT_TRUE(reopened.load(dir / "movie.kvr"));
    EXPECT_EQ(filesIn(dir.path()), std::vector<fs::path> { "movie.kvr" });
}

// A load that fails in its header leaves the document named after the file
// that was opened: a later save must not go where the file's stored name
// and folder point.
TEST_F(ProjectFileSave, AFailedLoadNamesTheOpenedFile)
{
    auto stored = syntheticDocument(dir.path(), 1, 10, 1);
    stored->name = "../x";
    stored->folder = "/somewhere/else";
    Archive ar = Archive::forWriting();
    ASSERT_TRUE(stored->serialize(ar));
    std::vector<uint8_t> bytes = ar.takeBytes();
    const std::string folderText = "/somewhere/else";
    // Finds the cut by looking for the stored folder text, so the test need not know the offsets
    // of the fields before it.
    const auto at = std::search(bytes.begin(), bytes.end(), folderText.begin(), folderText.end());
    ASSERT_NE(at, bytes.end());
    bytes.erase(at + std::ptrdiff_t(folderText.size()) + 3, bytes.end()); // inside the play speed
    {
        // The stream is a temporary that is closed at the end of the statement, so the whole file
        // is on disk before it is loaded.
        std::ofstream(dir / "opened.kvr", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    glimpser doc;
    // The exception has to reach the caller, and yet the name, folder and extension must already
    // be those of the opened file, not the stored "../x" and "/somewhere/else".
    EXPECT_THROW(doc.load(dir / "opened.kvr"), ArchiveException);
    EXPECT_EQ(doc.folder, dir.path().string());
    EXPECT_EQ(doc.name, "opened");
    EXPECT_EQ(doc.extension, ".kvr");
    EXPECT_EQ(doc.file_path(), dir / "opened.kvr");
}

TEST_F(ProjectFileSave, NameAndExtensionChooseTheFile)
{
    const fs::path source = fixtureDir() / "v20.kvr";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(elsewhere);
    // The odd extension shows that load() goes by the content, and that save() returns to the very
    // file that was opened rather than to a .kvr beside it.
    fs::copy_file(source, elsewhere / "copy.prj");

    glimpser loaded;
    ASSERT_TRUE(loaded.load(elsewhere / "copy.prj"));
    EXPECT_EQ(loaded.folder, elsewhere.string());
    EXPECT_EQ(loaded.name, "copy");
    EXPECT_EQ(loaded.extension, ".prj");
    ASSERT_TRUE(loaded.save());
    EXPECT_EQ(filesIn(elsewhere), std::vector<fs::path> { "copy.prj" });

    // Without an extension the document is saved as .kvr. The earlier file stays, and equal bytes
    // show that the choice of name does not alter the contents.
    loaded.extension.clear();
    ASSERT_TRUE(loaded.save());
    EXPECT_EQ(filesIn(elsewhere), (std::vector<fs::path> { "copy.kvr", "copy.prj" }));
    EXPECT_EQ(readBytes(elsewhere / "copy.kvr"), readBytes(elsewhere / "copy.prj"));
}

TEST_F(ProjectFileSave, AFileThatCannotBeOpenedSaysWhyAndChangesNothing)
{
    glimpser doc;
    // A value that is not the default, so that a load which resets the document before opening the
    // file would be noticed.
    doc.name = "kept";
    EXPECT_FALSE(doc.load(dir / "missing.kvr"));
    EXPECT_EQ(doc.name, "kept");
    EXPECT_TRUE(app.boxTexts().empty()) << "the caller tells the user";
    EXPECT_NE(doc.loadFailure().find("cannot be read"), std::string::npos) << doc.loadFailure();
    EXPECT_NE(doc.loadFailure().find("missing.kvr"), std::string::npos) << doc.loadFailure();
    EXPECT_NE(doc.loadFailure().find(std::strerror(ENOENT)), std::string::npos) << doc.loadFailure();

    // Not a project; a project cut short in its header.
    const std::vector<uint8_t> magic { 0x21, 0x59, 0x07, 0x00 }; // 481569
    // throws tells whether load() may leave by an exception; loadFailure() has to give the reason
    // either way. Eight wrong bytes are enough to be read and turned down, two are too few for the
    // four-byte number at the start, and the number alone passes and then lacks the rest of the
    // header.
    const struct {
        std::vector<uint8_t> bytes;
        const char* why;
        bool throws;
    } table[] = {
        { { 'G', 'I', 'F', '8', '9', 'a', 0, 0 }, "The file is not a project.", false },
        { { 1, 2 }, "The file is not a project.", true },
        { magic, "The file is cut short.", true },
    };
    for (const auto& row : table) {
        std::ofstream(dir / "bad.kvr", std::ios::binary)
            .write(reinterpret_cast<const char*>(row.bytes.data()), std::streamsize(row.bytes.size()));
        glimpser bad;
        bool loaded = true;
        try {
            loaded = bad.load(dir / "bad.kvr");
        } catch (const ArchiveException&) {
            loaded = false;
            EXPECT_TRUE(row.throws) << row.why;
        }
        EXPECT_FALSE(loaded) << row.why;
        EXPECT_EQ(bad.loadFailure(), row.why);
    }
    doc.folder = (dir / "gone").string();
    // A failed save must leave the recording marked as new, or the user would no longer be known
    // to have unsaved work.
    doc.new_recording = 1;
    EXPECT_FALSE(doc.save());
    EXPECT_EQ(doc.new_recording, 1);
    // One box for the whole test: the failed save shows it, and the failed loads before it have
    // shown none.
    ASSERT_EQ(app.boxTexts().size(), 1u);
    EXPECT_NE(app.boxTexts()[0].find("gone"), std::string::npos) << app.boxTexts()[0];
    EXPECT_TRUE(fakeObjects(*doc.objects).obsoleteFileCalls.empty());
}

TEST_F(ProjectFileSave, TheDamagedFileMessageIsTranslated)
{
    // The English text is the key. The box must hold the translation alone, without a file name,
    // because serialize() is called directly.
    app.setTranslation(kDamagedText, "Datei beschädigt");
    const std::vector<uint8_t> bytes = readBytes(fixtureDir() / "cut_in_frames.kvr");
    glimpser doc;
    Archive ar = Archive::forReading(bytes);
    EXPECT_TRUE(doc.serialize(ar));
    EXPECT_EQ(app.boxTexts(), std::vector<std::string> { "Datei beschädigt" });
}

// The sound file name names a file of the project's own folder, whatever its
// length; anything that would reach elsewhere is dropped when read.
TEST_F(ProjectFileSave, TheSoundFileNameStaysInTheProjectFolder)
{
    // 204 characters, to show that a long name is neither cut nor dropped.
    const std::string longName = std::string(200, 's') + ".wav";
    struct Case {
        std::string stored, loaded;
    } const cases[] = {
        { "voice.wav", "voice.wav" },
        { longName, longName },
        { "", "" },
        { "../voice.wav", "" },
        { "sub/voice.wav", "" },
        { "C:\\sounds\\voice.wav", "" },
        { "..", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto doc = syntheticDocument(dir.path(), 1, 10, 0);
        doc->sound_file = c.stored;
        Archive out = Archive::forWriting();
        ASSERT_TRUE(doc->serialize(out));
        const std::vector<uint8_t> bytes = out.takeBytes();
        glimpser loaded;
        Archive in = Archive::forReading(bytes);
        // A name that is dropped is no error: the load still succeeds and merely leaves the field
        // empty. The backslash path must go too, although a backslash separates nothing on Unix
        // systems.
        ASSERT_TRUE(loaded.serialize(in));
        EXPECT_EQ(loaded.sound_file, c.loaded);
    }
}

// The thumbnail reader: the header and the first frame as stored.
TEST_F(ProjectFileSave, ReadFirstFrameGivesTheStoredFirstFrameOrNothing)
{
    const std::vector<uint8_t> v20 = readBytes(fixtureDir() / "v20.kvr");
    // The same file read in full, as the measure for what the reader of the first frame returns.
    glimpser full;
    {
        Archive ar = Archive::forReading(v20);
        ASSERT_TRUE(full.serialize(ar));
    }
    std::vector<uint8_t> noFrames;
    {
        auto empty = syntheticDocument(dir.path(), 0, 0, 0);
        // Gives the file without frames the same author, so that one check of the header serves
        // every case below.
        empty->author = full.author;
        Archive ar = Archive::forWriting();
        ASSERT_TRUE(empty->serialize(ar));
        noFrames = ar.takeBytes();
    }
    // 800 bytes reach past the header, so the author is still read, but end inside the first
    // frame, as the expected log line shows.
    const std::vector<uint8_t> cutInFrame(v20.begin(), v20.begin() + 800);

    struct Case {
        const char* what;
        // A reference, so the vectors above have to live as long as the table.
        const std::vector<uint8_t>& bytes;
        bool frame;
        std::vector<std::string> log;
    } const cases[] = {
        { "complete file", v20, true, {} },
        { "no frames", noFrames, false, {} },
        { "first frame cut short", cutInFrame, false, { "glimpser::serialize ERROR[2]" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the log, so that each case sees only its own lines.
        msglog_free();
        glimpser doc;
        Archive ar = Archive::forReading(c.bytes);
        std::unique_ptr<rect_item> frame = doc.read_first_frame(ar);
        ASSERT_EQ(frame != nullptr, c.frame);
        if (frame) {
            EXPECT_EQ(frame->count, full.frames[0]->count);
            EXPECT_EQ(frame->data, full.frames[0]->data);
            EXPECT_EQ(frame->time, 1000u); // as stored: 1050 rounded down, not repaired
        }
        // The header is read into the document even when no frame can be returned.
        EXPECT_EQ(doc.author, full.author);
        EXPECT_EQ(logLines(), c.log);
    }
    glimpser doc;
    // An archive opened for writing has nothing to read, so the answer is a null frame.
    Archive writing = Archive::forWriting();
    EXPECT_EQ(doc.read_first_frame(writing), nullptr);
}

// A JPEG of a w × h picture whose header says another size.
std::vector<uint8_t> jpegAnnouncing(int w, int h, uint16_t announcedWidth, uint16_t announcedHeight)
{
    std::vector<uint8_t> jpeg = jpeg_encode(*kvtest::solidPicture(w, h, 0x3080C0), 75);
    // Looks for the first frame header marker, 0xFF followed by 0xC0 to 0xC2. After the marker
    // come two bytes of length and one of precision, so the height stands at offset 5 and the
    // width at 7. The bound keeps offset 8 inside the data.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
            // JPEG stores the high byte first: 11,500 is 0x2CEC and is written as 0x2C, 0xEC. The
            // compressed picture itself stays that of w x h.
            jpeg[i + 5] = uint8_t(announcedHeight >> 8), jpeg[i + 6] = uint8_t(announcedHeight);
            jpeg[i + 7] = uint8_t(announcedWidth >> 8), jpeg[i + 8] = uint8_t(announcedWidth);
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The frame without its block i, as the load must leave a damaged one.
void dropBlock(rect_item& frame, int i)
{
    // Gathers the remaining blocks in their order and lets replace_blocks() set up the frame anew.
    // Their kinds are not passed on.
    std::vector<PackedBlock> others;
    for (int k = 0; k < frame.count; ++k)
        if (k != i)
            others.push_back({ frame.rects[size_t(k)], frame.data[size_t(k)] });
    replace_blocks(frame, others);
}

std::vector<std::string> damagedMessage(const fs::path& file, int frames)
{
    // A list of one text, so comparing it with the boxes also demands that no second box was
    // shown.
    return { kDamagedText + "\n" + file.string()
        + "\nDamaged frames, which show the picture before them: " + std::to_string(frames) };
}

// The movie of movie_fixture.h with its blocks packed with zlib, which finds
// any change of its stream.
std::unique_ptr<glimpser> zlibMovie(const fs::path& folder)
{
    auto doc = std::make_unique<glimpser>();
    kvtest::MovieShape shape;
    shape.frames = 8;
    kvtest::buildMovie(*doc, shape);
    for (auto& frame : doc->frames)
        for (int i = 0; i < frame->count; ++i)
            frame->data[size_t(i)] = lossless_encode(*lossless_decode(frame->data[size_t(i)]), PACK_ZLIB);
    // Set after the movie is built, so that the document is saved as movie.kvr in the given folder
    // whatever the builder put there.
    doc->SetCaptureOutputPaths("movie", folder.string());
    return doc;
}

// Picture blocks that cannot be shown: a header that is no picture's, or a
// picture of another size than its block's rectangle (a few bytes can announce a
// hundred million pixels). Loading leaves them out, so that their place keeps
// the picture before them, and tells the user the file and how many frames.
TEST_F(ProjectFileSave, BlocksThatCannotBeShownAreLeftOutAndCounted)
{
    // Stays untouched: every case damages a clone, so no damage carries over into the next.
    const auto original = zlibMovie(dir.path());
    struct Damage {
        size_t frame;
        int block;
    };
    struct Case {
        const char* what;
        // Its length is expected as the number of damaged frames in the message, so a frame may be
        // listed only once.
        std::vector<Damage> damaged;
        // Changes the block's kind and data (its rectangle is r).
        std::function<void(uint8_t& kind, std::vector<uint8_t>& data, const Rect& r)> spoil;
    };
    const Case cases[] = {
        { "a JPEG announcing 11,500 x 11,500", { { 2, 0 } },
            [](uint8_t& kind, std::vector<uint8_t>& data, const Rect& r) {
                // The blocks of this movie are packed, so the kind has to change along with the
                // data, or the JPEG would be read as a packed picture.
                kind = BLOCK_JPEG;
                data = jpegAnnouncing(r.width(), r.height(), 11500, 11500);
            } },
        { "a JPEG of another size", { { 2, 0 } },
            [](uint8_t& kind, std::vector<uint8_t>& data, const Rect& r) {
                kind = BLOCK_JPEG;
                // A sound JPEG that is one pixel too wide: the size alone has to be enough to
                // refuse it.
                data = jpeg_encode(*kvtest::solidPicture(r.width() + 1, r.height(), 0xFF), 75);
            } },
        { "JPEG data that is no picture", { { 2, 0 } },
            [](uint8_t& kind, std::vector<uint8_t>& data, const Rect&) {
                kind = BLOCK_JPEG;
                data = { 0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37 };
            } },
        { "a packed picture of another size", { { 2, 0 } },
            [](uint8_t&, std::vector<uint8_t>& data, const Rect& r) {
                // The kind stays packed and the data can be decoded; one row is missing against
                // the rectangle.
                data = lossless_encode(*kvtest::solidPicture(r.width(), r.height() - 1, 0xFF), PACK_ZLIB);
            } },
        { "no bytes at all", { { 7, 0 } },
            [](uint8_t&, std::vector<uint8_t>& data, const Rect&) { data.clear(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto damaged = original->clone();
        damaged->SetCaptureOutputPaths("movie", dir.path().string());
        // What the load must give: the movie without the damaged blocks.
        auto expected = original->clone();
        for (const Damage& d : c.damaged) {
            rect_item& frame = *damaged->frames[d.frame];
            ASSERT_LT(d.block, frame.count);
            c.spoil(frame.kinds[size_t(d.block)], frame.data[size_t(d.block)], frame.rects[size_t(d.block)]);
            dropBlock(*expected->frames[d.frame], d.block);
        }
        // Saving takes the damaged blocks as they are. It is the load that checks them.
        ASSERT_TRUE(damaged->save());
        const size_t boxes = app.boxTexts().size();

        glimpser loaded;
        ASSERT_TRUE(loaded.load(dir / "movie.kvr"));
        EXPECT_EQ(app.boxTexts(boxes), damagedMessage(dir / "movie.kvr", int(c.damaged.size())));
        ASSERT_EQ(loaded.frames.size(), expected->frames.size());
        // All frames are compared, not just the damaged one, because what a block leaves on the
        // picture stays visible in later frames until it is covered.
        for (size_t k = 0; k < loaded.frames.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(loaded.frames[k]->count, expected->frames[k]->count);
            // A moment after the frame's time, so that the frame has taken effect. The remaining
            // blocks are packed without loss, so the pictures must agree exactly.
            const uint32_t after = expected->frames[k]->time + 1;
            EXPECT_EQ(kvtest::maxChannelDifference(
                          kvtest::pictureAt(loaded, after).get(), kvtest::pictureAt(*expected, after).get()),
                0);
        }
    }

    // A whole project loads without a word, and a JPEG block of its
    // rectangle's size is whole.
    auto whole = original->clone();
    whole->SetCaptureOutputPaths("movie", dir.path().string());
    rect_item& jpegFrame = *whole->frames[3];
    jpegFrame.kinds[0] = BLOCK_JPEG;
    jpegFrame.data[0] = jpeg_encode(
        *kvtest::solidPicture(jpegFrame.rects[0].width(), jpegFrame.rects[0].height(), 0xFF), 90);
    ASSERT_TRUE(whole->save());
    const size_t boxes = app.boxTexts().size();
    glimpser loaded;
    ASSERT_TRUE(loaded.load(dir / "movie.kvr"));
    EXPECT_EQ(app.boxTexts(boxes), std::vector<std::string> {});
    for (size_t k = 0; k < loaded.frames.size(); ++k)
        EXPECT_EQ(loaded.frames[k]->count, whole->frames[k]->count);
}

// A block announcing 11,500 x 11,500 pixels is refused from its header: the
// load never makes room for the picture (397 MB at 24 bits).
TEST_F(ProjectFileSave, AHugeAnnouncedPictureIsRefusedBeforeItIsDecoded)
{
    auto doc = zlibMovie(dir.path());
    // The first block of every frame announces the huge size, so decoding even one of them would
    // show in the memory used.
    for (auto& frame : doc->frames) {
        frame->kinds[0] = BLOCK_JPEG;
        frame->data[0] = jpegAnnouncing(frame->rects[0].width(), frame->rects[0].height(), 11500, 11500);
    }
    ASSERT_TRUE(doc->save());
    // The load runs in a child because the peak memory of a process never falls: in this one,
    // earlier tests could already have raised it and hidden the increase.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        glimpser loaded;
        const bool refused = loaded.load(dir / "movie.kvr") && loaded.frames[0]->count == 0;
        // _exit() ends the child at once, without exit handlers or a second flush of output
        // buffered before the fork. The result travels in the exit status.
        _exit(refused ? 0 : 1);
    }
    // The child starts with this process's pages; what it adds is its own.
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    int status = 0;
    rusage used {};
    // wait4() reports the usage of this one child. RUSAGE_CHILDREN would give the largest of all
    // children waited for, including those of other tests.
    ASSERT_EQ(wait4(child, &status, 0, &used), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Linux gives ru_maxrss in kilobytes, so the limit is 100 MB: ample for an ordinary load, and
    // far below the 397 MB that 11,500 x 11,500 pixels of three bytes would take.
    EXPECT_LT(used.ru_maxrss - before.ru_maxrss, 100 * 1024) << "kB";
}

} // namespace
} // namespace kv
