// The whole-movie operations as the objects and markers of a project see
// them: goto targets and markers after a cut, objects and sound files after a
// split, merged objects relinked to the merged pictures, scaled corners; and
// that a folder where the sound files cannot be written leaves everything
// as it was.
#include "objects/document_objects_impl.h"

#include "../core/document/movie_fixture.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "support/fake_app_services.h"
#include "support/file_size_limit.h"
#include "support/sound_checks.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;

// A rectangle-like object: the common fields alone.
class Box : public Shap {
public:
    Box(int32_t start, int32_t end, Rect r)
        : Shap(start, end)
    {
        type = SHAP_RECT;
        x1 = r.left, y1 = r.top, x2 = r.right, y2 = r.bottom;
    }
    // Box adds no fields, so CopyBaseTo makes the whole copy; the zero span and empty rectangle
    // just satisfy the constructor.
    std::unique_ptr<Shap> Clone() const override
    {
        auto copy = std::make_unique<Box>(0, 0, Rect {});
        CopyBaseTo(*copy);
        return copy;
    }
};

// Swaps the program's own objects into the shared factory for the length of a test. Setting an
// empty factory hands back the one in force, installProjectObjects then puts in the program's, and
// the destructor restores the first. Documents must be created after that installation to hold
// these objects.
class MovieObjects : public testing::Test {
protected:
    MovieObjects()
        : m_previous(setDocumentObjectsFactory({}))
    {
        installProjectObjects();
    }
    ~MovieObjects() override { setDocumentObjectsFactory(m_previous); }

    static ProjectObjects& objectsOf(glimpser& doc) { return *projectObjectsOf(doc); }
    static ShapList& shapes(glimpser& doc) { return objectsOf(doc).Shapes(); }

    // A movie of 12 frames from 1000 in the temporary folder.
    std::unique_ptr<glimpser> movie()
    {
        auto doc = std::make_unique<glimpser>();
        kvtest::buildMovie(*doc);
        doc->folder = m_dir.path().string();
        doc->name = "take";
        return doc;
    }
    // A 3-second tone from start, in the movie's folder.
    SSoundA& addTone(glimpser& doc, const std::string& name, int32_t start)
    {
        kvtest::makeToneWav(m_dir.path() / name, 22050, 1, 16, 3.0);
        auto sound = std::make_unique<SSoundA>(start, start + 3000);
        sound->fileName = name;
        // Taken before the move: the object itself stays where it is on the heap, so the reference
        // holds for as long as the list keeps it.
        SSoundA& ref = *sound;
        shapes(doc).AddLast(std::move(sound));
        return ref;
    }
    std::vector<std::string> folderFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no fixed order, and the callers compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    kvtest::FakeAppServices m_app;
    kvtest::ScopedAppServices m_appScope { m_app };
    kvtest::TempDir m_dir;
    DocumentObjectsFactory m_previous;
};

std::unique_ptr<SAction> gotoMarker(int32_t time, std::initializer_list<int32_t> frames)
{
    auto marker = std::make_unique<SAction>();
    marker->kind = ACTION_EVENTS;
    marker->time = time;
    for (int32_t f : frames) {
        auto e = std::make_unique<SEvent>();
        e->kind = EVENT_GOTOFRAME;
        e->value = f;
        marker->events.push_back(std::move(e));
    }
    return marker;
}

