/*
 * Draws the timeline's rows and records where their clickable parts landed. PaintRows assigns the
 * glyphs, wipes the boxes and hits of all rows, then hands each visible band to PaintRow, which
 * lays down background, glyph, icon, caption and boxes before a routine chosen by row kind fills
 * the area right of the name column. A RowContext carries painter, model and colours through these
 * calls. Outlines are drawn with drawRect, so the painter's brush has to be empty between steps.
 * PaintRowsPositionLine inverts pixels and must run after PaintRows.
 */
#include "views/timeline/row_painter.h"

#include "core/document/glimpser.h"
#include "objects/shap.h"
#include "views/timeline/row_model.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace kv {

// Whole-number arithmetic that truncates: 50 percent of 0x33 with 0xFF gives (50 × 51 + 50 × 255)
// / 100 = 153. The percent is the share of a and must stay within 0 to 100.
QColor MixColours(const QColor& a, const QColor& b, int percent)
{
    auto mix = [&](int x, int y) { return (percent * x + (100 - percent) * y) / 100; };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

namespace {

constexpr int kGlyphColumn = 19;
constexpr int kIconSize = 18;
constexpr int kIconCount = 11;

QColor Scaled(const QColor& c, int percent)
{
    return QColor(c.red() * percent / 100, c.green() * percent / 100, c.blue() * percent / 100);
}

// Colours given as 0x00BBGGRR.
QColor Bgr(uint32_t v)
{
    // The lowest byte is red: 0x0000FF is pure red, 0xFF0000 pure blue and 0x40FFFF a yellow (255,
    // 255, 64).
    return QColor(int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF));
}

// Built once per PaintRows call and valid only during it, as it holds references. The row routines
// use document unchecked; PaintRows tests it before painting any row.
struct RowContext {
    QPainter& painter;
    RowModel& model;
    const RowPaintOptions& options;
    const glimpser* document;
    int64_t start; // the movie's start, absolute ms
    QColor line; // the row's line and caption colour
};

void DrawCheck(QPainter& p, int x, int y)
{
    // A 9 × 9 check mark.
    const QPoint points[] = { { x + 1, y + 4 }, { x + 3, y + 6 }, { x + 7, y + 2 } };
    p.save();
    p.setPen(QPen(Qt::black, 2));
    p.drawPolyline(points, 3);
    p.restore();
}

void DrawTriangle(QPainter& p, int x, int y, bool down, const QColor& outline)
{
    QPolygon poly;
    if (down)
        poly << QPoint(x - 4, y - 2) << QPoint(x + 4, y - 2) << QPoint(x, y + 2);
    else
        poly << QPoint(x - 2, y - 4) << QPoint(x - 2, y + 4) << QPoint(x + 2, y);
    p.setPen(outline);
    p.setBrush(Bgr(0xEDE9DF));
    p.drawPolygon(poly);
    // Back to no brush: the boxes PaintRow outlines later with drawRect would otherwise be filled
    // and hide their check marks.
    p.setBrush(Qt::NoBrush);
}

// The group state in the glyph column.
void DrawGlyph(const RowContext& c, const TreeRow& row, int left, int top, int bottom)
{
    QPainter& p = c.painter;
    const int cx = left + 8, cy = top + 10;
    p.setPen(c.options.colours.shadow);
    // Lines come before the triangle, which covers their start at (cx, cy). Where bands adjoin,
    // the vertical strokes of the expanded head, middle and last rows join into one group line,
    // which turns right at cy in the last row.
    switch (row.glyph) {
    case GLYPH_COLLAPSED_HEAD:
        p.drawLine(cx, cy, cx + 9, cy);
        DrawTriangle(p, cx, cy, false, c.options.colours.darkShadow);
        break;
    case GLYPH_LAST:
        p.drawLine(cx, cy, cx + 9, cy);
        p.drawLine(cx, top, cx, cy);
        break;
    case GLYPH_MIDDLE:
        p.drawLine(cx, top, cx, bottom);
        break;
    case GLYPH_EXPANDED_HEAD:
        p.drawLine(cx, cy, cx, bottom);
        DrawTriangle(p, cx, cy, true, c.options.colours.darkShadow);
        break;
    case GLYPH_ONLY:
        p.setPen(Qt::black);
        p.drawLine(cx, cy, cx + 9, cy);
        DrawTriangle(p, cx, cy, false, c.options.colours.darkShadow);
        break;
    default:
        break;
    }
}

// The outline reaches one pixel further right and down than the fill, because drawRect strokes the
// far edge outside the rectangle: for x = 100 the fill covers columns 97 to 103, the outline 97 to
// 104. It uses the caller's pen and needs an empty brush, or the fill would be covered.
void DrawMarker(QPainter& p, int x, int mid, const QColor& fill)
{
    p.fillRect(QRect(QPoint(x - 3, mid - 6), QPoint(x + 3, mid + 5)), fill);
    p.drawRect(QRect(QPoint(x - 3, mid - 6), QPoint(x + 3, mid + 5)));
}

void DrawObjectBar(const RowContext& c, TreeRow& row, int mid)
{
    if (!row.object)
        return;
    const TimelineScale& s = c.model.scale;
    const int xs = s.XOf(row.object->startTime - c.start);
    const int xe = s.XOf(row.object->endTime - c.start);
    c.painter.setPen(Bgr(0x007F7F));
    c.painter.setBrush(Bgr(0x40FFFF));
    // For xs = 200 and xe = 300 the outline covers columns 195 to 305, the body's hit runs from
    // 197 to 302 and the end handle's from 302 to 308. An object that starts and ends at the same
    // time still gets a bar 11 columns wide.
    c.painter.drawRect(QRect(QPoint(xs - 5, mid - 6), QPoint(xe + 4, mid + 5)));
    c.painter.setBrush(Qt::NoBrush);
    // The end handle sits on the bar's painted end (its outline's last
    // column), so that grabbing the end stretches the bar.
    const int end = xe + 5;
    row.hits.push_back({ { xs - 3, mid - 3, end - 3, mid + 3 }, row.object, false });
    row.hits.push_back({ { end - 3, mid - 3, end + 3, mid + 3 }, row.object, true });
}

// Visits every sample and skips those outside the bar area, so it does not depend on their order.
// Later samples are painted over earlier ones. The hits point at the document's own samples, so
// they must not outlive a change to that container.
void DrawCursorPoints(const RowContext& c, TreeRow& row, int right, int mid)
{
    const TimelineScale& s = c.model.scale;
    c.painter.setPen(Qt::black);
    for (const mouse_item& point : c.document->track.samples) {
        const int x = s.XOf(int64_t(point.time) - c.start);
        if (x < s.nameWidth || x > right)
            continue;
        QColor fill = Qt::white;
        if (point.kind == SAMPLE_KEY)
            fill = Bgr(0x00FF00);
        else if (point.kind == SAMPLE_CLICK)
            fill = Bgr(0xFF0000);
        else if (point.kind == SAMPLE_DOUBLE_CLICK)
            fill = Bgr(0x0000FF);
        row.hits.push_back({ { x - 3, mid - 3, x + 3, mid + 3 }, &point, false });
        DrawMarker(c.painter, x, mid, fill);
    }
}

void DrawFrames(const RowContext& c, TreeRow& row, int right, int mid)
{
    const TimelineScale& s = c.model.scale;
    const auto& frames = c.document->frames;
    // Frames are in time order: start at the first one that can show.
    const int64_t firstTime = c.start + s.origin - 100;
    // With start 5000 and origin 2000 this finds the first frame at 6900 or later. The 100 ms of
    // slack let in frames just left of the origin, which the nameWidth test in the loop then
    // drops.
    auto it = std::lower_bound(frames.begin(), frames.end(), firstTime,
        [](const std::unique_ptr<rect_item>& f, int64_t t) { return int64_t(f->time) < t; });
    c.painter.setPen(Qt::black);
    for (; it != frames.end(); ++it) {
        const rect_item& frame = **it;
        const int x = s.XOf(int64_t(frame.time) - c.start);
        if (x > right)
            break;
        if (x < s.nameWidth)
            continue;
        row.hits.push_back({ { x - 3, mid - 3, x + 3, mid + 3 }, &frame, false });
        DrawMarker(c.painter, x, mid, Qt::white);
        if (frame.count == 0) {
            c.painter.save();
            c.painter.setPen(QPen(Bgr(0x0000FF), 2));
            c.painter.drawLine(x - 6, mid - 5, x + 4, mid + 5);
            c.painter.drawLine(x + 4, mid - 5, x - 6, mid + 5);
            c.painter.restore();
        }
    }
}

void DrawWaveform(const RowContext& c, TreeRow& row, int top, int right)
{
    if (!row.object)
        return;
    const TimelineScale& s = c.model.scale;
    const int64_t soundStart = row.object->startTime - c.start;
    const SoundWaveform* wave = row.wave ? &*row.wave : nullptr;
    const int64_t duration
        = wave && wave->rate > 0 ? wave->DurationMs() : row.object->endTime - row.object->startTime;
    row.soundBarStartX = s.XOf(soundStart);
    row.soundBarEndX = s.XOf(soundStart + duration);
    // The bar shows where the sound plays, also when it is silent, its
    // samples are still being read or its file gives none; the waveform
    // lies on it.
    const QColor ink = row.object->streaming ? Bgr(0x400000) : Bgr(0x004000);
    c.painter.setPen(ink);
    c.painter.setBrush(row.object->streaming ? Bgr(0xF0D8C0) : Bgr(0xC0F0C0));
    // Its outline covers the columns from the start's x to the one before
    // the end's x, and the rows the waveform can reach.
    c.painter.drawRect(QRect(QPoint(row.soundBarStartX, top + 3),
        QPoint(std::max(row.soundBarStartX, row.soundBarEndX - 2), top + 18)));
    c.painter.setBrush(Qt::NoBrush);
    if (!wave || !wave->Drawable())
        return;
    // Only visible columns are walked. Waveform column k belongs to the pixel k to the right of
    // the bar's start, without rescaling: a bar starting at x = -300 with nameWidth 200 begins at
    // k = 500.
    const int from = std::max(row.soundBarStartX, s.nameWidth);
    const int to = std::min(row.soundBarEndX - 1, right - 1);
    const int64_t columns = int64_t(wave->columnMin.size());
    for (int x = from; x <= to; ++x) {
        const int64_t k = x - row.soundBarStartX;
        if (k < 0 || k >= columns)
            continue;
        const int y1 = wave->YOf(top, wave->columnMin[size_t(k)]);
        const int y2 = wave->YOf(top, wave->columnMax[size_t(k)]);
        c.painter.drawLine(x, y1, x, y2);
    }
}

void PaintRow(const RowContext& c, TreeRow& row, int left, int top, int right, int bottom)
{
    QPainter& p = c.painter;
    const RowColours& colours = c.options.colours;
    const int x0 = c.model.scale.nameWidth;
    const QColor b = Scaled(colours.window, 95);
    row.hits.clear();
    row.rowRect = { left, top, right, bottom };
    row.eyeBox = row.lockBox = {};
    const bool grouped = row.grouped();
    // When true, the row's lower line also crosses the glyph column. Under an expanded head or a
    // middle row it starts right of that column, which leaves the group line unbroken.
    const bool openBottom
        = !grouped || row.glyph == GLYPH_COLLAPSED_HEAD || row.glyph == GLYPH_LAST || row.glyph == GLYPH_ONLY;

    if (row.selected && !c.options.rangeShown) {
        const QColor m = MixColours(colours.highlight, Qt::white, 50);
        const QColor s = MixColours(colours.face, m, 30);
        if (grouped) {
            p.fillRect(left, top, kGlyphColumn, bottom - top, b);
            p.fillRect(left + kGlyphColumn, top, x0 - left - kGlyphColumn, bottom - top, s);
        } else {
            p.fillRect(left, top, x0 - left, bottom - top, s);
        }
        p.fillRect(x0, top, right - x0, bottom - top, s);
        p.setPen(c.line);
        if (grouped && openBottom)
            p.drawLine(left, bottom - 1, left + kGlyphColumn, bottom - 1);
        p.setPen(colours.highlight);
        const int frameLeft = grouped ? left + kGlyphColumn : left;
        // The frame's upper edge is top - 1, on the lower line of the row above, so that row must
        // already be painted. Its lower edge is bottom - 1, this row's last pixel line.
        p.drawRect(frameLeft, top - 1, right - frameLeft - 1, bottom - top);
    } else {
        p.fillRect(left, top, x0 - left, bottom - top, b);
        p.fillRect(x0, top, right - x0, bottom - top, b);
        p.setPen(c.line);
        p.drawLine(right - 1, top, right - 1, bottom);
        p.drawLine(openBottom ? left : left + kGlyphColumn, bottom - 1, right, bottom - 1);
        if (grouped)
            p.drawLine(left + kGlyphColumn, bottom - 1, left + kGlyphColumn, top - 1);
    }
    if (grouped)
        DrawGlyph(c, row, left, top, bottom);
    if (c.options.icons && row.icon >= 0 && row.icon < kIconCount)
        p.drawImage(QPoint(left + 24, top + 2), *c.options.icons,
            QRect(row.icon * kIconSize, 0, kIconSize, kIconSize));
    p.setPen(c.line);
    // The caption stops short of the eye box.
    const int textHeight = p.fontMetrics().height();
    // For left = 0 and x0 = 200 the text may use columns 48 to 155, while the eye box starts at
    // 158. A name column too narrow for that gives width 0.
    const QRect captionArea(left + 48, top, std::max(0, x0 - 44 - (left + 48)), bottom - top);
    p.save();
    p.setClipRect(captionArea);
    p.drawText(left + 48, top + (kTimelineRowHeight - textHeight) / 2 + p.fontMetrics().ascent(),
        QString::fromStdString(row.caption));
    p.restore();

    bool visible = false, locked = false;
    if (row.kind == ROW_MOUSE) {
        visible = c.document->track.visible != 0;
        locked = c.document->track.locked != 0;
    } else if (row.object) {
        visible = row.object->visible != 0;
        // In an object row the lock box shows the streaming field; a sound row has no lock box,
        // and DrawWaveform picks the bar's colours by the same field.
        locked = row.object->streaming != 0;
    }
    if (row.kind != ROW_GRAPHICS && row.kind != ROW_SOUND) {
        if (locked)
            DrawCheck(p, x0 - 19, top + 6);
        p.setPen(c.line);
        p.drawRect(x0 - 21, top + 4, 13, 13);
        // A drawRect of size 13 strokes 14 columns, x0 - 21 to x0 - 8, so the right and bottom
        // stored here lie one past the outline. The eye box follows the same pattern.
        row.lockBox = { x0 - 21, top + 4, x0 - 7, top + 18 };
    }
    if (row.kind != ROW_GRAPHICS) {
        if (visible)
            DrawCheck(p, x0 - 40, top + 6);
        p.setPen(c.line);
        p.drawRect(x0 - 42, top + 4, 13, 13);
        row.eyeBox = { x0 - 42, top + 4, x0 - 28, top + 18 };
    }

    if (right <= x0)
        return;
    // The clip keeps bars and markers that begin left of x0 off the name column; the restore also
    // undoes the pens set by the bar routines.
    p.save();
    p.setClipRect(x0, top, right - x0, bottom - top);
    const int mid = top + (bottom - top) / 2;
    switch (row.kind) {
    case ROW_OBJECT:
        DrawObjectBar(c, row, mid);
        break;
    case ROW_MOUSE:
        DrawCursorPoints(c, row, right, mid);
        break;
    case ROW_GRAPHICS:
        DrawFrames(c, row, right, mid);
        break;
    case ROW_SOUND:
        DrawWaveform(c, row, top, right);
        break;
    default:
        break;
    }
    p.restore();
}

} // namespace

