/*
 * Builds the editing view's picture in the off-screen image m_back, from the background up to the
 * overlays. Qt paints the background, mouse track, block outlines and crop marks straight into it,
 * while objects and their handles need a 24-bit Dib: ToLayer copies the region there, they draw
 * over it, and FromLayer brings it back. Resize has to create both buffers first, as the drawing
 * methods do nothing without them. Compose comes next, since the cursor, focus rectangle, handles
 * and crop overlay go on top of what it leaves. ComposeViewImage runs this sequence once for a
 * still picture.
 */
#include "views/view_composer.h"

#include "core/document/glimpser.h"
#include "objects/shap.h"
#include "platform/canvas.h"
#include "platform/font_engine.h"
#include "views/background_layout.h"
#include "views/control_bar_picture.h"
#include "views/crop/crop_edges.h"
#include "views/view_core.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// Rect's right and bottom lie just outside it, whereas QRect counts them in, so the conversion
// goes through width and height.
QRect toQ(const Rect& r)
{
    return QRect(r.left, r.top, r.width(), r.height());
}

QColor toQ(Colour c)
{
    return QColor(c.red(), c.green(), c.blue());
}

// The popup form of a colour (colour × 256 + alpha) as an opaque colour.
QColor popupColour(uint32_t v)
{
    return toQ(Colour::fromPopupValue(v));
}

QColor scaled(QRgb c, int percent)
{
    return QColor(qRed(c) * percent / 100, qGreen(c) * percent / 100, qBlue(c) * percent / 100);
}

// The font engine the renderer lays text out with; none when FreeType
// cannot start (text objects then draw no text).
FontEngine* viewFonts()
{
    // The lambda runs once, at first use, and its result is shared by the composers. A failed
    // start is kept as null too, so it is not tried again.
    static std::unique_ptr<FontEngine> engine = []() -> std::unique_ptr<FontEngine> {
        try {
            return std::make_unique<FontEngine>();
        } catch (...) {
            return nullptr;
        }
    }();
    return engine.get();
}

void invertPixel(QImage& image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    // The colour bits are flipped and the alpha is forced to opaque, so inverting an opaque pixel
    // twice gives it back unchanged.
    auto* p = reinterpret_cast<QRgb*>(image.scanLine(y)) + x;
    *p = 0xFF000000u | (~*p & 0xFFFFFF);
}

} // namespace

ViewComposer::ViewComposer() = default;
ViewComposer::~ViewComposer() = default;

