// The cost of the undo history on a large movie: one object moved by one
// pixel inside an edit scope (which takes the state of every object when it
// opens and compares every object when it closes) against the same move
// without a scope, and against writing every object's record once (what the
// scope does twice), on movies of 200 and 2 000 objects of the common kinds
// (rectangles, ellipses, lines, text notes with a sentence and groups of
// three). The scoped move is what an arrow-key nudge or the end of a drag
// costs; it should stay far below a frame of the screen.
#include "objects/object_edit_scope.h"
#include "objects/object_history.h"
#include "objects/object_record.h"
#include "objects/s_ellips.h"
#include "objects/s_group.h"
#include "objects/s_line.h"
#include "objects/s_rect.h"
#include "objects/s_text.h"
#include "objects/shap_list.h"
#include "platform/archive.h"
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<kv::Shap> MakeObject(int i)
{
    const int32_t start = i * 100, end = start + 3000;
    std::unique_ptr<kv::Shap> object;
    switch (i % 5) {
    case 0:
        object = std::make_unique<kv::SRect>(start, end);
        break;
    case 1:
        object = std::make_unique<kv::SEllips>(start, end);
        break;
    case 2:
        object = std::make_unique<kv::SLine>(start, end);
        break;
    case 3: {
        auto text = std::make_unique<kv::SText>(start, end);
        text->text = "Click the Save button to keep the changes you made.";
        object = std::move(text);
        break;
    }
    default: {
        auto group = std::make_unique<kv::SGroup>(start, end);
        for (int c = 0; c < 3; ++c) {
            auto child = std::make_unique<kv::SRect>(start, end);
            child->x1 = 10 * c, child->y1 = 10, child->x2 = 10 * c + 8, child->y2 = 30;
            group->AddChild(std::move(child));
        }
        object = std::move(group);
        break;
    }
    }
    object->x1 = i % 700, object->y1 = i % 500, object->x2 = object->x1 + 60, object->y2 = object->y1 + 40;
    return object;
}

struct Movie {
    explicit Movie(int objects)
    {
        for (int i = 0; i < objects; ++i)
            list.AddLast(MakeObject(i));
    }
    kv::ShapList list;
    kv::ObjectHistory history { list };
};

void BM_MoveWithoutScope(benchmark::State& state)
{
    Movie movie(int(state.range(0)));
    kv::Shap& object = *movie.list.objects.front();
    int dx = 1;
    for (auto _ : state) {
        object.Move(dx, 0);
        dx = -dx;
        benchmark::DoNotOptimize(object.x1);
    }
}
BENCHMARK(BM_MoveWithoutScope)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_MoveInEditScope(benchmark::State& state)
{
    Movie movie(int(state.range(0)));
    kv::Shap& object = *movie.list.objects.front();
    int dx = 1;
    for (auto _ : state) {
        kv::ObjectEditScope step(&movie.history, "Move");
        object.Move(dx, 0);
        dx = -dx;
    }
    if (movie.history.undoCount() == 0)
        state.SkipWithError("the scoped moves made no undo step");
}
BENCHMARK(BM_MoveInEditScope)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_WriteEveryRecordOnce(benchmark::State& state)
{
    Movie movie(int(state.range(0)));
    for (auto _ : state)
        for (const auto& object : movie.list.objects) {
            kv::Archive ar = kv::Archive::forWriting();
            kv::WriteObjectRecord(ar, *object);
            benchmark::DoNotOptimize(ar.takeBytes());
        }
}
BENCHMARK(BM_WriteEveryRecordOnce)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

const bool registered = kvbench::compare("BM_MoveInEditScope/2000", "BM_MoveWithoutScope/2000")
    && kvbench::compare("BM_MoveInEditScope/2000", "BM_WriteEveryRecordOnce/2000")
    && kvbench::compare("BM_MoveInEditScope/2000", "BM_MoveInEditScope/200");

} // namespace

KV_BENCHMARK_MAIN();