TEST_F(MovieObjects, CutRenumbersGotoTargetsAndMovesMarkersAndObjects)
{
    glimpser doc;
    doc.start_time = 0;
    doc.end_time = 11000;
    auto& markers = objectsOf(doc).Markers();
    // Targets before, inside, at the end of and after the span 2000 to 5000.
    markers.push_back(gotoMarker(1500, { 10, 19, 20, 30, 49, 50, 60, 80, 25 }));
    markers.push_back(gotoMarker(4000, { 1 })); // inside the span: goes
    markers.push_back(gotoMarker(7000, { 90 }));
    markers.back()->kind = ACTION_LABEL; // not frame actions: targets stay
    shapes(doc).AddLast(std::make_unique<Box>(1500, 2500, Rect { 1, 2, 3, 4 })); // shortened
    shapes(doc).AddLast(std::make_unique<Box>(3000, 4500, Rect { 1, 2, 3, 4 })); // inside: goes
    shapes(doc).AddLast(std::make_unique<Box>(6500, 8000, Rect { 1, 2, 3, 4 })); // moves

    ASSERT_TRUE(doc.cut_time_span(2000, 5000, nullptr, nullptr));
    ASSERT_EQ(markers.size(), 2u);
    std::vector<int32_t> values;
    for (const auto& e : markers[0]->events)
        values.push_back(e->value);
    // A target is a frame number, at 100 ms a frame here, so the span runs from 20 to 50 and
    // removes 30. Targets up to 20 stay, those from 20 to 50 become 20, and later ones drop by 30:
    // 60 becomes 30 and 80 becomes 50.
    EXPECT_EQ(values, (std::vector<int32_t> { 10, 19, 20, 20, 20, 20, 30, 50, 20 }));
    EXPECT_EQ(markers[0]->time, 1500);
    // The marker from 7000 moves back by the 3000 cut out; its label value 90 would have become 60
    // if treated as a frame target.
    EXPECT_EQ(markers[1]->time, 4000);
    EXPECT_EQ(markers[1]->events[0]->value, 90);
    ASSERT_EQ(shapes(doc).objects.size(), 2u);
    // The first box loses its tail at the start of the span, 2500 to 2000; the last moves back
    // whole, 6500 to 3500 and 8000 to 5000.
    EXPECT_EQ(shapes(doc).objects.front()->endTime, 2000);
    EXPECT_EQ(shapes(doc).objects.back()->startTime, 3500);
    EXPECT_EQ(shapes(doc).objects.back()->endTime, 5000);
    EXPECT_EQ(doc.end_time, 8000u);
}

TEST_F(MovieObjects, SplitCutsSoundsAndObjectsAtThePoint)
{
    auto doc = movie();
    SSoundA& sound = addTone(*doc, "take.wav", 1000);
    shapes(*doc).AddLast(std::make_unique<Box>(1200, 1800, Rect { 20, 20, 40, 40 }));
    shapes(*doc).AddLast(std::make_unique<Box>(1900, 2000, Rect { 20, 20, 40, 40 }));
    std::string error;
    // The document keeps the part before 1500 and the returned movie gets the rest. The tone spans
    // 1000 to 4000 and so crosses the point: each movie needs its own sound file.
    std::unique_ptr<glimpser> late = doc->split(1500, 0, &error);
    ASSERT_TRUE(late) << error;
    EXPECT_EQ(sound.fileName, "takeo.wav");
    ASSERT_EQ(shapes(*late).objects.size(), 3u);
    // Times stay on the original scale: objects that cross 1500 start there in the later movie,
    // while the box at 1900 keeps its span.
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const auto& o : shapes(*late).objects)
        spans.push_back({ o->startTime, o->endTime });
    EXPECT_EQ(
        spans, (std::vector<std::pair<int32_t, int32_t>> { { 1500, 4000 }, { 1500, 1800 }, { 1900, 2000 } }));
    EXPECT_EQ(static_cast<SSoundA&>(*shapes(*late).objects.front()).fileName, "takev.wav");
    EXPECT_EQ(folderFiles(), (std::vector<std::string> { "take.wav", "takeo.wav", "takev.wav" }))
        << "the source file stays until a save stops using it";
    // Sample data is compared instead of file sizes, since each WAV file carries its own header.
    EXPECT_EQ(kvtest::soxRawSamples(m_dir.path() / "takeo.wav").size()
            + kvtest::soxRawSamples(m_dir.path() / "takev.wav").size(),
        kvtest::soxRawSamples(m_dir.path() / "take.wav").size())
        << "no sample lost or doubled";
}