// False means either that the size is unchanged or that the buffers could not be made;
// ComposeViewImage tells these apart by asking hasBuffer.
bool ViewComposer::Resize(Size client)
{
    if (client == m_client)
        return false;
    m_client = client;
    Release();
    // The buffers are 24 pixels larger than the client area each way. The sum is done in 64 bits
    // so that it cannot overflow, and a size out of range becomes 1: a client width of -30 gives
    // -6, hence 1.
    int64_t w = int64_t(client.cx) + 24;
    int64_t h = int64_t(client.cy) + 24;
    if (w <= 0 || w > INT32_MAX)
        w = 1;
    if (h <= 0 || h > INT32_MAX)
        h = 1;
    QImage back(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<Dib> layer = Dib::create(int32_t(w), int32_t(h), 24);
    if (back.isNull() || !layer)
        return false;
    back.fill(kWorkAreaColour);
    // The members are set after both allocations have succeeded, so m_back and m_layer exist
    // together or not at all. They have the same size, which lets ToLayer and FromLayer use one
    // set of coordinates for both.
    m_back = std::move(back);
    m_layer = std::move(layer);
    m_art.Attach(viewFonts(), m_layer->bits(), m_layer->width(), m_layer->height(), m_layer->stride());
    m_cursor.Forget();
    return true;
}

void ViewComposer::Release()
{
    // m_art was attached to the layer's own pixel memory, so it lets go before that memory is
    // freed.
    m_art.Detach();
    m_layer.reset();
    m_back = QImage();
}

void ViewComposer::Compose(const ViewCore& core, Point scroll, const Rect& clipIn, int flags)
{
    if (m_back.isNull())
        return;
    // Later steps write to scan lines without bounds checks, so the clip must lie within the
    // buffer.
    const Rect clip = clipIn.intersected(Rect::fromSize(0, 0, m_back.width(), m_back.height()));
    if (clip.isEmpty())
        return;
    m_cursor.Forget();
    const glimpser* doc = core.document();
    // Without a ready document the clip is wiped to the work area colour, so nothing of an earlier
    // picture remains in it.
    if (!doc || !core.IsReady()) {
        QPainter p(&m_back);
        p.fillRect(toQ(clip), QColor::fromRgb(kWorkAreaColour));
        return;
    }
    const ViewTransform t = core.transform(scroll);
    if (flags & COMPOSE_BACKGROUND) {
        // This painter ends with its block, before DrawScreenImage writes to the scan lines of the
        // same image.
        QPainter p(&m_back);
        p.setClipRect(toQ(clip));
        DrawBackground(core, scroll, p);
    }
    if ((flags & COMPOSE_SCREEN) && (core.scene == kSceneMovie || core.scene == kSceneCrop))
        DrawScreenImage(core, t, clip);
    if (flags & COMPOSE_OBJECTS) {
        DrawObjects(core, t, clip);
        if (core.showTrack && core.scene == kSceneMovie && doc->track.visible) {
            QPainter p(&m_back);
            p.setClipRect(toQ(clip));
            DrawMouseTrack(core, t, p);
        }
    }
    // The block outlines depend on showBlocks and the scene, not on flags, so they are drawn again
    // after a partial composition as well.
    if (core.showBlocks && (core.scene == kSceneMovie || core.scene == kSceneCrop)) {
        QPainter p(&m_back);
        p.setClipRect(toQ(clip));
        DrawBlockOverlay(core, t, p);
    }
}

void ViewComposer::DrawBackground(const ViewCore& core, Point scroll, QPainter& p)
{
    const glimpser& doc = *core.document();
    const ViewTransform t = core.transform(scroll);
    const QImage& bar = ControlBarPicture(doc.control_bar_style);
    const BackgroundLayout layout = BackgroundLayout::Make(
        t.movie, t.capture, t.zoom, m_client, scroll, doc.control_bar_style, { bar.width(), bar.height() });
    const QColor work = QColor::fromRgb(kWorkAreaColour);
    for (const Rect& r : layout.workArea)
        p.fillRect(toQ(r), work);
    for (const auto& part : layout.bar)
        if (!part.dest.isEmpty())
            p.drawImage(toQ(part.dest), bar, toQ(part.source));
    for (const Rect& r : layout.shadowCorners)
        p.fillRect(toQ(r), work);
    for (const auto& line : layout.shadow)
        if (!line.rect.isEmpty())
            p.fillRect(toQ(line.rect), scaled(kWorkAreaColour, line.percent));

    const QRect clip = p.clipBoundingRect().toAlignedRect();
    // QRect's right() and bottom() name the last pixel inside, so one is added: a clip from 10
    // with width 5 has right() 14 and becomes 10 to 15.
    const Rect clipRect { clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1 };
    if (core.scene == kSceneMovie) {
        // Bands outside the recorded picture can show when movie and capture differ in size; with
        // equal sizes there is nothing to fill.
        if (t.movie.width() != t.capture.width() || t.movie.height() != t.capture.height())
            for (const Rect& band : OutsideCapture(layout.movieArea, layout.recordedArea, clipRect))
                p.fillRect(toQ(band), toQ(doc.background_colour));
    } else {
        const Rect area = Rect::fromSize(layout.movieArea.left, layout.movieArea.top,
            ScaleByZoom(std::abs(t.movie.width()), t.zoom), ScaleByZoom(std::abs(t.movie.height()), t.zoom));
        // Without a loading screen the movie area shows the background colour
        // under the crop picture, never what an earlier composition left.
        p.fillRect(toQ(area), toQ(doc.background_colour));
        if (doc.loading_screen_on) {
            // The loading screen's "style" is its border width, 1 to 6 pixels.
            const int bw = std::clamp(doc.loading_screen.style, 1, 6);
            // The border is what remains of a full fill after the inner rectangle is painted over
            // it: an area from 0 to 100 with bw 3 is filled again from 3 to 97. A stored width of
            // 0 counts as 1, and 9 as 6.
            p.fillRect(toQ(area), popupColour(doc.loading_screen.border_colour));
            p.fillRect(toQ(Rect { area.left + bw, area.top + bw, area.right - bw, area.bottom - bw }),
                popupColour(doc.loading_screen.fill_colour));
        }
    }
}

void ViewComposer::DrawScreenImage(const ViewCore& core, const ViewTransform& t, const Rect& clip)
{
    const QImage& screen = core.screen().image();
    const Rect picture = t.PictureOnClient();
    const Rect dest = picture.intersected(clip);
    if (dest.isEmpty())
        return;
    const int w = dest.width();
    // At 100 percent whole runs of pixels are copied. The source row and column are not clamped
    // here, so the picture's rectangle must not be larger than the screen image, whose pixels must
    // be 32 bits wide.
    if (t.zoom == 100) {
        for (int y = dest.top; y < dest.bottom; ++y) {
            const auto* src = reinterpret_cast<const QRgb*>(screen.constScanLine(y - picture.top))
                + (dest.left - picture.left);
            std::memcpy(
                reinterpret_cast<QRgb*>(m_back.scanLine(y)) + dest.left, src, size_t(w) * sizeof(QRgb));
        }
        return;
    }
    // Nearest pixel: client pixel x shows picture pixel (x - left) × 100 / zoom.
    std::vector<int> columns(static_cast<size_t>(w));
    // The source columns are the same for each row, so they are worked out once. At zoom 200 the
    // offsets 0, 1, 2, 3 read columns 0, 0, 1, 1; at zoom 50 they read 0, 2, 4, 6. The minimum
    // holds the right edge on the last column when rounding would pass it.
    for (int i = 0; i < w; ++i)
        columns[size_t(i)]
            = std::min(screen.width() - 1, int(int64_t(dest.left + i - picture.left) * 100 / t.zoom));
    int previousRow = -1;
    QRgb* previousOut = nullptr;
    for (int y = dest.top; y < dest.bottom; ++y) {
        const int sy = std::min(screen.height() - 1, int(int64_t(y - picture.top) * 100 / t.zoom));
        QRgb* out = reinterpret_cast<QRgb*>(m_back.scanLine(y)) + dest.left;
        // Above 100 percent neighbouring rows often share a source row, and the finished output
        // row is then copied. The start value -1 matches no source row, so previousOut is set
        // before it is first read.
        if (sy == previousRow) {
            std::memcpy(out, previousOut, size_t(w) * sizeof(QRgb));
        } else {
            const auto* src = reinterpret_cast<const QRgb*>(screen.constScanLine(sy));
            for (int i = 0; i < w; ++i)
                out[i] = src[columns[size_t(i)]];
        }
        previousRow = sy;
        previousOut = out;
    }
}

// Takes over the pixels already composed, so that what is drawn on the layer lies over them. Alpha
// is dropped and the bytes go in blue, green, red order; r must lie inside both buffers.
void ViewComposer::ToLayer(const Rect& r)
{
    for (int y = r.top; y < r.bottom; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(m_back.constScanLine(y));
        uint8_t* dst = m_layer->scanLine(y) + size_t(r.left) * 3;
        for (int x = r.left; x < r.right; ++x, dst += 3) {
            const QRgb c = src[x];
            dst[0] = uint8_t(qBlue(c));
            dst[1] = uint8_t(qGreen(c));
            dst[2] = uint8_t(qRed(c));
        }
    }
}

// The inverse of ToLayer for the same r. qRgb sets alpha to 255, so the pixels come back opaque,
// which is also valid in the premultiplied format.
void ViewComposer::FromLayer(const Rect& r)
{
    for (int y = r.top; y < r.bottom; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(m_back.scanLine(y));
        const uint8_t* src = m_layer->scanLine(y) + size_t(r.left) * 3;
        for (int x = r.left; x < r.right; ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
}

void ViewComposer::DrawObjects(const ViewCore& core, const ViewTransform& t, const Rect& clip)
{
    const std::vector<Shap*> objects = core.VisibleObjects();
    if (objects.empty() || !m_layer)
        return;
    const Point o = t.Origin();
    Rect region;
    // Just the area the objects cover, with 2 pixels to spare, is copied to the layer and back.
    for (Shap* s : objects)
        region = region.united(s->GetBounds(o.x, o.y, t.zoom).inflated(2));
    region = region.intersected(clip);
    if (region.isEmpty())
        return;
    ToLayer(region);
    m_art.SetClip(region);
    // The current CArt2D is shared state outside this class, so the one found here is put back
    // after the loop. It is set anew before each object, so a Draw that changes it does not affect
    // the next.
    CArt2D* previous = CArt2D::Current();
    Canvas canvas(*m_layer);
    for (Shap* s : objects) {
        CArt2D::SetCurrent(&m_art);
        // Objects are given the position plus the document's start_time; the sum is done in 64
        // bits and then narrowed.
        s->Draw(canvas, o.x, o.y, t.zoom, DRAW_FULL,
            int32_t(int64_t(core.position()) + core.document()->start_time));
    }
    CArt2D::SetCurrent(previous);
    // m_art outlives this call, so the region is not left behind as its clip.
    m_art.SetClip(std::nullopt);
    FromLayer(region);
}

// Draws on the caller's picture directly, with a CArt2D of its own, so neither m_back nor m_layer
// is needed. A picture that is not 24 bits deep is refused untouched.
bool ViewComposer::DrawObjectsOnScreenImage(const ViewCore& core, Dib& picture)
{
    if (picture.bitCount() != 24 || !core.document())
        return false;
    CArt2D art;
    art.Attach(viewFonts(), picture.bits(), picture.width(), picture.height(), picture.stride());
    CArt2D* previous = CArt2D::Current();
    Canvas canvas(picture);
    const Rect& cap = core.document()->capture_rect;
    for (Shap* s : core.VisibleObjects()) {
        CArt2D::SetCurrent(&art);
        // The origin is minus the capture corner, so that corner falls on pixel 0, 0: with
        // cap.left 40, an object at x 50 is drawn at 10 at zoom 100.
        s->Draw(canvas, -cap.left, -cap.top, core.zoom(), DRAW_FULL,
            int32_t(int64_t(core.position()) + core.document()->start_time));
    }
    CArt2D::SetCurrent(previous);
    return true;
}

void ViewComposer::DrawMouseTrack(const ViewCore& core, const ViewTransform& t, QPainter& p)
{
    const int current = core.currentSample();
    if (current < 0)
        return;
    const Point o = t.Origin();
    // The track starts one sample before the current one and ends at the first sample more than
    // 2000 past the current time, or after 512 points. With the current sample at 5000, one at
    // 7000 is still drawn and one at 7001 ends the loop.
    const uint32_t limit = core.sampleTime(current) + 2000;
    QPolygon points;
    for (int i = std::max(current - 1, 0); i < core.sampleCount() && points.size() < 512; ++i) {
        if (core.sampleTime(i) > limit)
            break;
        const mouse_item& s = *core.sample(i);
        points.append(QPoint(Shap::ToView(o.x, s.x, t.zoom), Shap::ToView(o.y, s.y, t.zoom)));
        const int l = Shap::ToView(o.x, s.x - 3, t.zoom);
        const int tp = Shap::ToView(o.y, s.y - 3, t.zoom);
        const int r = Shap::ToView(o.x, s.x + 3, t.zoom);
        const int b = Shap::ToView(o.y, s.y + 3, t.zoom);
        p.setPen(QPen(Qt::red, 1));
        p.setBrush(Qt::red);
        // A 1-pixel outline reaches one pixel past the QRect's size, hence the -1; the minimum of
        // 1 keeps the dot visible when a small zoom makes both edges meet.
        p.drawEllipse(QRect(l, tp, std::max(r - l - 1, 1), std::max(b - tp - 1, 1)));
    }
    if (points.isEmpty())
        return;
    // The line waits until the loop has gathered its points, and the smoothing is switched off
    // again because the painter belongs to the caller.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::red, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void ViewComposer::DrawBlockOverlay(const ViewCore& core, const ViewTransform& t, QPainter& p)
{
    const rect_item* frame = core.currentFrameItem();
    if (!frame)
        return;
    const Point s = t.PictureShift();
    const Rect& cap = t.capture;
    // count is not relied on alone: the second bound keeps the index within rects.
    for (int i = 0; i < frame->count && i < rect_item::kMaxBlocks; ++i) {
        const Rect& b = frame->rects[size_t(i)];
        if (t.zoom == 100) {
            p.setPen(QPen(QColor(255, 0, 255), 2));
            p.setBrush(Qt::NoBrush);
            // Block coordinates are made relative to the capture, then moved by the 16-pixel
            // margin less the shift: b.left 120, cap.left 100 and a shift of 5 give 31.
            p.drawRect(QRect(
                b.left - cap.left + 16 - s.x, b.top - cap.top + 16 - s.y, b.width() - 1, b.height() - 1));
        } else {
            p.setPen(QPen(QColor(255, 0, 255), 1));
            p.setBrush(Qt::NoBrush);
            // The zoom applies to the distance from the capture corner and to the size; the margin
            // and the shift are already in client pixels.
            p.drawRect(QRect(ScaleByZoom(b.left - cap.left, t.zoom) + 16 - s.x,
                ScaleByZoom(b.top - cap.top, t.zoom) + 16 - s.y, ScaleByZoom(b.width(), t.zoom) - 1,
                ScaleByZoom(b.height(), t.zoom) - 1));
        }
    }
}

std::vector<Rect> ViewComposer::DrawCursorAtSample(const ViewCore& core, Point scroll)
{
    const mouse_item* sample = core.sample(core.currentSample());
    // Outside the movie scene, without a current sample or with the track hidden, nothing is drawn
    // and the list is empty.
    if (!sample || core.scene != kSceneMovie || !core.document() || !core.document()->track.visible)
        return {};
    return DrawCursor(core, scroll, *sample, sample->x, sample->y, false);
}

std::vector<Rect> ViewComposer::DrawCursor(
    const ViewCore& core, Point scroll, const mouse_item& sample, int x, int y, bool direct)
{
    const glimpser* doc = core.document();
    if (m_back.isNull() || !doc || !core.IsReady() || !doc->track.visible || !core.showCursor
        || sample.kind == SAMPLE_HIDDEN)
        return {};
    const ViewTransform t = core.transform(scroll);
    if (!direct) {
        // The picked sample's mark is painted before the cursor, so the cursor lies over it. A
        // direct draw leaves the mark out.
        if (const mouse_item* picked = core.sample(core.pickedSample)) {
            const Point o = t.Origin();
            QPainter p(&m_back);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::red);
            const int l = Shap::ToView(o.x, picked->x - 5, t.zoom);
            const int tp = Shap::ToView(o.y, picked->y - 5, t.zoom);
            const int r = Shap::ToView(o.x, picked->x + 5, t.zoom);
            const int b = Shap::ToView(o.y, picked->y + 5, t.zoom);
            p.drawEllipse(QRect(l, tp, r - l - 1, b - tp - 1));
        }
    }
    return m_cursor.Draw(m_back, *doc, sample, x, y, t, direct);
}

// A second call with the same rectangle removes the outline again, provided the pixels under it
// were opaque and unchanged.
void ViewComposer::DrawFocusRect(const Rect& r)
{
    if (m_back.isNull() || r.isEmpty())
        return;
    // Every other pixel of the outline inverted, as a focus rectangle.
    for (int x = r.left; x < r.right; ++x) {
        if ((x - r.left) % 2 == 0) {
            invertPixel(m_back, x, r.top);
            invertPixel(m_back, x, r.bottom - 1);
        }
    }
    // The first and last rows belong to the loop above; a corner inverted by both loops would be
    // back in its old colour.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        if ((y - r.top) % 2 == 0) {
            invertPixel(m_back, r.left, y);
            invertPixel(m_back, r.right - 1, y);
        }
    }
}

void ViewComposer::DrawHandles(const ViewCore& core, Point scroll, Shap& object)
{
    if (m_back.isNull() || !m_layer)
        return;
    const ViewTransform t = core.transform(scroll);
    const Point o = t.Origin();
    // The 4 extra pixels leave room around the bounds, and the intersection keeps the unchecked
    // copies of ToLayer and FromLayer inside the buffers.
    const Rect region = object.GetBounds(o.x, o.y, t.zoom)
                            .inflated(4)
                            .intersected(Rect::fromSize(0, 0, m_back.width(), m_back.height()));
    if (region.isEmpty())
        return;
    ToLayer(region);
    Canvas canvas(*m_layer);
    object.DrawHandles(canvas, o.x, o.y, t.zoom);
    FromLayer(region);
}

void ViewComposer::DrawCropOverlay(
    const ViewCore& core, Point scroll, const Rect& crop, const QImage& pattern, int dragEdge, Point guide)
{
    const glimpser* doc = core.document();
    if (m_back.isNull() || !doc)
        return;
    const ViewTransform t = core.transform(scroll);
    const Rect R = t.CropToClient(crop);
    const int cw = m_client.cx;
    const int ch = m_client.cy;
    QPainter p(&m_back);
    if (!pattern.isNull()) {
        // The side bands run from R.top to R.bottom only, so the four do not overlap. In a 400 by
        // 300 client with R from 50, 40 to 350, 260, the left band is 0, 40 to 50, 260 and the
        // bottom one 0, 260 to 400, 300.
        const Rect bands[] = { { 0, 0, cw, R.top }, { 0, R.top, R.left, R.bottom },
            { R.right, R.top, cw, R.bottom }, { 0, R.bottom, cw, ch } };
        for (const Rect& band : bands)
            if (!band.isEmpty())
                p.drawImage(toQ(band), pattern, pattern.rect());
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(0, R.top, cw, R.top);
    p.drawLine(0, R.bottom, cw, R.bottom);
    p.drawLine(R.left, 0, R.left, ch);
    p.drawLine(R.right, 0, R.right, ch);

    const QColor navy(0, 0, 128);
    // The 16-pixel margin less the scroll takes unscaled picture coordinates to client ones.
    const int dx = 16 - scroll.x;
    const int dy = 16 - scroll.y;
    const Rect& cap = t.capture;
    const Rect& mov = t.movie;
    // The crop rectangle's own size, above and left of it, as it is dragged.
    const CropSizeLabels labels = CropLabels(crop, dragEdge, { dx, dy }, guide);
    DrawDimension(p, labels.width.a, labels.width.b, labels.width.c, 10, true, navy, labels.width.value);
    DrawDimension(p, labels.height.a, labels.height.b, labels.height.c, 10, false, navy, labels.height.value);
    if (!(cap == mov)) {
        // The movie's width is written below it, further down when there is a control bar: for
        // height 480 and dy 16 the line is at 526 with a bar and at 506 without.
        const int below = mov.height() + dy + (doc->control_bar_style != 0 ? 30 : 10);
        DrawDimension(p, dx, mov.width() + dx, below, -10, true, navy);
        DrawDimension(p, dy, mov.height() + dy, mov.width() + dx + 10, -10, false, navy);
    }
}

// Draws a dimension line from a to b at the cross position c, with end ticks of signed length d: a
// negative d turns them to the other side. A negative value writes the distance between a and b;
// otherwise value itself is written.
void ViewComposer::DrawDimension(
    QPainter& p, int a, int b, int c, int d, bool horizontal, QColor colour, int value)
{
    p.save();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(horizontal ? 14 : 12);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setPen(QPen(colour, 1));
    const QString text = QString::number(value < 0 ? std::abs(b - a) : value);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    // The line is left open for the number, centred between a and b: from 100 to 300 with a text
    // 40 wide, the gap runs from 180 to 220.
    const int gap1 = a + (b - a - tw) / 2;
    const int gap2 = a + (b - a + tw) / 2;
    if (horizontal) {
        p.drawLine(a, c, gap1, c);
        p.drawLine(gap2, c, b, c);
        p.drawLine(a, c, a, c + d);
        p.drawLine(b, c, b, c + d);
        p.drawText(QPoint(gap1, c - th / 2 + metrics.ascent()), text);
    } else {
        p.drawLine(c, a, c, gap1);
        p.drawLine(c, gap2, c, b);
        p.drawLine(c, a, c + d, a);
        p.drawLine(c, b, c + d, b);
        // The text is turned by moving and rotating the painter itself; restore() below undoes
        // this, so the next dimension starts in client coordinates again.
        p.translate(c - tw / 3, a + (b - a + th) / 2);
        p.rotate(-90);
        p.drawText(QPoint(0, metrics.ascent()), text);
    }
    p.restore();
}

// Returns a null image if the document cannot be attached, the zoom is refused or the buffers
// cannot be made.
QImage ComposeViewImage(glimpser& document, uint32_t t, int zoom, Size client, Point scroll, bool withPointer)
{
    ViewCore core;
    if (!core.Attach(&document) || !core.SetZoom(zoom))
        return {};
    // The time is set before Compose, which reads the position and the current sample from the
    // core.
    core.Seek(t);
    ViewComposer composer;
    composer.Resize(client);
    if (!composer.hasBuffer())
        return {};
    composer.Compose(core, scroll, Rect::fromSize(0, 0, client.cx, client.cy), COMPOSE_ALL);
    if (withPointer)
        composer.DrawCursorAtSample(core, scroll);
    // The copy cuts off the 24 spare pixels, so an 824 by 624 buffer gives 800 by 600, and it owns
    // its pixels after the composer is gone.
    return composer.back().copy(0, 0, client.cx, client.cy);
}

} // namespace kv
