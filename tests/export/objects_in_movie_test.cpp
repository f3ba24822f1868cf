/*
 * Checks how a project's annotation objects, chiefly pictures, sounds and groups, get into an
 * exported SWF movie. The fixture holds a small synthetic project whose folder is a temporary
 * directory, so sounds made there are found by their bare file names. Some tests call
 * MarkFirstUses or AddAnnotationObjects directly with a hand-made SwfExportState and look at the
 * flags, times and depths that result. The others run a whole export and read back the tags, the
 * MP3 files, the notice or the page as it plays. Drawing order matters in the direct tests: the
 * front of the shape list is the top and its end is the bottom.
 */
#include "export/objects_in_movie.h"

#include "export/export_swf_bitmaps.h"
#include "export/html_page.h"
#include "export/page_player.h"
#include "export/sound_preparation.h"
#include "export/swf_export_state.h"
#include "export_runs.h"
#include "export_test_project.h"
#include "objects/s_group.h"
#include "objects/s_image.h"
#include "objects/s_image_item.h"
#include "objects/s_sound_a.h"
#include "platform/atomic_file.h"
#include "support/fake_app_services.h"
#include "support/run_process.h"
#include "support/sound_checks.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "support/wave_bytes.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_playbar_frames.h"
#include "synthetic_export_test.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <set>

namespace kv {
namespace {

// A test kind that notes what the movie asked of it and takes two depths.
class NotingShap : public Shap {
public:
    // The times are copied from the object at the moment of the call, so a start or end moved by
    // the exporter shows up here.
    struct Call {
        int32_t start, end;
        int depth, frameOffset;
        Point origin;
    };
    // The shape keeps a reference to the caller's list, so the shapes of one test write to one
    // list in the order they are called. The list must outlive each call of AddToMovie.
    NotingShap(int32_t start, int32_t end, std::vector<Call>& calls, int id)
        : Shap(start, end)
        , m_calls(calls)
    {
        type = SHAP_RECT;
        mark = id;
    }
    int AddToMovie(int originX, int originY, HFStage&, glimpser*, int depth, int frameOffset) override
    {
        // The origin arrives as two integers and is kept as one Point, to be compared with the
        // canvas corner in one go.
        m_calls.push_back({ startTime, endTime, depth, frameOffset, { originX, originY } });
        // The return value is the number of depths used: after a call at depth 64 the next object
        // must get 66.
        return 2;
    }

private:
    std::vector<Call>& m_calls;
};

// Puts the object at the end of the list, below the ones already there, and gives back a reference
// so that a test can still change it. The list owns the object, so the reference lasts only until
// the object is removed.
template <class T> T& addBottom(ShapList& shapes, std::unique_ptr<T> object)
{
    // Taken before the move, since the unique_ptr is null afterwards while the object itself stays
    // where it is.
    T& o = *object;
    shapes.AddLast(std::move(object));
    return o;
}

class ObjectsInMovieTest : public kvtest::SyntheticExportTest {
protected:
    ObjectsInMovieTest()
        : SyntheticExportTest(160, 120, { 0x808080 })
    {
        // Without the bar the file has no frames of its own before the stage's, so a frame index
        // in the file is also the stage frame. The streaming test turns the bar on and has to add
        // kPlaybarOwnFrames.
        doc().control_bar_style = 0;
        doc().folder = dir.path().string();
        doc().track.visible = 0;
    }
    glimpser& doc() { return *project.doc; }
    ShapList& shapes() { return kvtest::testObjects(doc()).shapes; }

    // Start and end are the same time, so what a sound covers comes from its file and not from the
    // object. With streaming left at 0 it is an event sound, which the movie defines once and
    // starts by a tag.
    SSoundA& addSound(const std::string& file, int32_t start, int streaming = 0)
    {
        auto s = std::make_unique<SSoundA>(start, start);
        s->fileName = file;
        s->streaming = streaming;
        return addBottom(shapes(), std::move(s));
    }

