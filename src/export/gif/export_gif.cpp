/*
 * Turns a private copy of the project into one GIF stream and writes it to disk at the end. The
 * colour table and the list of candidate times are fixed first. For each time the composer then
 * paints the recorded frames that are due and composes a picture, and the canvas reduces it to the
 * rectangle that differs from the picture before. An image is held back until the next one
 * arrives, because its delay is the distance between the two. Times must therefore be handled in
 * ascending order, and canvas and writer must use the same colour table and screen size.
 */
#include "export/gif/export_gif.h"

#include "core/document/frame_picture.h"
#include "core/document/glimpser.h"
#include "core/imaging/color_lookup.h"
#include "core/imaging/file_bytes.h"
#include "core/util/swf_callback.h"
#include "export/avi/movie_frame_composer.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "platform/atomic_file.h"
#include "platform/shown_name.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace kv {

namespace {

// Leaves the play bar style and the notice at their defaults.
ExportResult failed(std::string error)
{
    return { ExportStatus::Failed, std::move(error) };
}

// An image waiting for the time of the next one, which gives its delay.
struct PendingImage {
    // In milliseconds, the unit GifDelay converts from.
    uint32_t time = 0;
    // In screen pixels; right and bottom lie one past the last pixel.
    Rect rect;
    // One index per pixel of rect, rows top first, with unchanged pixels already set to the
    // transparent index.
    std::vector<uint8_t> indices;
};

// The composed frames as palette indices, and the images of their changes.
class GifCanvas {
public:
    // The lookup gets only the first table.opaque entries, so a transparent entry placed after
    // them can never be chosen for a picture's pixel. The picture buffer holds three bytes per
    // pixel, the index buffer one.
    GifCanvas(Size size, const GifColourTable& table)
        : m_size(size)
        , m_transparent(table.transparent)
        , m_lookup(paletteBytes(table.colours).data(), table.opaque, 8)
        , m_rgb(size_t(size.cx) * size_t(size.cy) * 3)
        , m_current(size_t(size.cx) * size_t(size.cy))
    {
    }

    // Maps the frame and returns the image of what changed, or none. The
    // first image is the whole screen, without transparent pixels. Opaque
    // pixels never take the transparent index: the lookup never gives it.
    std::optional<PendingImage> Take(const Dib& frame, uint32_t time)
    {
        // Both buffers are updated in place while the old indices are kept in a copy, so that
        // after the loop a pixel can be tested for a change of index. The rectangle starts
        // inverted, left at W and right at 0, so it stays empty unless a pixel widens it.
        const int W = m_size.cx, H = m_size.cy;
        std::vector<uint8_t> previous = m_current;
        Rect changed { W, H, 0, 0 };
        for (int y = 0; y < H; ++y) {
            const uint8_t* src = frame.scanLine(y);
            uint8_t* rgb = m_rgb.data() + size_t(y) * size_t(W) * 3;
            uint8_t* idx = m_current.data() + size_t(y) * size_t(W);
            // Equal rows are skipped whole, which spares most of the lookups in a still picture.
            // The first picture has to go through, since the zeroed buffer would pass for a black
            // row.
            if (!m_first && std::memcmp(src, rgb, size_t(W) * 3) == 0)
                continue;
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = src + x * 3;
                uint8_t* q = rgb + x * 3;
                // An unchanged colour keeps its index, so only changed pixels cost a lookup.
                if (!m_first && p[0] == q[0] && p[1] == q[1] && p[2] == q[2])
                    continue;
                std::memcpy(q, p, 3);
                // The frame's bytes are blue, green, red, and the lookup takes red first.
                idx[x] = m_lookup.find(p[2], p[1], p[0]);
            }
            for (int x = 0; x < W; ++x)
                if (m_first || idx[x] != previous[size_t(y) * size_t(W) + size_t(x)]) {
                    changed.left = std::min(changed.left, x);
                    changed.right = std::max(changed.right, x + 1);
                    changed.top = std::min(changed.top, y);
                    changed.bottom = std::max(changed.bottom, y + 1);
                }
        }
        // The flag is cleared before the early return, but its old value is still needed below to
        // keep the first image free of transparent pixels.
        const bool first = m_first;
        m_first = false;
        // Colours may have changed and still map to the same indices; such a picture looks the
        // same in the file and adds no image.
        if (changed.isEmpty())
            return std::nullopt;
        PendingImage image;
        image.time = time;
        image.rect = changed;
        image.indices.reserve(size_t(changed.width()) * size_t(changed.height()));
        for (int y = changed.top; y < changed.bottom; ++y)
            for (int x = changed.left; x < changed.right; ++x) {
                const size_t i = size_t(y) * size_t(W) + size_t(x);
                // An unchanged pixel inside the rectangle becomes transparent, so the image before
                // shows through and long equal runs compress well.
                image.indices.push_back(first || m_current[i] != previous[i] ? m_current[i] : m_transparent);
            }
        return image;
    }

private:
    static std::vector<uint8_t> paletteBytes(const std::vector<GifColour>& colours)
    {
        std::vector<uint8_t> bytes;
        for (const GifColour& c : colours)
            bytes.insert(bytes.end(), { c.red, c.green, c.blue });
        return bytes;
    }

