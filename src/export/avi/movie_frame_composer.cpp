/*
 * Each frame is made by copying the recorded picture into a second 24-bit picture and drawing on
 * the copy, so objects and pointer never reach the recorded one. The caller paints the recorded
 * frames up to the moment it wants and then composes at that time; composing does not paint
 * recorded frames itself. Both pictures have the size of the capture rectangle, whose corner is
 * subtracted from recorded coordinates. The pointer goes on last, over the objects.
 */
#include "export/avi/movie_frame_composer.h"

#include "core/document/frame_picture.h"
#include "core/document/glimpser.h"
#include "core/imaging/surface.h"
#include "core/render/art2d.h"
#include "objects/project_objects.h"
#include "objects/shap.h"
#include "objects/text_device.h"
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// Restores the thread's current renderer when the drawing ends.
class CurrentRenderer {
public:
    explicit CurrentRenderer(CArt2D& art)
        : m_previous(CArt2D::Current())
    {
        CArt2D::SetCurrent(&art);
    }
    ~CurrentRenderer() { CArt2D::SetCurrent(m_previous); }
    CurrentRenderer(const CurrentRenderer&) = delete;
    CurrentRenderer& operator=(const CurrentRenderer&) = delete;

private:
    CArt2D* m_previous;
};

uint32_t bgr(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

void putBgr(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}

} // namespace

// With p.x = 10 at 100 ms and n->x = 20 at 200 ms, t = 155 gives f = 0.55 and x = 15.5, cut to 15.
// The times are subtracted unsigned, so a span across the 32-bit wrap still comes out right.
Point InterpolatePointer(Point p, uint32_t tp, const Point* n, uint32_t tn, uint32_t t)
{
    if (!n || tn == tp)
        return p;
    const double f = double(uint32_t(t - tp)) / double(uint32_t(tn - tp));
    return { int32_t(std::trunc(p.x + (n->x - p.x) * f)), int32_t(std::trunc(p.y + (n->y - p.y) * f)) };
}

MovieFrameComposer::MovieFrameComposer(glimpser& project, bool withPointer)
    : m_project(project)
    , m_withPointer(withPointer)
    , m_size(project.capture_rect.size())
{
    if (m_size.cx <= 0 || m_size.cy <= 0 || m_size.cx > 0xFFFF || m_size.cy > 0xFFFF)
        return;
    m_picture = surface_alloc(m_size.cx, m_size.cy, 24, 0xFF0000, 0xFF00, 0xFF);
    // The frame is made only once the picture exists, so ok() can judge both by testing m_frame
    // alone.
    if (m_picture)
        m_frame = Dib::create(m_size.cx, m_size.cy, 24);
}

MovieFrameComposer::~MovieFrameComposer() = default;

bool MovieFrameComposer::PaintRecordedFrame(const rect_item& frame)
{
    return compose_frame(*m_picture, frame, m_project.capture_rect.topLeft());
}

const Dib& MovieFrameComposer::Compose(uint32_t t)
{
    // Only the pixel bytes are copied, row by row, because the two pictures may pad their rows
    // differently.
    const size_t rowBytes = size_t(m_size.cx) * 3;
    for (int y = 0; y < m_size.cy; ++y)
        std::memcpy(m_frame->scanLine(y), m_picture->row(y), rowBytes);
    DrawObjects(t);
    if (m_withPointer)
        DrawPointer(t);
    return *m_frame;
}

void MovieFrameComposer::DrawObjects(uint32_t t)
{
    ProjectObjects* objects = projectObjectsOf(m_project);
    if (!objects || objects->Shapes().objects.empty())
        return;
    CArt2D art;
    art.Attach(&ObjectFonts(), m_frame->bits(), m_frame->width(), m_frame->height(), m_frame->stride());
    const CurrentRenderer current(art);
    Canvas canvas(*m_frame);
    const Rect& cap = m_project.capture_rect;
    const auto& list = objects->Shapes().objects;
    const int64_t T = int64_t(t);
    // The list holds the top layer first; walking it backwards lets upper objects cover lower
    // ones. An object shows at both its start and its end time.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Shap& s = **it;
        if (!s.visible || s.scene != SCENE_MOVIE || T < s.startTime || T > s.endTime)
            continue;
        // Set again for each object, so a Draw that left another renderer current cannot affect
        // the next one.
        CArt2D::SetCurrent(&art);
        s.Draw(canvas, -cap.left, -cap.top, 100, DRAW_FULL, int32_t(t));
    }
}

