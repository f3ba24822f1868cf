/*
 * Drags frames, pointer samples and object bars through row gestures and reads the resulting times
 * back from the document. press() builds a row and a hit by hand and gets a gesture from
 * BeginRowGesture, or null when the item does not fit the row. Each Drag takes an absolute time
 * and changes the document at once, so the expected times of a later drag build on what the
 * earlier ones left.
 */
#include "views/row_editing/row_gesture.h"

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "views/timeline/row_model.h"

#include <gtest/gtest.h>

namespace {

// Signed and 64 bits wide, so that times far left of the movie start, such as kRowStart - 100000,
// go negative instead of wrapping.
constexpr int64_t kRowStart = 10000;

struct RowGestures : ::testing::Test {
    RowGestures()
    {
        // The factory is global state. The document has to be created while the project's factory
        // is installed, as add() reaches its shapes through projectObjectsOf; the previous factory
        // is then put back for other tests.
        const auto previous = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
        doc = std::make_unique<kv::glimpser>();
        kv::setDocumentObjectsFactory(previous);
        doc->start_time = uint32_t(kRowStart);
        for (int64_t t : { kRowStart, kRowStart + 300, kRowStart + 600 }) {
            auto f = std::make_unique<kv::rect_item>();
            f->time = uint32_t(t);
            doc->frames.push_back(std::move(f));
        }
        // Each sample follows its frame by 50 ms: 50, 350 and 650 after the start.
        for (int64_t t : { kRowStart + 50, kRowStart + 350, kRowStart + 650 }) {
            kv::mouse_item m;
            m.time = uint32_t(t);
            doc->track.samples.push_back(m);
        }
        early = add(kRowStart, kRowStart + 1000);
        // Starts exactly with the second frame but before the second sample, so dragging that
        // frame carries it and dragging that sample does not.
        late = add(kRowStart + 300, kRowStart + 800);
    }
    // The list takes ownership; the returned pointer is only for looking at the object later.
    kv::Shap* add(int64_t from, int64_t to)
    {
        auto s = std::make_unique<kv::Shap>(int32_t(from), int32_t(to));
        kv::Shap* raw = s.get();
        kv::projectObjectsOf(*doc)->Shapes().AddLast(std::move(s));
        return raw;
    }
    std::vector<int64_t> frames() const
    {
        std::vector<int64_t> t;
        for (const auto& f : doc->frames)
            t.push_back(f->time);
        return t;
    }
    std::vector<int64_t> samples() const
    {
        std::vector<int64_t> t;
        for (const auto& m : doc->track.samples)
            t.push_back(m.time);
        return t;
    }
    // The item must be the address of an element in the document. row and hit end with this call,
    // so a gesture cannot rely on references to them.
    std::unique_ptr<kv::RowGesture> press(
        int kind, const void* item, int64_t t, bool ctrl = false, bool end = false)
    {
        kv::TreeRow row;
        row.kind = kind;
        if (kind == kv::ROW_OBJECT)
            row.object = const_cast<kv::Shap*>(static_cast<const kv::Shap*>(item));
        kv::RowHit hit;
        hit.item = item;
        hit.endHandle = end;
        return kv::BeginRowGesture(*doc, row, hit, t, ctrl);
    }

    std::unique_ptr<kv::glimpser> doc;
    kv::Shap* early = nullptr;
    kv::Shap* late = nullptr;
};

TEST_F(RowGestures, AFrameCarriesItsPointerSampleAndLaterObjectsUnlessHeldBackOrCtrl)
{
    auto drag = press(kv::ROW_GRAPHICS, doc->frames[1].get(), kRowStart + 300);
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->MovesTimeline());
    EXPECT_TRUE(drag->RebuildsClickSounds());
    // A step of +200: the frames at 300 and 600, the samples at 350 and 650 and the object
    // starting at 300 all move. The first sample and the early object lie before the frame and
    // stay.
    drag->Drag(kRowStart + 500);
    EXPECT_EQ(frames(), (std::vector<int64_t> { kRowStart, kRowStart + 500, kRowStart + 800 }));
    EXPECT_EQ(samples(), (std::vector<int64_t> { kRowStart + 50, kRowStart + 550, kRowStart + 850 }));
    EXPECT_EQ((std::array { early->startTime, late->startTime, late->endTime }),
        (std::array<int32_t, 3> { int32_t(kRowStart), int32_t(kRowStart + 500), int32_t(kRowStart + 1000) }));

    // The frames alone go back by 400, from 500 to 100 and from 800 to 400.
    drag->Drag(kRowStart + 0); // held 100 ms after the first frame: nothing else moves
    EXPECT_EQ(frames(), (std::vector<int64_t> { kRowStart, kRowStart + 100, kRowStart + 400 }));
    EXPECT_EQ(samples(), (std::vector<int64_t> { kRowStart + 50, kRowStart + 550, kRowStart + 850 }));
    EXPECT_EQ(late->startTime, int32_t(kRowStart + 500));

