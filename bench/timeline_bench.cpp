// Repainting the timeline's object rows of a one-hour project: 36 000 frame
// markers, 10 000 cursor points, 500 object rows and two hour-long sounds
// whose waveforms were reduced once when their rows were made, in a pane of
// 1600 × 400 pixels scrolled to the middle of the movie. A repaint must stay
// well under 16 ms (one frame of a 60 Hz screen); the baseline is a plain
// QPainter fill of the same area in the same run.
#include "core/document/glimpser.h"
#include "objects/document_objects_impl.h"
#include "objects/s_sound_a.h"
#include "ratio_reporter.h"
#include "views/timeline/row_model.h"
#include "views/timeline/row_painter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kWidth = 1600, kHeight = 400;
constexpr uint32_t kHour = 3600 * 1000;

// An hour of a 440 Hz tone at 8000 Hz, in memory.
kv::LoadedWaveform HourOfTone(const std::filesystem::path&)
{
    std::vector<uint8_t> bytes(size_t(kHour / 1000) * 8000 * 2);
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
        const auto v = int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * double(i) / 8000)));
        bytes[2 * i] = uint8_t(v & 0xFF);
        bytes[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
    }
    kv::LoadedWaveform loaded;
    loaded.wave = kv::BuildSoundWaveform(bytes, 8000, 1, 2);
    return loaded;
}

struct HourProject {
    HourProject()
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "timeline_bench";
        static char* argv[] = { name, nullptr };
        if (!QCoreApplication::instance())
            new QGuiApplication(argc, argv);

        kv::installProjectObjects();
        doc = std::make_unique<kv::glimpser>();
        doc->end_time = kHour;
        for (uint32_t t = 0; t < kHour; t += 100) {
            auto frame = std::make_unique<kv::rect_item>();
            frame->time = t;
            frame->count = t % 5000 == 0 ? 0 : 1;
            doc->frames.push_back(std::move(frame));
        }
        for (uint32_t i = 0; i < 10000; ++i) {
            kv::mouse_item sample;
            sample.time = i * (kHour / 10000);
            sample.kind = uint8_t(i % 4);
            doc->track.samples.push_back(sample);
        }
        auto& shapes = kv::projectObjectsOf(*doc)->Shapes();
        for (int i = 0; i < 500; ++i) {
            const int32_t start = int32_t(uint32_t(i) * (kHour / 500));
            auto object = std::make_unique<kv::Shap>(start, start + 10000);
            object->type = uint8_t(kv::SHAP_RECT + i % 4);
            shapes.AddLast(std::move(object));
        }
        for (int i = 0; i < 2; ++i) {
            auto sound = std::make_unique<kv::SSoundA>(0, 1000);
            sound->fileName = "tone.wav";
            shapes.AddLast(std::move(sound));
        }
        rows.SetViewport(kWidth, kHeight, 16);
        rows.SetDocument(doc.get());
        rows.scale.origin = int32_t(kHour / 2);
        rows.position = int32_t(kHour / 2 + 20000);
        // The sound rows are the last ones: scroll so that they show.
        rows.SetVerticalOffset(22 * int(rows.rows().size()) - (kHeight - 16));
    }

    std::unique_ptr<kv::glimpser> doc;
    kv::RowModel rows { HourOfTone };
    QImage image { kWidth - 16, kHeight - 16, QImage::Format_RGB32 };
};

HourProject& project()
{
    static HourProject p;
    return p;
}

void BM_PaintHourOfRows(benchmark::State& state)
{
    HourProject& p = project();
    for (auto _ : state) {
        p.image.fill(Qt::white);
        QPainter painter(&p.image);
        kv::PaintRows(painter, p.rows, {});
        kv::PaintRowsPositionLine(painter, p.rows);
    }
}
BENCHMARK(BM_PaintHourOfRows)->Unit(benchmark::kMillisecond);

void BM_PaintHourOfRowsTopRows(benchmark::State& state)
{
    HourProject& p = project();
    const int offset = p.rows.verticalOffset();
    p.rows.SetVerticalOffset(0);
    for (auto _ : state) {
        p.image.fill(Qt::white);
        QPainter painter(&p.image);
        kv::PaintRows(painter, p.rows, {});
    }
    p.rows.SetVerticalOffset(offset);
}
BENCHMARK(BM_PaintHourOfRowsTopRows)->Unit(benchmark::kMillisecond);

void BM_QPainterFillSameArea(benchmark::State& state)
{
    HourProject& p = project();
    for (auto _ : state) {
        p.image.fill(Qt::white);
        QPainter painter(&p.image);
        painter.fillRect(p.image.rect(), QColor(0xF2, 0xF2, 0xF2));
    }
}
BENCHMARK(BM_QPainterFillSameArea)->Unit(benchmark::kMillisecond);

const bool registered = kvbench::compare("BM_PaintHourOfRows", "BM_QPainterFillSameArea")
    && kvbench::compare("BM_PaintHourOfRowsTopRows", "BM_QPainterFillSameArea");

} // namespace

KV_BENCHMARK_MAIN();
