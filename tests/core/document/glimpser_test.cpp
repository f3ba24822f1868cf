/*
 * Checks the document class glimpser through small documents built in memory: defaults, the
 * capture queue, cloning, the duration, click sounds, key frames and release. Frames get into a
 * document either straight through its frame list or through queue_push and queue_pop, as a
 * capture thread would deliver them. The fixture installs the fake objects layer before a test
 * makes its document, which is what lets fakeObjects reach the records behind doc.objects. Little
 * helpers build frames and samples that carry just the values a test looks at.
 */
#include "core/document/glimpser.h"

#include "core/imaging/packed_image.h"
#include "core/imaging/surface_ops.h"
#include "core/util/msglog.h"
#include "fake_document_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace kv {
namespace {

using kvtest::fakeObjects;

class Glimpser : public ::testing::Test, protected kvtest::DocumentTestEnv { };

// A 32-bit block of one colour over rect.
std::vector<uint8_t> solidBlock(const Rect& r, uint32_t colour)
{
    // The masks put red in bits 16 to 23, so colours in these tests read as 0xRRGGBB.
    SurfacePtr s = surface_alloc(r.width(), r.height(), 32, 0xFF0000, 0xFF00, 0xFF);
    surface_fill_rect(*s, 0, 0, r.width(), r.height(), colour);
    return lossless_encode(*s, PACK_ZLIB);
}

std::unique_ptr<rect_item> frameAt(uint32_t time, std::vector<std::pair<Rect, uint32_t>> blocks = {})
{
    auto f = std::make_unique<rect_item>();
    f->time = time;
    for (const auto& [r, colour] : blocks) {
        // The rectangle and its data share one index, and count moves on only once both are in
        // place.
        f->rects[f->count] = r;
        f->data[f->count] = solidBlock(r, colour);
        ++f->count;
    }
    return f;
}

mouse_item sample(uint32_t time, uint8_t kind)
{
    mouse_item s;
    s.time = time;
    s.kind = kind;
    return s;
}

TEST_F(Glimpser, ANewDocumentHasTheDefaults)
{
    glimpser doc;
    EXPECT_EQ(doc.magic, 481569);
    EXPECT_EQ(doc.version, 20);
    EXPECT_EQ(doc.control_bar_style, 2);
    EXPECT_EQ(doc.play_speed, 1.0);
    EXPECT_EQ(doc.smooth_mouse_track, 1);
    EXPECT_EQ(doc.background_colour, Colour { 0xFFFFFF });
    EXPECT_EQ(doc.preload_percent, 10);
    EXPECT_EQ(doc.loading_screen, layout_block {});
    EXPECT_EQ(doc.loading_screen.fill_colour, 0xFFFFFFFFu);
    EXPECT_EQ(doc.loading_screen.spare_colour_1, 0xC0C0C0FFu);
    EXPECT_EQ(doc.loading_screen.spare_colour_3, 0xFF0000FFu);
    EXPECT_EQ(doc.loading_screen.percentage, 100);
    EXPECT_EQ(doc.track.cursor_count, 1);
    EXPECT_EQ(doc.track.cursors[0].hotspot_x, cursor_item::arrow().hotspot_x);
    EXPECT_TRUE(doc.frames.empty());
    EXPECT_EQ(doc.frame_count(), 0);
    EXPECT_EQ(doc.extension, "");
}

// Removing everything also works while frames still wait in the queue, but leaves one message in
// the log. The second call finds the queue empty and must not add another, so the count stays at
// 1.
TEST_F(Glimpser, RemoveAllBeforeARecordingEmptiesBothListsAndTheTrack)
{
    glimpser doc;
    doc.frames.push_back(frameAt(1000));
    doc.queue_push(frameAt(1100));
    doc.track.samples.push_back(sample(1000, 0));
    doc.rect_list_remove_all();
    EXPECT_EQ(doc.frame_count(), 0);
    EXPECT_EQ(doc.queue_pending(), 0);
    EXPECT_TRUE(doc.track.samples.empty());
    ASSERT_EQ(msglog_count(), 1u);
    EXPECT_EQ(msglog_entry(0), "rect_list_remove_all ERROR[0]");

    doc.rect_list_remove_all(); // an empty queue is not an error
    EXPECT_EQ(msglog_count(), 1u);
}

TEST_F(Glimpser, TheCaptureQueueHandsFramesOverInOrderAcrossThreads)
{
    glimpser doc;
    constexpr int kFrames = 500;
    std::thread capture([&] {
        for (int i = 0; i < kFrames; ++i)
            doc.queue_push(frameAt(uint32_t(100 * i)));
    });
    int moved = 0;
    while (moved < kFrames) {
        // A popped frame is not lost to the document: the raw pointer is only a view, and the
        // frame has moved to the document's own list, which is why frame_count() reaches 500
        // without a push here.
        if (rect_item* f = doc.queue_pop()) {
            EXPECT_EQ(f->time, uint32_t(100 * moved));
            ++moved;
        } else {
            // A null result only means that the capture thread has not pushed the next frame yet,
            // so the loop gives up its time slice and asks again.
            std::this_thread::yield();
        }
    }
    // Joining before the last checks makes sure that nothing can still be pushed when the queue is
    // expected to be empty.
    capture.join();
    EXPECT_EQ(doc.queue_pop(), nullptr);
    EXPECT_EQ(doc.queue_pending(), 0);
    EXPECT_EQ(doc.frame_count(), kFrames);
}

TEST_F(Glimpser, ACloneIsADeepCopyWithItsOwnDefaults)
{
    auto doc = std::make_unique<glimpser>();
    doc->name = "movie";
    doc->folder = "/projects/movie";
    doc->extension = ".prj";
    doc->record_flags = 1;
    doc->control_bar_preview = 1;
    doc->new_recording = 1;
    doc->start_time = 1000;
    doc->end_time = 3000;
    doc->author = "someone";
    doc->sound_file = "movie.wav";
    doc->loading_screen.style = 4;
    doc->frames.push_back(frameAt(1000, { { Rect { 0, 0, 4, 4 }, 0x123456 } }));
    doc->stop_flags = { 1500, 2500 };
    doc->track.samples.push_back(sample(1200, 1));
    fakeObjects(*doc->objects)
        .objects.append(QJsonObject { { "type", 10 }, { "start", 1000 }, { "end", 2000 } });

    std::unique_ptr<glimpser> copy = doc->clone();
    ASSERT_TRUE(copy);
    // The block is copied before the original goes, so the comparison below does not read freed
    // memory. Destroying the original first shows that the clone shares no storage that dies with
    // it.
    const std::vector<uint8_t> block = doc->frames[0]->data[0];
    doc.reset(); // the copy owns what it holds

    EXPECT_EQ(copy->name, "movie");
    EXPECT_EQ(copy->folder, "/projects/movie");
    EXPECT_EQ(copy->start_time, 1000u);
    EXPECT_EQ(copy->end_time, 3000u);
    EXPECT_EQ(copy->author, "someone");
    EXPECT_EQ(copy->sound_file, "movie.wav");
    EXPECT_EQ(copy->loading_screen.style, 4);
    ASSERT_EQ(copy->frames.size(), 1u);
    EXPECT_EQ(copy->frames[0]->data[0], block);
    EXPECT_EQ(copy->stop_flags, (std::vector<uint32_t> { 1500, 2500 }));
    ASSERT_EQ(copy->track.samples.size(), 1u);
    EXPECT_EQ(copy->track.samples.front().time, 1200u);
    EXPECT_EQ(fakeObjects(*copy->objects).objects.size(), 1);
    // Not copied: these keep the defaults of a new document.
    EXPECT_EQ(copy->extension, "");
    EXPECT_EQ(copy->record_flags, 0);
    EXPECT_EQ(copy->control_bar_preview, 0);
    EXPECT_EQ(copy->new_recording, 0);
}

TEST_F(Glimpser, UpdateDurationTakesTheLatestTimeRoundedDown)
{
    struct Case {
        const char* what;
        // A zero in a time column means that the item is not added at all. The object end shows
        // the rounding: 7777 is the latest time and gives 7700.
        uint32_t frame, sample, flag, objectEnd, expected;
    } const cases[] = {
        { "start only", 0, 0, 0, 0, 900 },
        { "frame", 4250, 0, 0, 0, 4200 },
        { "sample", 1000, 5099, 0, 0, 5000 },
        { "stop flag", 1000, 1000, 6000, 0, 6000 },
        { "object end", 1000, 1000, 1000, 7777, 7700 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        glimpser doc;
        doc.start_time = 900;
        // The old end lies far beyond the other times, so a result of 4200 or 900 proves that it
        // is worked out anew and not merely raised.
        doc.end_time = 100000;
        if (c.frame)
            doc.frames.push_back(frameAt(c.frame));
        if (c.sample)
            doc.track.samples.push_back(sample(c.sample, 0));
        if (c.flag)
            doc.stop_flags.push_back(c.flag);
        if (c.objectEnd)
            fakeObjects(*doc.objects)
                .objects.append(QJsonObject { { "start", 1000 }, { "end", qint64(c.objectEnd) } });
        EXPECT_TRUE(doc.update_duration());
        EXPECT_EQ(doc.end_time, c.expected);
    }
}

TEST_F(Glimpser, ClickSoundsFollowTheSamplesAndARebuildReplacesThem)
{
    glimpser doc;
    doc.track.click_sound = "click.wav";
    doc.track.double_click_sound = ""; // no sound for double clicks
    doc.track.key_sound = "key.wav";
    // Kinds 0 and 4 make no sound, and kind 2 makes none here because its file name is empty. That
    // leaves 1 at 1100 and 1500 and 3 at 1300.
    for (auto [time, kind] :
        { std::pair { 1000u, 0 }, { 1100u, 1 }, { 1200u, 2 }, { 1300u, 3 }, { 1400u, 4 }, { 1500u, 1 } })
        doc.track.samples.push_back(sample(time, uint8_t(kind)));
    auto& fake = fakeObjects(*doc.objects);
    fake.objects.append(QJsonObject { { "type", 10 }, { "generated", 0 } });

    doc.rebuild_click_sounds();
    // The second call is the point of the test: three generated sounds have to remain, not six,
    // and the rectangle has to survive both calls.
    doc.rebuild_click_sounds();
    std::vector<std::pair<qint64, std::string>> sounds;
    for (const QJsonValue& o : fake.objects)
        if (o.toObject().value("generated").toInt() == 1)
            sounds.push_back({ o.toObject().value("start").toInteger(),
                o.toObject().value("file_name").toString().toStdString() });
    EXPECT_EQ(sounds,
        (std::vector<std::pair<qint64, std::string>> {
            { 1100, "click.wav" }, { 1300, "key.wav" }, { 1500, "click.wav" } }));
    EXPECT_EQ(fake.objects.size(), 4); // the rectangle and three sounds
}

// The key frame is the picture at a time: every block of every earlier
// frame drawn in order over black.
TEST_F(Glimpser, AKeyFrameComposesEveryEarlierBlock)
{
    glimpser doc;
    // With no capture area and no frames there is nothing to compose, and the result is null.
    EXPECT_EQ(doc.compose_key_frame(1000), nullptr);

    // Blocks are placed in the same coordinates as the capture area, so the picture's pixel (0, 0)
    // is the point (100, 50). The green block from (105, 52) to (115, 55) therefore covers columns
    // 5 to 14 and rows 2 to 4.
    doc.capture_rect = Rect { 100, 50, 120, 60 };
    doc.frames.push_back(frameAt(1000, { { Rect { 100, 50, 110, 60 }, 0xFF0000 } })); // left half red
    doc.frames.push_back(
        frameAt(1100, { { Rect { 105, 52, 115, 55 }, 0x00FF00 }, { Rect { 118, 58, 120, 60 }, 0x0000FF } }));
    // This white frame would cover the whole picture, so a single white pixel below would show
    // that a frame at the key time itself was wrongly drawn.
    doc.frames.push_back(frameAt(1200, { { Rect { 100, 50, 120, 60 }, 0xFFFFFF } })); // at t, not before

    std::unique_ptr<rect_item> key = doc.compose_key_frame(1200);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->time, 1200u);
    ASSERT_EQ(key->count, 1);
    EXPECT_EQ(key->rects[0], doc.capture_rect);
    EXPECT_EQ(key->kinds[0], BLOCK_PACKED);
    // The source blocks were packed with PACK_ZLIB, so this also shows that the key frame is
    // packed afresh.
    EXPECT_EQ(key->data[0][0], PACK_LZO);
    SurfacePtr picture = lossless_decode(key->data[0]);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 20);
    ASSERT_EQ(picture->height(), 10);
    EXPECT_EQ(picture->depth(), 32);
    auto at = [&](int x, int y) {
        uint32_t v;
        // Copying the four bytes reads the pixel without assuming that the row is aligned for a
        // uint32_t; the mask then drops the unused top byte.
        std::memcpy(&v, picture->row(y) + 4 * x, 4);
        return v & 0xFFFFFF;
    };
    EXPECT_EQ(at(0, 0), 0xFF0000u); // first frame
    EXPECT_EQ(at(6, 3), 0x00FF00u); // second frame over the first
    EXPECT_EQ(at(12, 3), 0x00FF00u); // second frame only
    EXPECT_EQ(at(19, 9), 0x0000FFu);
    // Column 15 is the first one right of the green block, whose right edge is exclusive, and blue
    // starts only at column 18.
    EXPECT_EQ(at(15, 8), 0u); // covered by no block before 1200: black
}

TEST_F(Glimpser, ReleasingTheRecordingFreesAllContent)
{
    glimpser doc;
    doc.frames.push_back(frameAt(1000));
    doc.queue_push(frameAt(1100));
    doc.stop_flags.push_back(1000);
    fakeObjects(*doc.objects).objects.append(QJsonObject { { "type", 10 } });
    fakeObjects(*doc.objects).actions.append(QJsonObject { { "kind", 1 } });
    // Besides the frames and the queue, this has to empty the stop flags and the objects layer,
    // both its objects and its actions.
    doc.release_recording();
    EXPECT_EQ(doc.frame_count(), 0);
    EXPECT_EQ(doc.queue_pending(), 0);
    EXPECT_TRUE(doc.stop_flags.empty());
    EXPECT_EQ(doc.objects->objectCount(), 0u);
    EXPECT_EQ(doc.objects->actionCount(), 0u);
}

} // namespace
} // namespace kv