    // Writes to the same movie.swf each time, so a second export in a test replaces the first. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value; a failed
    // export is reported and the reading still goes on.
    kvtest::SwfFile exportMovie()
    {
        SwfBitmapsOptions options;
        options.createdMp3 = &created;
        const ExportResult r = ExportSwfBitmaps(dir / "movie.swf", doc(), nullptr, options);
        EXPECT_TRUE(r.ok()) << r.error;
        kvtest::SwfFile file = kvtest::readSwfFile((dir / "movie.swf").string());
        EXPECT_TRUE(file.ok()) << (file.problems.empty() ? "" : file.problems.front());
        return file;
    }
    // Names the MP3 files that exports made. It lives as long as the fixture, so a test empties it
    // before an export when an earlier entry would hide the answer.
    Mp3CacheRecord created;
};

// For each file one object carries the definition, and MarkFirstUses chooses it by start time,
// then by drawing order. With starts 5000, 1000, 3000 the second gets the flag; if that one is
// hidden, the third does, as 3000 is the earliest start left.
TEST_F(ObjectsInMovieTest, TheEarliestAddedUseOfAFileCarriesItsDefinition)
{
    struct Case {
        const char* name;
        std::vector<int32_t> starts; // bottom of the drawing order first
        std::vector<int32_t> visible;
        std::vector<int32_t> want;
    };
    const std::vector<Case> cases = {
        { "the earliest start", { 5000, 1000, 3000 }, { 1, 1, 1 }, { 0, 1, 0 } },
        { "a tie goes to the lower one", { 1000, 3000, 1000 }, { 1, 1, 1 }, { 1, 0, 0 } },
        { "an object left out of the movie does not carry it", { 5000, 1000, 3000 }, { 1, 0, 1 },
            { 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sounds and pictures keep their flags in different fields, definesSound and
        // definesBitmap, but must follow the same rule, so each case runs for both.
        for (bool sounds : { false, true }) {
            shapes().RemoveAll();
            // Points into the objects themselves. Moving a unique_ptr into the list does not move
            // its object, so the pointers hold until RemoveAll in the next round, and the vector
            // is made anew each time.
            std::vector<int32_t*> flags;
            for (size_t i = 0; i < c.starts.size(); ++i) {
                // Each goes on top of the ones before.
                if (sounds) {
                    auto s = std::make_unique<SSoundA>(c.starts[i], c.starts[i]);
                    s->fileName = "voice.wav";
                    s->visible = c.visible[i];
                    flags.push_back(&s->definesSound);
                    shapes().AddFirst(std::move(s));
                } else {
                    auto image = std::make_unique<SImage>(c.starts[i], c.starts[i] + 1000);
                    image->fileName = "picture.png";
                    image->visible = c.visible[i];
                    flags.push_back(&image->definesBitmap);
                    shapes().AddFirst(std::move(image));
                }
            }
            // An object of another file changes nothing.
            addSound("other.wav", 0).visible = 1;
            // The sound of the other file starts at 0, before any start in the table, so it would
            // take the flag if uses were not told apart by file.
            SwfExportState s;
            MarkFirstUses(s, doc());
            std::vector<int32_t> got;
            for (int32_t* f : flags)
                got.push_back(*f);
            EXPECT_EQ(got, c.want) << (sounds ? "sounds" : "pictures");
        }
    }
}

// The movie shows a group's pictures over the group's span, so a picture in a
// group starts when its outermost group does; a picture of a hidden group is
// left out, like any hidden object.
TEST_F(ObjectsInMovieTest, APictureInAGroupCarriesItsDefinitionWhenItsGroupStartsFirst)
{
    struct Case {
        const char* name;
        int32_t groupStart; // the outer group's; the picture's own start is 6000
        bool nested; // the picture in a group inside that group
        int32_t groupVisible;
        int32_t topStart; // a picture of the same file, not grouped
        std::pair<int32_t, int32_t> want; // flags of the grouped and the other picture
    } cases[] = {
        { "the group starts first", 1000, false, 1, 3000, { 1, 0 } },
        { "the other picture starts first", 4000, false, 1, 3000, { 0, 1 } },
        { "in a group in a group", 1000, true, 1, 3000, { 1, 0 } },
        { "a hidden group", 1000, false, 0, 3000, { 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shapes().RemoveAll();
        auto picture = std::make_unique<SImage>(6000, 7000);
        picture->fileName = "picture.png";
        picture->definesBitmap = 1; // as a saved project may hold it
        // Stays valid through the moves below, as the picture ends up owned by its group and the
        // group by the list.
        SImage& grouped = *picture;
        auto group = std::make_unique<SGroup>(c.groupStart, 8000);
        group->visible = c.groupVisible;
        // The inner group starts at 6000 like the picture itself, so only the outer group's 1000
        // can come before the other picture's 3000. Taking the nearest group's start would fail
        // this case.
        if (c.nested) {
            auto inner = std::make_unique<SGroup>(6000, 8000);
            inner->AddChild(std::move(picture));
            group->AddChild(std::move(inner));
        } else {
            group->AddChild(std::move(picture));
        }
        addBottom(shapes(), std::move(group));
        auto other = std::make_unique<SImage>(c.topStart, c.topStart + 1000);
        other->fileName = "picture.png";
        SImage& top = addBottom(shapes(), std::move(other));

        SwfExportState s;
        // The grouped picture comes in with its flag already 1, so the cases that want 0 for it
        // also prove that old flags are cleared and not just new ones set.
        MarkFirstUses(s, doc());
        EXPECT_EQ(std::make_pair(grouped.definesBitmap, top.definesBitmap), c.want);
    }
}

// A picture grouped with another object plays in the browser player over
// the group's span, as the editor, the AVI and the GIF draw it.
TEST_F(ObjectsInMovieTest, AGroupedPictureShowsInThePlayerWithinTheGroupsSpan)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    project.addFrame({ 0, { { { 0, 0, 160, 120 }, 0 } } });
    doc().end_time = 4900;
    // The movie halts at 4.5 s, after the group's end at 4.0 s and before its own end at 4.9 s, so
    // the last shot is of a movie standing still with the group gone.
    doc().stop_flags = { 4500 };
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString((dir / "red.png").string())));
    QImage blue(40, 30, QImage::Format_RGB32);
    blue.fill(QColor(0, 0, 255));
    ASSERT_TRUE(blue.save(QString::fromStdString((dir / "blue.png").string())));
    // A red picture from 2.0 s and a blue one from 1.2 s (in the place of the
    // note), grouped: the group spans 1.2 to 4.0 s.
    auto group = std::make_unique<SGroup>(1200, 4000);
    // Red covers x 190 to 250 and blue 110 to 170, both y 70 to 110. They do not overlap, so each
    // can be counted in full in the same shot.
    for (auto [file, start, left] : { std::tuple { "red.png", 2000, 90 }, { "blue.png", 1200, 10 } }) {
        auto picture = std::make_unique<SImage>(start, 4000);
        picture->item = shapes().GetImageItem((dir / file).string(), true);
        ASSERT_TRUE(picture->item) << file;
        picture->fileName = picture->item->name;
        picture->x1 = 100 + left, picture->y1 = 70, picture->x2 = 100 + left + 60, picture->y2 = 110;
        group->AddChild(std::move(picture));
    }
    addBottom(shapes(), std::move(group));
    exportMovie();
    const FileResult player = WritePagePlayerFiles(services.GetProgramFolder(), dir / "movie.swf");
    ASSERT_TRUE(player) << player.error;
    const FileResult page
        = WriteHtmlPage({ 160, 120, 0, "", "" }, dir / "movie.swf", dir / "movie.html", "preview.htm", 1);
    ASSERT_TRUE(page) << page.error;

    // Before the group, inside its span, and stopped after it.
    const kvtest::SwfPlayResult played = kvtest::playPage(
        dir / "movie.html", { 640, 600 }, { 600, 3000, 6000 }, {}, kvtest::keptShots("grouped-picture"));
    ASSERT_TRUE(played.ok) << played.error;
    // Counts the pixels the predicate accepts; its bool result adds 0 or 1.
    auto count = [](const QImage& shot, auto match) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += match(shot.pixel(x, y));
        return n;
    };
    // The limits leave room for small colour changes in drawing, yet a mid grey such as 0x808080,
    // with 128 in each channel, counts as neither red nor blue.
    auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; };
    auto isBlue = [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60; };
    // Each picture is drawn 60 by 40, which is 2400 pixels. More than 2160 must match, so blended
    // edge pixels do not fail the test, while a missing or clearly shrunken picture does.
    const int whole = 60 * 40;
    const bool shows[] = { false, true, false };
    for (size_t i = 0; i < 3; ++i) {
        const int reds = count(played.images.at(i), isRed), blues = count(played.images.at(i), isBlue);
        if (shows[i]) {
            EXPECT_GT(reds, whole * 9 / 10) << played.pngs.at(i);
            EXPECT_GT(blues, whole * 9 / 10) << played.pngs.at(i);
        } else {
            EXPECT_EQ(reds, 0) << played.pngs.at(i);
            EXPECT_EQ(blues, 0) << played.pngs.at(i);
        }
    }
}

// Of five objects, ids 1, 3 and 4 go in: 2 belongs to the loading scene and 5 is hidden. Times
// before the movie start of 1000 are moved up to it, so 700 to 1500 becomes 1000 to 1500, and 500
// to 800 becomes 1000 to 1100.
TEST_F(ObjectsInMovieTest, ObjectsOfTheMovieAreAddedBottomFirstFromTheMovieStart)
{
    std::vector<NotingShap::Call> calls;
    doc().start_time = 1000;
    doc().canvas_rect = { 30, 40, 190, 160 };
    // Bottom of the drawing order first: ids 1 to 5.
    addBottom(shapes(), std::make_unique<NotingShap>(2000, 3000, calls, 1));
    addBottom(shapes(), std::make_unique<NotingShap>(700, 1500, calls, 2)).scene = SCENE_LOADING;
    addBottom(shapes(), std::make_unique<NotingShap>(700, 1500, calls, 3));
    addBottom(shapes(), std::make_unique<NotingShap>(500, 800, calls, 4));
    addBottom(shapes(), std::make_unique<NotingShap>(1500, 1600, calls, 5)).visible = 0;
    // addBottom put id 1 at the front, which is the top. Reversing the list makes id 1 the bottom
    // one, so the expected calls come in the order of the ids.
    std::reverse(shapes().objects.begin(), shapes().objects.end());

    // These fields are filled in by hand because AddAnnotationObjects is called here without the
    // export around it.
    SwfExportState s;
    s.start = doc().start_time;
    s.origin = doc().canvas_rect.topLeft();
    s.frameOffset = 1;
    s.nextDepth = 64;
    AddAnnotationObjects(s, doc());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].start, 2000);
    EXPECT_EQ(calls[0].depth, 64);
    EXPECT_EQ(calls[1].start, 1000) << "moved to the movie start";
    EXPECT_EQ(calls[1].end, 1500);
    EXPECT_EQ(calls[1].depth, 66);
    EXPECT_EQ(calls[2].start, 1000);
    EXPECT_EQ(calls[2].end, 1100) << "an object that ended before the start lasts 100 ms";
    for (const auto& c : calls) {
        EXPECT_EQ(c.frameOffset, 1);
        EXPECT_EQ(c.origin, (Point { 30, 40 }));
    }
    // Three objects of two depths each take 64 to 69. The objects left out use no depth, but they
    // do count in the progress below, which reaches 5.
    EXPECT_EQ(s.nextDepth, 70);
    EXPECT_EQ(s.progressCounter, 5) << "a progress step per object";
}