void PaintRows(QPainter& painter, RowModel& model, const RowPaintOptions& options)
{
    const RowColours& colours = options.colours;
    const QColor dark = Scaled(colours.face, 70);
    RowContext c { painter, model, options, model.document(),
        model.document() ? int64_t(model.document()->start_time) : 0,
        MixColours(colours.darkShadow, Bgr(0xFAF7F5), 70) };
    // Must come before VisibleBands, as a row counts as shown by its glyph, and before PaintRow,
    // which draws from it.
    model.AssignGlyphs();
    // Covers rows that are scrolled out or hidden too; their boxes and hits from an earlier paint
    // would otherwise still answer to the pointer.
    for (const auto& row : model.rows()) {
        row->rowRect = { -1, -1, -1, -1 };
        row->eyeBox = row->lockBox = {};
        row->hits.clear();
    }
    if (c.document) {
        const int right = model.RowRight();
        for (const RowModel::Band& band : model.VisibleBands())
            PaintRow(c, *model.rows()[size_t(band.index)], 0, band.top, right, band.top + kTimelineRowHeight);
    }
    const int x0 = model.scale.nameWidth;
    painter.setPen(dark);
    painter.drawLine(x0, 0, x0, model.height());

    if (options.rangeShown && c.document) {
        const int limit = model.width() - model.scrollBarWidth();
        const int xa = std::clamp(model.scale.XOf(options.rangeLow), x0, limit);
        const int xb = std::clamp(model.scale.XOf(options.rangeHigh), x0, limit);
        // The two ends may come in either order. A range wholly to one side of the bar area clamps
        // to a single x and inverts nothing.
        const int left = std::min(xa, xb), right = std::max(xa, xb);
        if (right > left) {
            painter.save();
            painter.setCompositionMode(QPainter::RasterOp_NotDestination);
            painter.fillRect(
                QRect(left, 0, std::max(1, right - left), model.height() - model.scrollBarWidth()),
                Qt::black);
            painter.restore();
        }
    }
}

void PaintRowsPositionLine(QPainter& painter, const RowModel& model)
{
    const int x = model.scale.XOf(model.position);
    if (x < model.scale.nameWidth + 4)
        return;
    painter.save();
    // Inverting twice restores a pixel: a second call at the same position removes the line, and
    // over the range band the line shows the rows' normal colours and still stands out.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.fillRect(QRect(x, 0, 1, std::max(0, model.height() - model.scrollBarWidth() - 1)), Qt::black);
    painter.restore();
}

} // namespace kv
