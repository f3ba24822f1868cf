/*
 * Turns the recorded pointer samples into pictures placed, moved and removed on the stage's
 * frames. Run goes through the samples once, in order: it maps a sample's time to a frame, works
 * out the picture's corner, and lets MakePicture define a shape when it is first needed. Later
 * placings reuse that picture with a new translation. Show keeps a single pointer picture on the
 * stage by removing the current one before adding the next, and the export state owns the
 * pictures, so they outlive the pass.
 */
#include "export/pointer_track.h"

#include "core/document/cursor_style.h"
#include "core/document/glimpser.h"
#include "core/imaging/color_reduce.h"
#include "core/imaging/packed_image.h"
#include "core/imaging/surface_bitmap.h"
#include "core/imaging/tga_file.h"
#include "core/util/movie_frame.h"
#include "export/swf_export_state.h"
#include "swf/hf/hf_bitmap_ex.h"

#include <array>
#include <iterator>
#include <memory>

namespace kv {

namespace {

struct ShapePicture {
    HFBitmap_ex* picture = nullptr;
    Point defined; // where the picture's shape was defined, canvas pixels
};

class PointerPass {
public:
    PointerPass(SwfExportState& s, glimpser& project)
        : m_s(s)
        , m_project(project)
    {
    }

    void Run();

private:
    // The sample's picture position, relative to the movie origin.
    Point PositionOf(const mouse_item& sample) const
    {
        Point offset = kCursorStyleTip;
        if (!m_style) {
            const cursor_item& shape = m_project.track.cursors[sample.cursor];
            offset = shape.replacement ? Point { shape.replacement_hotspot_x, shape.replacement_hotspot_y }
                                       : Point { shape.hotspot_x, shape.hotspot_y };
        }
        // The sample marks the hotspot, while a picture is placed by its top left corner: x 200
        // with hotspot 4 and origin 50 gives 146.
        return Point { sample.x - offset.x - m_s.origin.x, sample.y - offset.y - m_s.origin.y };
    }
    uint32_t FrameOf(uint32_t time) const { return TimeToFrame(time, m_s.start, m_s.timeScale, 0); }
    HFBitmap_ex* MakePicture(const mouse_item& sample, Point at);
    void Show(HFBitmap_ex& picture, uint32_t frame);

