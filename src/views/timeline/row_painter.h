// Draws the timeline's object rows into any QPainter (the rows widget's
// back buffer, or an image in tests and benchmarks) and rebuilds each drawn
// row's hit entries and boxes on the way. GUI thread, or any thread with
// its own painter and model.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdint>

namespace kv {

class RowModel;
struct TreeRow;

// The system colours the rows use.
struct RowColours {
    QColor window { 0xFF, 0xFF, 0xFF };
    QColor face { 0xF0, 0xF0, 0xF0 }; // button face
    QColor highlight { 0x33, 0x99, 0xFF };
    QColor darkShadow { 0x69, 0x69, 0x69 };
    QColor shadow { 0xA0, 0xA0, 0xA0 };
};

// Per channel (p × a + (100 − p) × b) / 100.
QColor MixColours(const QColor& a, const QColor& b, int percent);

struct RowPaintOptions {
    RowColours colours;
    // 18 × 18 icons side by side (index i at x = 18 i); null draws none.
    const QImage* icons = nullptr;
    // The strip shows a selected range: the rows show no selection and the
    // band [rangeLow, rangeHigh] (ms from the movie's start) is inverted.
    bool rangeShown = false;
    int32_t rangeLow = 0;
    int32_t rangeHigh = 0;
};

// Paints the rows of the model over a painter of the pane's size (less a
// shown vertical bar), the name column's edge and, when a range is shown,
// the range band. The position line is drawn by PaintRowsPositionLine.
void PaintRows(QPainter& painter, RowModel& model, const RowPaintOptions& options);
// Inverts the position line at the model's position when it lies right of the
// name column.
void PaintRowsPositionLine(QPainter& painter, const RowModel& model);

} // namespace kv
