// The animated GIF export's work: the project's recorded frames, with the
// objects and, on request, the pointer, reduced to one palette of up to 256
// colours with one transparent index (GifColourTableFor). The first image
// covers the whole screen; every later one holds only the rectangle of the
// pixels that changed since the image before it, unchanged pixels inside it
// transparent. An image is made at every recorded frame, at every start and
// end of an object and, while the pointer is exported, at every pointer
// sample between two recorded frames; a time whose picture equals the one
// before adds no image. Each image shows
// until the next one, the last one until the project's end (delays in
// hundredths of a second). The file loops forever.
//
// Runs on the export's worker thread over its own copy of the project; it
// stops soon after the progress interface reports a cancel. The file is
// written only when the whole stream is made, through a temporary file, so
// a cancel or a failure leaves no file behind (and an earlier one intact).
#pragma once

#include "core/imaging/act_palette.h"
#include "export/export_swf_bitmaps.h"
#include "export/gif/gif_writer.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kv {

class glimpser;
class swf_callback;

struct GifExportOptions {
    bool exportCursor = true; // gif_cursor
    ActPalette palette = {}; // the current palette when the export starts
    std::filesystem::path outputPath;
};

// The colour table: the palette of the first recorded frame's first block
// when that is an 8-bit picture of at least two colours, else the 256 colours
// of the given palette.
std::vector<GifColour> GifPaletteFor(const glimpser& project, const ActPalette& palette);

// The colour table of the file and its transparent index: the colours as
// given, with the transparent index on an entry that repeats an earlier one
// (the lookup never gives it, so every colour keeps its entry); without such
// an entry, one more entry when there is room; with 256 different colours,
// the last one. `opaque` entries from the first take part in the lookup.
struct GifColourTable {
    std::vector<GifColour> colours;
    uint8_t transparent = 0;
    int opaque = 0;
};
GifColourTable GifColourTableFor(std::vector<GifColour> colours);

// The times that may give an image: every recorded frame's time; the times
// at which an object appears or goes (`objectTimes`) after the first frame
// and before `endTime`; with the pointer, the times of the pointer samples
// strictly between two recorded frames. In order, each once, with the number
// of recorded frames shown then.
struct GifImageTime {
    uint32_t time = 0;
    size_t framesPainted = 0;
    friend bool operator==(const GifImageTime&, const GifImageTime&) = default;
};
std::vector<GifImageTime> GifImageTimes(const std::vector<uint32_t>& frameTimes,
    const std::vector<uint32_t>& sampleTimes, bool withPointer, const std::vector<uint32_t>& objectTimes = {},
    uint32_t endTime = 0);

// The delay of an image shown at `time` until `next` (hundredths of a
// second), or for the last image until the end (0 when the end is not later).
uint32_t GifDelay(uint32_t time, uint32_t next);

ExportResult ExportGif(const glimpser& project, const GifExportOptions& options, swf_callback* progress);

} // namespace kv