    // The last carried step had the frame at 500, so samples and object move by -100, from 550 to
    // 450. Counting from the held position would add 300 and pull them away from their frames.
    drag->Drag(kRowStart + 400); // free again: carried by the whole difference since the last carried step
    EXPECT_EQ(frames(), (std::vector<int64_t> { kRowStart, kRowStart + 400, kRowStart + 700 }));
    EXPECT_EQ(samples(), (std::vector<int64_t> { kRowStart + 50, kRowStart + 450, kRowStart + 750 }));
    EXPECT_EQ(late->startTime, int32_t(kRowStart + 400));

    // With ctrl the second frame goes from 400 to 600 and takes only the later frame along.
    auto framesOnly = press(kv::ROW_GRAPHICS, doc->frames[1].get(), kRowStart + 400, true);
    EXPECT_FALSE(framesOnly->RebuildsClickSounds());
    framesOnly->Drag(kRowStart + 600);
    EXPECT_EQ(frames(), (std::vector<int64_t> { kRowStart, kRowStart + 600, kRowStart + 900 }));
    EXPECT_EQ(samples(), (std::vector<int64_t> { kRowStart + 50, kRowStart + 450, kRowStart + 750 }));
    EXPECT_EQ(late->startTime, int32_t(kRowStart + 400));
}

TEST_F(RowGestures, APointerSampleCarriesTheNextFrameAndTheFirstOneStopsAtTheStart)
{
    auto drag = press(kv::ROW_MOUSE, &*std::next(doc->track.samples.begin(), 1), kRowStart + 300);
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->RebuildsClickSounds());
    // The sample lands on the dragged time itself, 500, which is 150 after its old 350. The later
    // sample and the first frame at or after 350 move by that same 150.
    drag->Drag(kRowStart + 500); // +200 from the press's 300
    EXPECT_EQ(samples(), (std::vector<int64_t> { kRowStart + 50, kRowStart + 500, kRowStart + 800 }));
    EXPECT_EQ(frames(),
        (std::vector<int64_t> {
            kRowStart, kRowStart + 300, kRowStart + 750 })); // the frame at 600 comes 150 after
    EXPECT_EQ(late->startTime, int32_t(kRowStart + 300)); // starts before the sample's 350
    EXPECT_EQ(early->startTime, int32_t(kRowStart));

    // The first sample has no predecessor to keep 100 ms from, so it may reach the movie start
    // exactly.
    auto first = press(kv::ROW_MOUSE, &doc->track.samples.front(), kRowStart);
    first->Drag(kRowStart - 3000);
    EXPECT_EQ(samples().front(), kRowStart);
}

TEST_F(RowGestures, ObjectBarsKeepTheirLengthAfterTheStartAndEndsStay100msAfterIt)
{
    auto body = press(kv::ROW_OBJECT, late, kRowStart + 400);
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->MovesTimeline());
    // An object moves by the pointer's distance from the press: 900 - 400 shifts 300..800 to
    // 800..1300.
    body->Drag(kRowStart + 900);
    EXPECT_EQ((std::array { late->startTime, late->endTime }),
        (std::array<int32_t, 2> { int32_t(kRowStart + 800), int32_t(kRowStart + 1300) }));
    body->Drag(kRowStart - 100000); // far left of the window
    EXPECT_EQ((std::array { late->startTime, late->endTime }),
        (std::array<int32_t, 2> { int32_t(kRowStart), int32_t(kRowStart + 500) }));

    // The object now spans 0..500, so this press is exactly on its end. Dragging left of the start
    // holds the end at 100 instead of turning the object round.
    auto end = press(kv::ROW_OBJECT, late, kRowStart + 500, false, true);
    end->Drag(kRowStart - 200);
    EXPECT_EQ(late->endTime, int32_t(kRowStart + 100));
    end->Drag(kRowStart + 2000);
    EXPECT_EQ(late->endTime, int32_t(kRowStart + 2000));
    // Grabbed beside the end (the handle spans a few pixels): no jump.
    auto beside = press(kv::ROW_OBJECT, late, kRowStart + 2060, false, true);
    beside->Drag(kRowStart + 2060);
    EXPECT_EQ(late->endTime, int32_t(kRowStart + 2000));
    // The press was 60 ms past the end, and that offset is taken off every drag: 2160 - 60 gives
    // 2100.
    beside->Drag(kRowStart + 2160);
    EXPECT_EQ(late->endTime, int32_t(kRowStart + 2100));

    // An element the row does not hold starts nothing.
    EXPECT_EQ(press(kv::ROW_GRAPHICS, late, kRowStart), nullptr);
}

} // namespace