    Size m_size;
    uint8_t m_transparent;
    ColorLookup m_lookup;
    std::vector<uint8_t> m_rgb; // the last frame, rows top first, blue, green, red
    std::vector<uint8_t> m_current; // its indices
    // True until the first Take; it forces every pixel through the lookup and the rectangle to the
    // full screen.
    bool m_first = true;
};

} // namespace

// Tries the first block's own palette so that an 8-bit recording keeps its exact colours. With no
// frames, no blocks, a block that does not decode or one of another depth, it falls through to the
// given palette.
std::vector<GifColour> GifPaletteFor(const glimpser& project, const ActPalette& palette)
{
    std::vector<GifColour> colours;
    if (!project.frames.empty() && project.frames[0]->count > 0)
        if (SurfacePtr block = decode_block(*project.frames[0], 0);
            block && block->depth() == 8 && block->palette_count() >= 2) {
            // The entry size comes from the block, and only the first three bytes of an entry are
            // read.
            const int step = block->paletteEntrySize();
            for (int i = 0; i < std::min<int>(block->palette_count(), 256); ++i) {
                const uint8_t* e = block->palette() + i * step;
                colours.push_back({ e[0], e[1], e[2] });
            }
            return colours;
        }
    for (int i = 0; i < 256; ++i)
        colours.push_back({ palette[size_t(i) * 3], palette[size_t(i) * 3 + 1], palette[size_t(i) * 3 + 2] });
    return colours;
}

// Looks for a repeated entry from the end, then for room for one more, and gives up the last
// colour only when neither exists. Three colours A, B, A give transparent 2 and opaque 3; three
// different ones get a fourth entry, transparent 3 and opaque 3; 256 different ones give
// transparent 255 and opaque 255, so pixels of the last colour take the nearest of the others.
GifColourTable GifColourTableFor(std::vector<GifColour> colours)
{
    GifColourTable table;
    const int n = int(colours.size());
    // Stops before entry 0, which has no earlier entry to repeat.
    for (int i = n - 1; i > 0; --i)
        if (std::find(colours.begin(), colours.begin() + i, colours[size_t(i)]) != colours.begin() + i) {
            table.transparent = uint8_t(i);
            table.opaque = n;
            table.colours = std::move(colours);
            return table;
        }
    if (n > 0 && n < 256) {
        // A repeat of the first entry: never the nearest of any colour.
        colours.push_back(colours.front());
        table.transparent = uint8_t(n);
        table.opaque = n;
    } else {
        // The max keeps an empty list at 0 instead of -1.
        table.transparent = uint8_t(std::max(n - 1, 0));
        table.opaque = std::max(n - 1, 0);
    }
    table.colours = std::move(colours);
    return table;
}

// Example with the pointer: frames 0, 100, 200, samples 50, 150, 250, object times 120 and 300,
// end 280. The result is 0 and 50 with one frame painted, 100, 120 and 150 with two, and 200 with
// three. Sample 250 is dropped because it follows the last frame, object time 300 because it is
// past the end.
std::vector<GifImageTime> GifImageTimes(const std::vector<uint32_t>& frames,
    const std::vector<uint32_t>& samples, bool withPointer, const std::vector<uint32_t>& objectTimes,
    uint32_t endTime)
{
    std::vector<GifImageTime> times;
    for (size_t f = 0; f < frames.size(); ++f) {
        times.push_back({ frames[f], f + 1 });
        const bool last = f + 1 == frames.size();
        // The times of this frame's span: up to the next frame, or after the
        // last one up to the end.
        std::vector<uint32_t> within;
        // Strictly after the frame's time, since the frame's own entry already covers that moment.
        for (uint32_t t : objectTimes)
            if (t > frames[f] && (last ? t < endTime : t < frames[f + 1]))
                within.push_back(t);
        if (withPointer && !last)
            for (uint32_t s : samples)
                if (s > frames[f] && s < frames[f + 1])
                    within.push_back(s);
        std::sort(within.begin(), within.end());
        // A sample and an object change may share a time; unique removes only neighbours, hence
        // the sort before it.
        within.erase(std::unique(within.begin(), within.end()), within.end());
        for (uint32_t t : within)
            times.push_back({ t, f + 1 });
    }
    return times;
}

