#include "views/row_editing/row_gesture.h"

#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "objects/shap_list.h"
#include "views/timeline/row_model.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t S = 10000;

struct RowGestures : ::testing::Test {
    RowGestures()
    {
        const auto previous = kv::setDocumentObjectsFactory({});
        kv::installProjectObjects();
        doc = std::make_unique<kv::glimpser>();
        kv::setDocumentObjectsFactory(previous);
        doc->start_time = uint32_t(S);
        for (int64_t t : { S, S + 300, S + 600 }) {
            auto f = std::make_unique<kv::rect_item>();
            f->time = uint32_t(t);
            doc->frames.push_back(std::move(f));
        }
        for (int64_t t : { S + 50, S + 350, S + 650 }) {
            kv::mouse_item m;
            m.time = uint32_t(t);
            doc->track.samples.push_back(m);
        }
        early = add(S, S + 1000);
        late = add(S + 300, S + 800);
    }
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
    auto drag = press(kv::ROW_GRAPHICS, doc->frames[1].get(), S + 300);
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->MovesTimeline());
    EXPECT_TRUE(drag->RebuildsClickSounds());
    drag->Drag(S + 500);
    EXPECT_EQ(frames(), (std::vector<int64_t> { S, S + 500, S + 800 }));
    EXPECT_EQ(samples(), (std::vector<int64_t> { S + 50, S + 550, S + 850 }));
    EXPECT_EQ((std::array { early->startTime, late->startTime, late->endTime }),
        (std::array<int32_t, 3> { int32_t(S), int32_t(S + 500), int32_t(S + 1000) }));

    drag->Drag(S + 0); // held 50 ms after the first frame: nothing else moves
    EXPECT_EQ(frames(), (std::vector<int64_t> { S, S + 50, S + 350 }));
    EXPECT_EQ(samples(), (std::vector<int64_t> { S + 50, S + 550, S + 850 }));
    EXPECT_EQ(late->startTime, int32_t(S + 500));

    drag->Drag(S + 400); // free again: carried by the whole difference since the last carried step
    EXPECT_EQ(frames(), (std::vector<int64_t> { S, S + 400, S + 700 }));
    EXPECT_EQ(samples(), (std::vector<int64_t> { S + 50, S + 450, S + 750 }));
    EXPECT_EQ(late->startTime, int32_t(S + 400));

    auto framesOnly = press(kv::ROW_GRAPHICS, doc->frames[1].get(), S + 400, true);
    EXPECT_FALSE(framesOnly->RebuildsClickSounds());
    framesOnly->Drag(S + 600);
    EXPECT_EQ(frames(), (std::vector<int64_t> { S, S + 600, S + 900 }));
    EXPECT_EQ(samples(), (std::vector<int64_t> { S + 50, S + 450, S + 750 }));
    EXPECT_EQ(late->startTime, int32_t(S + 400));
}

TEST_F(RowGestures, APointerSampleCarriesTheNextFrameAndTheFirstOneStopsAtTheStart)
{
    auto drag = press(kv::ROW_MOUSE, &*std::next(doc->track.samples.begin(), 1), S + 300);
    ASSERT_TRUE(drag);
    EXPECT_TRUE(drag->RebuildsClickSounds());
    drag->Drag(S + 500); // +200 from the press's 300
    EXPECT_EQ(samples(), (std::vector<int64_t> { S + 50, S + 500, S + 800 }));
    EXPECT_EQ(frames(), (std::vector<int64_t> { S, S + 300, S + 750 })); // the frame at 600 comes 150 after
    EXPECT_EQ(late->startTime, int32_t(S + 300)); // starts before the sample's 350
    EXPECT_EQ(early->startTime, int32_t(S));

    auto first = press(kv::ROW_MOUSE, &doc->track.samples.front(), S);
    first->Drag(S - 3000);
    EXPECT_EQ(samples().front(), S);
}

TEST_F(RowGestures, ObjectBarsKeepTheirLengthAfterTheStartAndEndsStay50msAfterIt)
{
    auto body = press(kv::ROW_OBJECT, late, S + 400);
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->MovesTimeline());
    body->Drag(S + 900);
    EXPECT_EQ((std::array { late->startTime, late->endTime }),
        (std::array<int32_t, 2> { int32_t(S + 800), int32_t(S + 1300) }));
    body->Drag(S - 100000); // far left of the window
    EXPECT_EQ((std::array { late->startTime, late->endTime }),
        (std::array<int32_t, 2> { int32_t(S), int32_t(S + 500) }));

    auto end = press(kv::ROW_OBJECT, late, S + 500, false, true);
    end->Drag(S - 200);
    EXPECT_EQ(late->endTime, int32_t(S + 50));
    end->Drag(S + 2000);
    EXPECT_EQ(late->endTime, int32_t(S + 2000));
    // Grabbed beside the end (the handle spans a few pixels): no jump.
    auto beside = press(kv::ROW_OBJECT, late, S + 2060, false, true);
    beside->Drag(S + 2060);
    EXPECT_EQ(late->endTime, int32_t(S + 2000));
    beside->Drag(S + 2160);
    EXPECT_EQ(late->endTime, int32_t(S + 2100));

    // An element the row does not hold starts nothing.
    EXPECT_EQ(press(kv::ROW_GRAPHICS, late, S), nullptr);
}

} // namespace