TEST_F(MovieObjects, AFolderThatCannotTakeTheNewSoundsLeavesEverythingAsItWas)
{
    struct Case {
        const char* name;
        bool readOnly; // else the disk is full
    };
    for (const Case c : { Case { "disk full", false }, Case { "read-only folder", true } }) {
        SCOPED_TRACE(c.name);
        if (c.readOnly && geteuid() == 0)
            continue; // root writes into read-only folders; the full disk stands for it
        auto doc = movie();
        addTone(*doc, "take.wav", 1000);
        shapes(*doc).AddLast(std::make_unique<Box>(1200, 1800, Rect { 20, 20, 40, 40 }));
        const kvtest::MovieState before(*doc);
        const std::vector<std::string> files = folderFiles();
        std::unique_ptr<glimpser> late;
        // Starts as true so that the check for false shows the call really reported failure.
        bool cut = true;
        std::string splitError, cutError;
        {
            // Lives in this block so that the limit ends before the checks below. The tone is
            // written earlier, as it needs 22050 x 2 x 3 = 132300 bytes of samples; even its first
            // half second, 22050 bytes, is over 4096, so neither part of the split fits.
            std::optional<kvtest::FileSizeLimit> full;
            // Read and execute remain so that the source sound can still be found and opened;
            // creating a file in the folder is what fails.
            if (c.readOnly)
                fs::permissions(m_dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
            else
                full.emplace(4096);
            late = doc->split(1500, 0, &splitError);
            cut = doc->cut_time_span(200, 400, nullptr, nullptr, &cutError);
            // Write access comes back before the checks, because removing the tone below and
            // clearing the temporary folder need it.
            fs::permissions(m_dir.path(), fs::perms::owner_all);
        }
        EXPECT_FALSE(late);
        EXPECT_FALSE(cut);
        EXPECT_NE(splitError.find(m_dir.path().string()), std::string::npos) << splitError;
        EXPECT_NE(cutError.find(m_dir.path().string()), std::string::npos) << cutError;
        EXPECT_EQ(kvtest::MovieState(*doc), before);
        ASSERT_EQ(shapes(*doc).objects.size(), 2u);
        EXPECT_EQ(shapes(*doc).objects.front()->startTime, 1000);
        EXPECT_EQ(static_cast<SSoundA&>(*shapes(*doc).objects.front()).fileName, "take.wav");
        EXPECT_EQ(shapes(*doc).objects.back()->endTime, 1800);
        EXPECT_EQ(folderFiles(), files) << "nothing half-written is left";
        fs::remove_all(m_dir.path() / "take.wav");
    }
}

TEST_F(MovieObjects, MergedObjectsFollowTheirMovieAndShareThePicturesByName)
{
    auto a = movie(), b = movie();
    a->canvas_rect = a->capture_rect = { 0, 0, 640, 480 };
    b->canvas_rect = b->capture_rect = { 0, 0, 400, 300 };
    a->end_time = 10000;
    b->start_time = 1000;
    b->end_time = 5000;
    // Adds an item to the document's image list and an object that points at it. The item's
    // address is read from the list because the local pointer is empty after the move.
    auto picture = [](glimpser& doc, const std::string& name, int32_t start) {
        auto item = std::make_unique<SImageItem>();
        item->name = name;
        shapes(doc).images.push_back(std::move(item));
        auto image = std::make_unique<SImage>(start, start + 500);
        image->fileName = name;
        image->x1 = 10, image->y1 = 10, image->x2 = 50, image->y2 = 50;
        image->item = shapes(doc).images.back().get();
        shapes(doc).AddLast(std::move(image));
    };
    picture(*a, "logo.png", 1000);
    picture(*b, "LOGO.png", 1500);
    picture(*b, "other.png", 1600);
    // Click sounds are made from the track, once for the merged samples.
    a->track.click_sound = "click.wav";
    a->rebuild_click_sounds();
    b->track.click_sound = "click.wav";
    b->rebuild_click_sounds();
    const size_t clicks = 8; // 4 click samples in each movie
    // A file an earlier edit replaced still goes at the next save.
    shapes(*a).obsoleteFiles.push_back(m_dir.path() / "replaced.wav");

    ASSERT_TRUE(a->merge(*b, 4));
    ShapList& merged = shapes(*a);
    // The names logo.png and LOGO.png count as the same, so three picture objects share two items.
    EXPECT_EQ(merged.images.size(), 2u) << "one item per name";
    EXPECT_EQ(merged.obsoleteFiles, std::vector<fs::path> { m_dir.path() / "replaced.wav" });
    std::vector<SImage*> images;
    size_t generated = 0;
    for (const auto& o : merged.objects) {
        if (o->type == SHAP_IMAGE)
            images.push_back(static_cast<SImage*>(o.get()));
        if (o->type == SHAP_SOUND && static_cast<SSoundA&>(*o).generated)
            ++generated;
    }
    EXPECT_EQ(generated, clicks);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->x1, 10) << "the larger movie stays";
    // The second movie's times move by 10000 - 1000 + 200 = 9200, so its first picture starts at
    // 10700. Its smaller canvas is centred on the larger: (640 - 400) / 2 = 120 across and (480 -
    // 300) / 2 = 90 down.
    EXPECT_EQ(images[1]->startTime, 1500 + 9200);
    EXPECT_EQ(images[1]->x1, 10 + 120);
    EXPECT_EQ(images[1]->y1, 10 + 90);
    EXPECT_EQ(images[1]->item, merged.FindImageItemByName("logo.png"));
    EXPECT_EQ(images[2]->item, merged.FindImageItemByName("other.png"));
    EXPECT_NE(images[2]->item, nullptr);
    // Its two pictures and four click sounds are still there, so merging copied them rather than
    // moved them.
    EXPECT_EQ(shapes(*b).objects.size(), 2u + 4u) << "the other movie is only read";
}

