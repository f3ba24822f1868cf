// A screen full of text notes: 50 notes of three lines drawn in the editor
// (rendered callouts and their text through the renderer) against FreeType
// rendering the same glyphs directly into a buffer; and building and writing
// the notes' glyph fonts for a movie against FreeType loading and walking
// the same outlines.
#include "core/render/art2d.h"
#include "objects/s_dim.h"
#include "objects/swf_text_font.h"
#include "objects/text_device.h"
#include "platform/canvas.h"
#include "platform/dib.h"
#include "platform/font_engine.h"
#include "platform/text_codec.h"
#include "ratio_reporter.h"
#include "swf/hf/hf_font.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_stream.h"
#include "swf/swf_tag.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kNotes = 50;

// The three lines are split by CR LF, so code walking the text has to deal with both characters.
// Only the number differs between notes.
std::string noteText(int i)
{
    return "Note " + std::to_string(i) + ": click here\r\nthen choose Save As\r\nand name the file";
}

// The picture, notes and font that the benchmarks work on. The target has 24 bits a pixel, which
// the FreeType drawing relies on when it steps three bytes per column.
struct Scene {
    std::unique_ptr<kv::Dib> target = kv::Dib::create(1920, 1080, 24);
    std::vector<std::unique_ptr<kv::SDim>> notes;
    kv::LogFont font = kv::LogFont::pointFont(120, "Arial");

    Scene()
    {
        // Ten columns by five rows. The last note, i = 49, gets x1 = 20 + 9 * 190 = 1730 and y1 =
        // 20 + 4 * 210 = 860, so its box ends at 1900, 980 and its tip at y = 1040, still inside
        // the picture.
        for (int i = 0; i < kNotes; ++i) {
            auto note = std::make_unique<kv::SDim>(0, 1000);
            note->x1 = 20 + (i % 10) * 190;
            note->y1 = 20 + (i / 10) * 210;
            note->x2 = note->x1 + 170;
            note->y2 = note->y1 + 120;
            note->tipX = note->x1 + 30;
            note->tipY = note->y2 + 60;
            note->noteKind = i % 2;
            note->fillColor = 0xCCFFFFFF;
            note->font = font;
            note->text = noteText(i);
            notes.push_back(std::move(note));
        }
    }
};

Scene& scene()
{
    // Built on the first call and then shared, so what one benchmark draws stays in the target for
    // the next.
    static Scene s;
    return s;
}

void BM_DrawTextNotes(benchmark::State& state)
{
    Scene& s = scene();
    kv::CArt2D renderer;
    renderer.Attach(nullptr, s.target->bits(), s.target->width(), s.target->height(), s.target->stride());
    // The renderer is made current only after it has the target's pixels, and before any note is
    // drawn.
    kv::CArt2D::SetCurrent(&renderer);
    kv::Canvas canvas(*s.target);
    for (auto _ : state)
        for (auto& note : s.notes)
            note->Draw(canvas, 0, 0, 100, kv::DRAW_FULL, 0);
    // The renderer is a local, so it must stop being the current one before it goes out of scope.
    kv::CArt2D::SetCurrent(nullptr);
}
BENCHMARK(BM_DrawTextNotes)->Unit(benchmark::kMillisecond);