void MovieFrameComposer::DrawPointer(uint32_t t)
{
    const mouse_track& track = m_project.track;
    if (!track.visible || track.samples.empty())
        return;
    // P: the last sample at or before t (the first when all are later); N:
    // the first one after t.
    auto next = std::find_if(
        track.samples.begin(), track.samples.end(), [t](const mouse_item& s) { return s.time > t; });
    // When t lies before the first sample, p and the next sample are the same one; their equal
    // times then make InterpolatePointer return p unmoved.
    const mouse_item& p = next == track.samples.begin() ? *next : *std::prev(next);
    if (p.kind == SAMPLE_HIDDEN || p.cursor >= track.cursor_count)
        return;
    Point n {};
    if (next != track.samples.end())
        n = { next->x, next->y };
    const Point at = InterpolatePointer({ p.x, p.y }, p.time, next != track.samples.end() ? &n : nullptr,
        next != track.samples.end() ? next->time : 0, t);
    const cursor_item& entry = track.cursors[p.cursor];
    const Rect& cap = m_project.capture_rect;
    const int W = m_size.cx, H = m_size.cy;

    // A replacement of any other depth is passed over, and the recorded bitmap below is drawn
    // instead.
    if (const Dib* alpha = entry.replacement.get(); alpha && alpha->bitCount() == 32) {
        // Straight alpha over the picture, the whole w × h picture.
        const int x0 = at.x - entry.replacement_hotspot_x - cap.left;
        const int y0 = at.y - entry.replacement_hotspot_y - cap.top;
        // Starting at -y0 skips the rows above the frame: y0 = -3 begins at row 3 of the pointer,
        // which lands on frame row 0.
        for (int y = std::max(0, -y0); y < alpha->height() && y0 + y < H; ++y)
            for (int x = std::max(0, -x0); x < alpha->width() && x0 + x < W; ++x) {
                const uint32_t s = alpha->pixel(x, y);
                const uint32_t a = s >> 24;
                if (a == 0)
                    continue;
                uint8_t* d = m_frame->scanLine(y0 + y) + size_t(x0 + x) * 3;
                const uint8_t src[3] = { uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16) };
                // The 127 rounds to nearest: source 200 at alpha 128 over 100 is (25600 + 12700 +
                // 127) / 255 = 150.
                for (int c = 0; c < 3; ++c)
                    d[c] = uint8_t((src[c] * a + d[c] * (255 - a) + 127) / 255);
            }
        return;
    }
    const Dib* shape = entry.bitmap.get();
    if (!shape || shape->height() < 2)
        return;
    // The bitmap stacks two pictures of equal height, the mask above and the colours below, hence
    // half the height for the pointer.
    const int w = shape->width(), h = shape->height() / 2;
    const int x0 = at.x - entry.hotspot_x - cap.left;
    const int y0 = at.y - entry.hotspot_y - cap.top;
    for (int y = std::max(0, -y0); y < h && y0 + y < H; ++y)
        for (int x = std::max(0, -x0); x < w && x0 + x < W; ++x) {
            uint8_t* d = m_frame->scanLine(y0 + y) + size_t(x0 + x) * 3;
            const uint32_t colour = shape->pixel(x, h + y) & 0xFFFFFF;
            // Dib::pixel gives 0x00RRGGBB; the frame's bytes are blue, green, red.
            uint32_t v = bgr(d);
            const uint32_t xr = colour;
            if (entry.ibeam) {
                v ^= xr;
            } else {
                const uint32_t mask = shape->pixel(x, y) & 0xFFFFFF;
                // Selects bit by bit: where the mask is 1 the frame's bit stays, where it is 0 the
                // colour's bit is taken.
                v = ((v ^ xr) & mask) ^ xr;
            }
            putBgr(d, v);
        }
}

} // namespace kv