// A frame lasts 100 ms here, so the starts at 300 and 900 fall in frames 3 and 9. The
// later-starting sound is added first, which shows that the definition follows the time and not
// the order of adding. The missing file gives neither a definition nor a start.
TEST_F(ObjectsInMovieTest, EventSoundsOfOneFileShareOneDefinitionInTheEarliestFrame)
{
    kvtest::makeToneWav(dir / "click.wav", 22050, 1, 16, 0.3);
    addSound("click.wav", 900);
    addSound("click.wav", 300);
    addSound("missing.wav", 100);
    const kvtest::SwfFile file = exportMovie();

    const auto defines = file.tagsWithCode(kvtest::swfcode::DefineSound);
    ASSERT_EQ(defines.size(), 1u);
    const kvtest::SwfSound* sound = defines[0]->as<kvtest::SwfSound>();
    EXPECT_EQ(sound->format, 2) << "MP3";
    // Rate code 2 in a SWF sound tag is 22 kHz, the rate of the WAV file.
    EXPECT_EQ(sound->rate, 2);
    EXPECT_FALSE(sound->stereo);
    // An MP3 frame at 22050 Hz holds 576 samples, so a whole number of frames gives a count that
    // divides evenly.
    EXPECT_EQ(sound->sampleCount % 576, 0u);

    // Frame of every DefineSound and StartSound.
    std::vector<std::pair<size_t, uint16_t>> events;
    const auto frames = file.frames();
    for (size_t f = 0; f < frames.size(); ++f)
        for (const kvtest::SwfTag* t : frames[f])
            if (t->code == kvtest::swfcode::DefineSound || t->code == kvtest::swfcode::StartSound)
                events.push_back({ f, t->code });
    using kvtest::swfcode::DefineSound, kvtest::swfcode::StartSound;
    // The order within frame 3 matters too: a sound has to be defined before the tag that starts
    // it.
    EXPECT_EQ(events,
        (std::vector<std::pair<size_t, uint16_t>> {
            { 3, DefineSound }, { 3, StartSound }, { 9, StartSound } }));
    EXPECT_EQ(created.Paths(), (std::set<std::filesystem::path> { dir / "click.mp3" }));
}