TEST_F(MovieObjects, ResizeScalesTheCornersAndLeavesSoundsOffTheCanvas)
{
    auto doc = movie();
    doc->capture_rect = doc->canvas_rect = { 0, 0, 96, 64 };
    shapes(*doc).AddLast(std::make_unique<Box>(1000, 1500, Rect { 11, -7, 51, 33 }));
    SSoundA& sound = addTone(*doc, "take.wav", 1000);
    const int32_t soundCorner = sound.x1;
    ASSERT_TRUE(doc->resize(48, 32, true, nullptr));
    const Shap& box = *shapes(*doc).objects.front();
    // Each corner is halved and truncated toward zero: 11 gives 5, -7 gives -3 and not -4, 51
    // gives 25 and 33 gives 16.
    EXPECT_EQ((Rect { box.x1, box.y1, box.x2, box.y2 }), (Rect { 5, -3, 25, 16 }));
    EXPECT_EQ(sound.x1, soundCorner);
}

TEST_F(MovieObjects, FolderCleanUpDeletesOnlySoundsNothingNeedsInTheProjectsOwnFolder)
{
    struct Case {
        const char* name;
        std::string folderName;
        bool otherProject;
        std::vector<std::string> left;
    };
    // Kept in byte order, capitals first, because the directory listing is sorted before it is
    // compared with this list.
    const std::vector<std::string> all { "TAKE.kvr", "cut.wav", "gone.WAV", "mic.wav", "notes.txt", "old.wav",
        "voice.wav" };
    // Only gone.WAV goes, and only in the first case: mic.wav is the movie's sound file, cut.wav
    // and voice.wav belong to objects, and old.wav is on the obsolete list. Names match without
    // regard to case: Voice.wav protects voice.wav, the folder Take fits the name take, and
    // TAKE.kvr is not taken for another project.
    const Case cases[] = {
        { "its own folder", "Take", false,
            { "TAKE.kvr", "cut.wav", "mic.wav", "notes.txt", "old.wav", "voice.wav" } },
        { "another project beside it", "Take", true, all },
        { "a folder of another name", "takes", false, all },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = m_dir.path() / c.folderName;
        fs::create_directories(dir);
        for (const std::string& f : all)
            std::ofstream(dir / f) << "x";
        if (c.otherProject)
            std::ofstream(dir / "other.kvr") << "x";
        glimpser doc;
        doc.name = "take";
        doc.folder = dir.string();
        doc.sound_file = "mic.wav";
        auto voice = std::make_unique<SSoundA>(0, 100);
        voice->fileName = "Voice.wav";
        shapes(doc).AddLast(std::move(voice));
        auto cut = std::make_unique<SSoundA>(0, 100);
        cut->fileName = "cut.wav";
        shapes(doc).AddLast(std::move(cut));
        // Replaced by an edit not saved yet: the saved file still names it.
        shapes(doc).obsoleteFiles.push_back(dir / "old.wav");

        doc.remove_unused_sound_files();
        std::vector<std::string> left;
        // The name other.kvr is left out of the result so that one list can serve both cases where
        // nothing is deleted.
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename() != "other.kvr")
                left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        fs::remove_all(dir);
    }
}

} // namespace
} // namespace kv