    SwfExportState& m_s;
    glimpser& m_project;
    // Indexed by a sample's cursor number; an entry without a picture has not been made yet.
    std::array<ShapePicture, mouse_track::kMaxCursors> m_pictures {};
    // Null while no pointer is shown, which tells Show and the end of Run that there is nothing to
    // remove.
    HFBitmap_ex* m_current = nullptr;
    uint32_t m_lastPlaced = 0;
    SurfacePtr m_style; // the pointer-style picture, when the project has one
};

// A picture's shape covers its pixels exactly, as the recorded blocks' do
// (see export_swf_bitmaps.cpp), so the pointer is drawn pixel for pixel.
std::unique_ptr<HFBitmap_ex> PackedPicture(const Surface& surface, Point at)
{
    const PackedImage packed = lossless_encode(surface, PACK_ZLIB);
    // Also keeps the unsigned subtraction below from wrapping round to a huge stream length.
    if (packed.size() < PackedImageHeader::kRecordOverhead)
        return nullptr;
    const std::span<const uint8_t> stream(
        packed.data() + PackedImageHeader::kSize, packed.size() - PackedImageHeader::kRecordOverhead);
    // Bounds are twips with the last one included: 32 pixels at x 10 run from 200 to 839.
    return std::make_unique<HFBitmap_ex>(at.x * 20, at.y * 20, (at.x + surface.width()) * 20 - 1,
        (at.y + surface.height()) * 20 - 1, 5, surface.width(), surface.height(), surface.palette_count(),
        true, stream);
}

HFBitmap_ex* PointerPass::MakePicture(const mouse_item& sample, Point at)
{
    std::unique_ptr<HFBitmap_ex> picture;
    bool everyShape = false;
    if (m_style) {
        picture = PackedPicture(*m_style, at);
        everyShape = true;
    } else {
        const cursor_item& shape = m_project.track.cursors[sample.cursor];
        if (shape.replacement) {
            if (SurfacePtr colour = surface_from_bitmap32(*shape.replacement))
                picture = PackedPicture(*colour, at);
        } else if (shape.bitmap) {
            if (SurfacePtr mask = surface_from_cursor_mask(*shape.bitmap, 0)) {
                const Surface& m = *mask;
                picture = std::make_unique<HFBitmap_ex>(at.x * 20, at.y * 20, (at.x + m.width()) * 20 - 1,
                    (at.y + m.height()) * 20 - 1, 3, m.width(), m.height(), 256, true,
                    std::span<const uint8_t>(m.pixels(), size_t(m.stride()) * m.height()),
                    std::span<const uint8_t>(m.palette(), m.paletteBytes()));
            }
        }
    }
    // Leaves before a depth is taken, so a shape without a usable picture uses up none.
    if (!picture)
        return nullptr;
    picture->depth = m_s.nextDepth++;
    // Taken before the move, which empties picture; the object itself stays at the same address
    // under its new owner.
    HFBitmap_ex* made = picture.get();
    m_s.owned.push_back(std::move(picture));
    if (everyShape) {
        // One style picture serves all the shapes, so a sample that changes shape finds it here
        // and does not define it again.
        for (int i = 0; i < m_project.track.cursor_count && i < mouse_track::kMaxCursors; ++i)
            m_pictures[size_t(i)] = { made, at };
    } else {
        m_pictures[sample.cursor] = { made, at };
    }
    return made;
}

void PointerPass::Show(HFBitmap_ex& picture, uint32_t frame)
{
    HFStageFrame& f = m_s.stage.GetFrame(frame);
    if (m_current)
        f.RemoveObject(*m_current);
    f.AddObject(picture);
    m_current = &picture;
    // A stage frame, with frameOffset already added, unlike f and last in Run.
    m_lastPlaced = frame;
}

void PointerPass::Run()
{
    // A style picture that cannot be loaded sets the style to 0: the recorded
    // shapes then show from the first sample on. The movie keeps the
    // picture's transparency, so the pointer shows without its background.
    if (m_project.cursor_style != 0 && m_project.load_cursor_style()) {
        const PackedImage packed = tga_load_file(cursor_style_picture(m_project.cursor_style));
        if (SurfacePtr picture = packed.empty() ? nullptr : lossless_decode(packed))
            m_style = surface_reduce_colors(*picture, REDUCE_ARGB32, false);
        // PositionOf and MakePicture choose by m_style, so it is settled before the first sample.
        // The reset is made in the caller's project and outlasts this pass.
        if (!m_style)
            m_project.cursor_style = 0;
    }
    const auto& samples = m_project.track.samples;
    uint32_t last = 0;
    bool first = true;
    for (auto it = samples.begin(); it != samples.end(); ++it) {
        const mouse_item& sample = *it;
        m_s.Step();
        uint32_t f = 0;
        // The first sample goes to frame 0 whatever its time, so the movie opens with a pointer;
        // later samples from before the start are skipped.
        if (!first) {
            if (sample.time < m_s.start)
                continue;
            f = FrameOf(sample.time);
        }
        first = false;
        // Frames must not run backwards, as Show removes what an earlier frame placed; a sample on
        // the same frame as the last is still taken.
        if (last > f && last != 0)
            continue;
        last = f;
        if (sample.cursor >= m_project.track.cursor_count)
            continue;

        if (sample.kind == SAMPLE_HIDDEN) {
            if (m_current)
                m_s.stage.GetFrame(f + m_s.frameOffset).RemoveObject(*m_current);
            m_current = nullptr;
            continue;
        }

        const Point here = PositionOf(sample);
        Point next = here;
        // The number of frames this sample fills. Without smoothing it is placed once and stays
        // until replaced. With smoothing it is the distance to the next sample's frame: 0 when
        // both share a frame, so that only the later one is drawn.
        int64_t n = 1;
        if (m_project.smooth_mouse_track && std::next(it) != samples.end()) {
            const mouse_item& following = *std::next(it);
            n = int64_t(FrameOf(following.time)) - f;
            if (n > 9999 || n < -9999)
                n = 0;
            // A pointer that hides next stays where it is until then.
            if (following.cursor < m_project.track.cursor_count && following.kind != SAMPLE_HIDDEN)
                next = PositionOf(following);
        }
        for (int64_t k = 0; k < n; ++k) {
            const uint32_t frame = uint32_t(f + k + m_s.frameOffset);
            ShapePicture& entry = m_pictures[sample.cursor];
            // First use: the shape is defined right at this position and so needs no translation.
            if (!entry.picture) {
                if (HFBitmap_ex* made = MakePicture(sample, here))
                    Show(*made, frame);
                continue;
            }
            // Steps evenly towards the next sample without reaching it, as that sample draws its
            // own position. From x 10 to 20 over 4 frames gives 10, 12, 15, 17. The 64-bit product
            // cannot overflow at these frame counts.
            const Point at = k == 0 ? here
                                    : Point { int32_t(here.x + (int64_t(next.x) - here.x) * k / n),
                                          int32_t(here.y + (int64_t(next.y) - here.y) * k / n) };
            // Translation counts from where the shape was defined, not from its last place:
            // defined at x 100 and wanted at 103, it is 60 twips.
            entry.picture->translateX = (at.x - entry.defined.x) * 20;
            entry.picture->translateY = (at.y - entry.defined.y) * 20;
            Show(*entry.picture, frame);
        }
    }
    // The pointer shows its last position for one frame, then goes; on the
    // movie's last frame it stays, as a frame of its own would only take it
    // away.
    if (m_current && m_lastPlaced + 1 < m_s.stage.frameCount())
        m_s.stage.GetFrame(m_lastPlaced + 1).RemoveObject(*m_current);
}

} // namespace

void AddPointerTrack(SwfExportState& s, glimpser& project)
{
    if (!project.track.visible)
        return;
    PointerPass(s, project).Run();
}

} // namespace kv