// The sound starts 2000 ms after the movie start; at double speed that is 1000 ms, or 10 frames of
// 100 ms. Counting from frame 1 gives stage frame 11.
TEST_F(ObjectsInMovieTest, AStreamingSoundPlacesOneBlockPerFrameFromItsStart)
{
    kvtest::makeToneWav(dir / "narration.wav", 44100, 2, 16, 1.0);
    doc().control_bar_style = 1; // the bar puts the movie's frames from 1 on
    doc().play_speed = 2.0;
    doc().start_time = 500;
    addSound("narration.wav", 2500, 1);
    const kvtest::SwfFile file = exportMovie();

    std::vector<size_t> blockFrames;
    size_t headFrame = 0;
    const auto frames = file.frames();
    for (size_t f = 0; f < frames.size(); ++f)
        for (const kvtest::SwfTag* t : frames[f]) {
            if (t->code == kvtest::swfcode::SoundStreamHead) {
                headFrame = f;
                const auto* head = t->as<kvtest::SwfStreamHead>();
                EXPECT_EQ(head->format, 2);
                EXPECT_EQ(head->rate, 3);
                EXPECT_TRUE(head->stereo);
            }
            if (t->code == kvtest::swfcode::SoundStreamBlock)
                blockFrames.push_back(f);
        }
    // Stage frame 11 (the bar's own frames come first in the file).
    const size_t first = 11 + kPlaybarOwnFrames;
    // One second of sound at ten frames a second needs at least ten blocks. The loop below then
    // checks that they lie in consecutive frames with no gap and no doubling.
    ASSERT_GE(blockFrames.size(), 10u);
    EXPECT_EQ(headFrame, first);
    for (size_t i = 0; i < blockFrames.size(); ++i)
        EXPECT_EQ(blockFrames[i], first + i);
    // The track decodes to the sound's length (the encoder adds at most a frame).
    const double seconds = kvtest::ffmpegDecodedSeconds(dir / "movie.swf");
    EXPECT_NEAR(seconds, 1.0, 0.1);
}