// Owns a FreeType library and one face, opened from the same font file that the scene's font
// resolves to, so both sides of a comparison use the same outlines.
struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit FreeTypeFace(int pixels)
    {
        FT_Init_FreeType(&library);
        const auto font = kv::OpenObjectFont(scene().font);
        FT_New_Face(library, font->filePath().c_str(), 0, &face);
        // A width of 0 tells FreeType to use the height for both.
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    }
    ~FreeTypeFace()
    {
        // The face goes first: closing the library also destroys its faces, and the handle would
        // then be stale.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

// The same glyphs rendered by FreeType (anti-aliased) and blended into the
// buffer at the same places, line by line.
void BM_FreeTypeDrawsTheSameGlyphs(benchmark::State& state)
{
    Scene& s = scene();
    FreeTypeFace ft(kv::OpenObjectFont(s.font)->pixelSize());
    uint8_t* bits = s.target->bits();
    const int stride = s.target->stride(), height = s.target->height();
    for (auto _ : state)
        for (auto& note : s.notes) {
            // For note 0, at 20, 20, the pen starts at x = 30 and the baselines are 45, 63 and 81.
            int penX = note->x1 + 10, baseline = note->y1 + 10 + 15;
            for (size_t offset = 0; offset < note->text.size();) {
                // The loop has no step of its own; this call moves offset past the character it
                // reads.
                const char32_t c = kv::utf8Next(note->text, offset);
                if (c == U'\r')
                    continue;
                if (c == U'\n') {
                    penX = note->x1 + 10;
                    baseline += 18;
                    continue;
                }
                if (FT_Load_Char(ft.face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
                    continue;
                const FT_GlyphSlot g = ft.face->glyph;
                for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                    const int y = baseline - g->bitmap_top + int(row);
                    if (y < 0 || y >= height)
                        continue;
                    // Rows are stored bottom-up, so y = 0 is the last row of the buffer.
                    uint8_t* line = bits + size_t(height - 1 - y) * size_t(stride);
                    for (unsigned col = 0; col < g->bitmap.width; ++col) {
                        const int x = penX + g->bitmap_left + int(col);
                        const uint8_t a = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                        // Black ink: coverage 255 gives 0 and coverage 0 leaves the pixel alone;
                        // 128 over 200 gives 200 * 127 / 255 = 99.
                        for (int k = 0; k < 3; ++k)
                            line[3 * x + k] = uint8_t(line[3 * x + k] * (255 - a) / 255);
                    }
                }
                // The advance is in 1/64 pixel and its fraction is dropped, so 560 (8.75 pixels)
                // moves the pen by 8.
                penX += int(g->advance.x >> 6);
            }
        }
}
BENCHMARK(BM_FreeTypeDrawsTheSameGlyphs)->Unit(benchmark::kMillisecond);

// Every note gets a font built from its own text, and its tags are written to one stream in memory
// before the next note is handled.
void BM_ExportNoteFonts(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        kv::HFStage stage;
        kv::SWFStream out;
        for (auto& note : s.notes) {
            kv::SwfTextFont glyphs = kv::BuildSwfTextFont("morv", s.font, note->text);
            kv::HFStageFrame& frame = stage.GetFrame(0);
            glyphs.font->AddToFrame(frame, stage);
            for (auto& tag : frame.TakeTags())
                tag->Write(out);
        }
        benchmark::DoNotOptimize(out.Size());
        // The ids live outside the stage and the stream, which are made anew each round, so they
        // need a reset of their own.
        kv::ResetCharacterIds();
    }
}
BENCHMARK(BM_ExportNoteFonts)->Unit(benchmark::kMillisecond);

// FreeType loading the same glyph outlines at the glyph font's size and
// walking them.
void BM_FreeTypeWalksTheSameOutlines(benchmark::State& state)
{
    Scene& s = scene();
    FreeTypeFace ft(20 * 46);
    FT_Outline_Funcs walk {};
    // Counts a segment through the user pointer, then returns 0 by way of the comma operator; any
    // other value would make FreeType stop the walk.
    walk.move_to = [](const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; };
    walk.line_to = walk.move_to;
    walk.conic_to = [](const FT_Vector*, const FT_Vector*, void* n) { return ++*static_cast<int*>(n), 0; };
    walk.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* n) {
        return ++*static_cast<int*>(n), 0;
    };
    for (auto _ : state) {
        int segments = 0;
        for (auto& note : s.notes) {
            // Started afresh for each note: a repeated letter is loaded once within a note but
            // again for the next, just as the export builds one font per note.
            std::vector<char32_t> done;
            for (size_t offset = 0; offset < note->text.size();) {
                const char32_t c = kv::utf8Next(note->text, offset);
                if (std::find(done.begin(), done.end(), c) != done.end())
                    continue;
                done.push_back(c);
                // Embedded bitmaps are refused because the walk needs an outline in the glyph
                // slot.
                if (FT_Load_Char(ft.face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                    FT_Outline_Decompose(&ft.face->glyph->outline, &walk, &segments);
            }
        }
        benchmark::DoNotOptimize(segments);
    }
}
BENCHMARK(BM_FreeTypeWalksTheSameOutlines)->Unit(benchmark::kMillisecond);

// Initialised before main, so the pairs are set up before the benchmarks run. The strings must
// match the benchmark names exactly, and the second pair is reached only if the first call returns
// true.
const bool registered = kvbench::compare("BM_DrawTextNotes", "BM_FreeTypeDrawsTheSameGlyphs")
    && kvbench::compare("BM_ExportNoteFonts", "BM_FreeTypeWalksTheSameOutlines");

} // namespace

KV_BENCHMARK_MAIN();
