/*
 * Lays RTF out in a QTextDocument and measures or paints the lines that fit a height. Both entry
 * points go through layOut and fittingHeight, so the measured height is also the height painted.
 * Painting works on a copy of the visible pixels, which is then written back to the bitmap.
 */
#include "core/rtf/render_rich_text.h"

#include "core/rtf/rtf_reader.h"
#include "core/rtf/rtf_text_document.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv {

namespace {

// Lays the text out at the width; false when there is nothing to lay out.
bool layOut(QTextDocument& doc, std::span<const uint8_t> rtf, int width)
{
    // The cast also fails for an application object that is not a GUI one.
    if (rtf.empty() || width < 1 || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const RtfDocument rich = ReadRtf(rtf).document;
    if (rich.paragraphs.empty())
        return false;
    // Qt's default margin would narrow the lines and push the first one down.
    doc.setDocumentMargin(0);
    doc.setUndoRedoEnabled(false);
    FillTextDocument(doc, rich, RtfSizeUnit::Pixels96);
    doc.setTextWidth(width);
    return true;
}

// Goes through the lines in document order and stops at the first that does not fit, even if a
// later one would.
int fittingHeight(QTextDocument& doc, int height)
{
    int fit = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const qreal top = doc.documentLayout()->blockBoundingRect(block).top();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal bottom = top + line.y() + line.height();
            // The small tolerance keeps a line whose fractional heights add up to just over the
            // limit.
            if (bottom > height + 0.01)
                return fit;
            fit = int(std::ceil(bottom));
        }
    }
    return fit;
}

} // namespace

int RichTextFittingHeight(std::span<const uint8_t> rtf, int width, int height)
{
    QTextDocument doc;
    if (!layOut(doc, rtf, width))
        return 0;
    // Rounding up can pass the limit: a bottom of 20.005 is accepted for height 20 and becomes 21,
    // which is cut back to 20.
    return std::min(fittingHeight(doc, height), height);
}

void RenderRichText(Dib& target, const Rect& rect, std::span<const uint8_t> rtf)
{
    // The row copies below count four bytes per pixel, so other depths are turned away.
    if (target.bitCount() != 32 || rect.width() < 1 || rect.height() < 1 || rect.width() > Dib::kMaxSide
        || rect.height() > Dib::kMaxSide)
        return;
    const Rect visible { std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target.width()),
        std::min(rect.bottom, target.height()) };
    if (visible.isEmpty())
        return;
    QTextDocument doc;
    // Uses the full width, not the visible one, so a rectangle partly outside the bitmap keeps its
    // line breaks.
    if (!layOut(doc, rtf, rect.width()))
        return;
    const int fit = std::min(fittingHeight(doc, rect.height()), rect.height());
    if (fit <= 0)
        return;

    // The visible part of the rectangle as a picture of its own, top row first.
    QImage area(visible.width(), visible.height(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < visible.height(); ++y)
        std::memcpy(area.scanLine(y), target.scanLine(visible.top + y) + size_t(visible.left) * 4,
            size_t(visible.width()) * 4);
    {
        // The painter must be finished before the picture is read back, hence the inner scope.
        QPainter painter(&area);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Puts the origin at the rectangle's corner: left -10 with visible left 0 shifts the text
        // by -10. The clip set next is in these coordinates.
        painter.translate(rect.left - visible.left, rect.top - visible.top);
        const QRectF clip(0, 0, rect.width(), fit);
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        // The colour for text that carries none of its own.
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
    }
    for (int y = 0; y < visible.height(); ++y)
        std::memcpy(target.scanLine(visible.top + y) + size_t(visible.left) * 4, area.constScanLine(y),
            size_t(visible.width()) * 4);
}

} // namespace kv