// Four exports of one sound: the first makes voice.mp3, the second reuses it, the third remakes it
// for the low quality, and the fourth remakes it because the WAV file is newer.
TEST_F(ObjectsInMovieTest, MadeMp3FilesAreReusedAndRemadeOnlyForAnotherQualityOrANewerSound)
{
    kvtest::makeToneWav(dir / "voice.wav", 22050, 1, 16, 0.5);
    addSound("voice.wav", 0);
    exportMovie();
    const auto mp3 = dir / "voice.mp3";
    ASSERT_TRUE(std::filesystem::exists(mp3));
    EXPECT_TRUE(created.Contains(mp3));
    auto firstTime = std::filesystem::last_write_time(mp3);

    // Emptied so that the check after the next export cannot be met by the first export's entry.
    created = {};
    exportMovie();
    EXPECT_EQ(std::filesystem::last_write_time(mp3), firstTime) << "reused at the same quality";
    EXPECT_FALSE(created.Contains(mp3));

    doc().sound_quality_low = 1;
    exportMovie();
    EXPECT_TRUE(created.Contains(mp3)) << "made again at the low quality";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(mp3, bytes));
    SoundMp3Fields fields;
    ASSERT_TRUE(ProbeMp3File(mp3, fields));
    EXPECT_EQ(fields.rateCode, 1);

    // A sound file newer than its MP3 is encoded again.
    created = {};
    // Setting the time outright makes the WAV file newer than the MP3 without waiting or relying
    // on how finely the file system keeps times. The quality stays low, so the age is the only
    // reason left to encode again.
    std::filesystem::last_write_time(
        dir / "voice.wav", std::filesystem::last_write_time(mp3) + std::chrono::seconds(5));
    exportMovie();
    EXPECT_TRUE(created.Contains(mp3));
}