// Whole hundredths, rounded down: 1234 to 1300 is 66 ms and gives 6. The comparison comes first
// because the unsigned difference would wrap to a huge delay when next is earlier.
uint32_t GifDelay(uint32_t time, uint32_t next)
{
    return next > time ? (next - time) / 10 : 0;
}

// The caller's project is only read; composing works on the clone. Errors and cancels before the
// final write return without touching the output path.
ExportResult ExportGif(const glimpser& original, const GifExportOptions& options, swf_callback* progress)
{
    // The temporaries that killed exports left in the folder go first.
    RemoveStaleTemporariesIn(options.outputPath.parent_path());
    std::unique_ptr<glimpser> copy = original.clone();
    if (!copy)
        return failed("Out of memory.");
    glimpser& project = *copy;
    // The pointer needs both the export option and a visible track; the same flag steers the
    // composer and the choice of times, so no times are added for a pointer that is not drawn.
    const bool withPointer = options.exportCursor && project.track.visible;
    MovieFrameComposer composer(project, withPointer);
    if (!composer.ok())
        return failed("The movie's pictures could not be made.");
    const GifColourTable table = GifColourTableFor(GifPaletteFor(project, options.palette));

    std::vector<uint32_t> frameTimes, sampleTimes, objectTimes;
    for (const auto& f : project.frames)
        frameTimes.push_back(f->time);
    for (const mouse_item& s : project.track.samples)
        sampleTimes.push_back(s.time);
    // An object shows from its start to its end, both included: it appears
    // at its start and is gone a millisecond after its end.
    if (ProjectObjects* objects = projectObjectsOf(project))
        for (const auto& object : objects->Shapes().objects)
            if (object->visible && object->scene == SCENE_MOVIE) {
                objectTimes.push_back(uint32_t(object->startTime));
                objectTimes.push_back(uint32_t(object->endTime) + 1);
            }
    const std::vector<GifImageTime> times
        = GifImageTimes(frameTimes, sampleTimes, withPointer, objectTimes, project.end_time);
    // Progress counts recorded frames, so times between two frames do not move it.
    if (progress)
        progress->SetRange(int(frameTimes.size()));

    GifWriter writer;
    if (!writer.open(composer.size(), table.colours))
        return failed(writer.error());
    const uint8_t transparent = table.transparent;
    GifCanvas canvas(composer.size(), table);
    std::optional<PendingImage> pending;
    size_t painted = 0;
    int unreadableFrames = 0; // with a block that did not decode: the picture before shows
    for (const GifImageTime& step : times) {
        if (ProgressCancelled(progress))
            return { ExportStatus::Cancelled, {} };
        // Recorded frames build on one another, so each is painted once and in order before the
        // picture for this time is composed.
        while (painted < step.framesPainted) {
            if (!composer.PaintRecordedFrame(*project.frames[painted]))
                ++unreadableFrames;
            ++painted;
            if (progress)
                progress->SetPos(int(painted));
        }
        // The step is taken even when it yields nothing, and the pending image then simply lasts
        // longer.
        std::optional<PendingImage> image = canvas.Take(composer.Compose(step.time), step.time);
        if (!image)
            continue;
        if (pending
            && !writer.addImage(
                pending->rect, pending->indices, GifDelay(pending->time, image->time), transparent))
            return failed(writer.error());
        pending = std::move(image);
    }
    // The last image has no successor, so the project's end closes its delay.
    if (pending
        && !writer.addImage(
            pending->rect, pending->indices, GifDelay(pending->time, project.end_time), transparent))
        return failed(writer.error());
    if (ProgressCancelled(progress))
        return { ExportStatus::Cancelled, {} };
    if (!writer.finish())
        return failed(writer.error());
    if (!write_file_atomically(options.outputPath, writer.bytes()))
        return failed("The file " + ShownName(options.outputPath.string()) + " could not be written.");
    if (progress)
        progress->Done();
    ExportResult written;
    // Damaged blocks do not fail the export; the result stays Written and the notice carries the
    // count of affected frames.
    if (unreadableFrames > 0)
        written.notice = damaged_file_text({}, unreadableFrames);
    return written;
}

} // namespace kv