// The MP3 made for song.wav would be named song.mp3, but here that file is a sound of the project
// in its own right. The WAV file is also made newer, which would otherwise call for writing the
// MP3 again.
TEST_F(ObjectsInMovieTest, AnMp3ThatTheProjectNamesIsNeverWrittenOver)
{
    kvtest::makeToneWav(dir / "song.wav", 22050, 1, 16, 0.4);
    kvtest::makeToneWav(dir / "tune.wav", 44100, 2, 16, 0.4);
    // Encoded from another sound, 44100 Hz stereo and not 22050 Hz mono, so writing over it with
    // song.wav's encoding would change its bytes.
    ASSERT_TRUE(
        kvtest::runProcess({ "lame", "--quiet", (dir / "tune.wav").string(), (dir / "song.mp3").string() })
            .ok());
    std::filesystem::remove(dir / "tune.wav");
    std::vector<uint8_t> before;
    ASSERT_TRUE(ReadWholeFile(dir / "song.mp3", before));
    std::filesystem::last_write_time(
        dir / "song.wav", std::filesystem::last_write_time(dir / "song.mp3") + std::chrono::seconds(5));

    addSound("song.wav", 0);
    addSound("song.mp3", 1000); // a sound file that is an MP3: only read
    const kvtest::SwfFile file = exportMovie();
    std::vector<uint8_t> after;
    ASSERT_TRUE(ReadWholeFile(dir / "song.mp3", after));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(created.Paths().empty());
    // Both sounds are still in the movie, so song.wav was not dropped to spare the other file.
    EXPECT_EQ(file.tagsWithCode(kvtest::swfcode::DefineSound).size(), 2u);
}

// The rate field of a SWF sound has codes for about 5.5, 11, 22 and 44 kHz but none for 8 kHz, so
// the sound has to be brought to one of those rates.
TEST_F(ObjectsInMovieTest, An8000HzSoundBecomesAnMp3TheMovieCanPlay)
{
    kvtest::makeToneWav(dir / "phone.wav", 8000, 1, 16, 0.5);
    addSound("phone.wav", 0);
    const kvtest::SwfFile file = exportMovie();
    const auto defines = file.tagsWithCode(kvtest::swfcode::DefineSound);
    ASSERT_EQ(defines.size(), 1u);
    EXPECT_EQ(defines[0]->as<kvtest::SwfSound>()->rate, 1) << "11 kHz class, not 5.5 kHz";
}

// A sound of four channels goes in mixed down to two; a sound that cannot
// go in is named in the export's notice with the reason, and the others
// still go in.
TEST_F(ObjectsInMovieTest, EverySoundGoesInOrIsNamedWithItsReason)
{
    ASSERT_TRUE(
        kvtest::runProcess({ "sox", "-n", "-r", "22050", "-c", "4", "-b", "16", (dir / "four.wav").string(),
                               "synth", "0.5", "sine", "440", "vol", "0.5" })
            .ok());
    using namespace kvtest::wavefile;
    // A well-formed WAV file whose format code is 0x31, which is the 49 that the notice must give
    // as the reason.
    const Bytes gsm = riff({ chunk("fmt ", fmtBody(0x31, 1, 8000, 0)), chunk("data", Bytes(130)) });
    ASSERT_TRUE(WriteFileAtomically(dir / "gsm.wav", { std::span<const uint8_t>(gsm) }).ok);
    addSound("four.wav", 0);
    addSound("gsm.wav", 500);
    addSound("gone.wav", 900);
    SwfBitmapsOptions options;
    options.createdMp3 = &created;
    // Exports directly, as exportMovie does not hand back the notice.
    const ExportResult r = ExportSwfBitmaps(dir / "movie.swf", doc(), nullptr, options);
    // Sounds that cannot go in do not fail the export; they only appear in its notice.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_NE(r.notice.find("left out of the movie"), std::string::npos) << r.notice;
    EXPECT_NE(r.notice.find("gsm.wav: its samples are compressed (format 49)"), std::string::npos)
        << r.notice;
    EXPECT_NE(r.notice.find("gone.wav: "), std::string::npos) << r.notice;
    EXPECT_EQ(r.notice.find("four.wav"), std::string::npos) << r.notice;
    const kvtest::SwfFile file = kvtest::readSwfFile((dir / "movie.swf").string());
    const auto defines = file.tagsWithCode(kvtest::swfcode::DefineSound);
    // Of the three sounds only four.wav is defined, and its four channels have become stereo.
    ASSERT_EQ(defines.size(), 1u);
    EXPECT_EQ(defines[0]->as<kvtest::SwfSound>()->stereo, true);
}

} // namespace
} // namespace kv
