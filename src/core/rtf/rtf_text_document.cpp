/*
 * Carries rich text both ways between the RtfDocument model and a QTextDocument. Filling moves one
 * cursor through the paragraphs and lets charFormatOf turn a run's format into Qt's; reading back
 * walks the blocks and their fragments and rebuilds paragraphs and runs. The two directions rely
 * on shared conventions: a line break inside a paragraph is a line separator on the Qt side and \n
 * in the model, and UserProperty on a character format tells a chosen colour from the automatic
 * one.
 */
#include "core/rtf/rtf_text_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace kv {

namespace {

constexpr const char* kFallbackFace = "DejaVu Sans";

// Builds a complete format from one run, so nothing carries over from the run before it. The run's
// own face goes first in the family list and the fallback after it; RtfFromTextDocument relies on
// that order when it takes the front entry as the face.
QTextCharFormat charFormatOf(const RtfCharFormat& f, RtfSizeUnit unit)
{
    QTextCharFormat c;
    QFont font;
    QStringList families;
    if (!f.face.empty())
        families << QString::fromStdString(f.face);
    families << kFallbackFace;
    font.setFamilies(families);
    // Half-points are 1/144 inch, so 24 of them (12 points) become 24 * 96 / 144 = 16 pixels. The
    // lower bound of 1 is there because Qt does not accept a pixel size of 0.
    if (unit == RtfSizeUnit::Pixels96)
        font.setPixelSize(std::max(1, int(std::lround(f.halfPoints * 96.0 / 144.0))));
    else
        font.setPointSizeF(f.halfPoints / 2.0);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strike);
    c.setFont(font);
    if (f.vertical != RtfVertical::Normal)
        c.setVerticalAlignment(f.vertical == RtfVertical::Sub ? QTextCharFormat::AlignSubScript
                                                              : QTextCharFormat::AlignSuperScript);
    // The low byte is red, then green, then blue: 0x0000FF is pure red. RtfFromTextDocument packs
    // the bytes in the same order.
    const uint32_t rgb = f.colour.value_or(0);
    c.setForeground(QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)));
    // Chosen black and the automatic colour give the same brush, so this mark is what keeps them
    // apart when the document is read back.
    if (f.colour)
        c.setProperty(QTextFormat::UserProperty, true);
    return c;
}

Qt::Alignment alignmentOf(RtfAlign a)
{
    switch (a) {
    case RtfAlign::Centre:
        return Qt::AlignHCenter;
    case RtfAlign::Right:
        return Qt::AlignRight;
    case RtfAlign::Justify:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

// QTextCursor::insertText starts a new block at a \n, which would split the paragraph in two; a
// line separator breaks the line and stays inside the block.
QString qtText(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.replace(QChar('\n'), QChar::LineSeparator);
    return s;
}

} // namespace

void FillTextDocument(QTextDocument& document, const RtfDocument& rich, RtfSizeUnit unit)
{
    document.clear();
    QTextCursor cursor(&document);
    for (size_t i = 0; i < rich.paragraphs.size(); ++i) {
        const RtfParagraph& p = rich.paragraphs[i];
        QTextBlockFormat block;
        block.setAlignment(alignmentOf(p.align));
        // A cleared document still has one empty block. The first paragraph takes it over;
        // inserting a block here too would leave a blank paragraph at the top.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        // A newly inserted block takes the character format at the cursor, which is that of the
        // previous paragraph's end, so the block is given its own first run's format instead.
        if (!p.runs.empty())
            cursor.setBlockCharFormat(charFormatOf(p.runs.front().format, unit));
        for (const RtfRun& run : p.runs)
            cursor.insertText(qtText(run.text), charFormatOf(run.format, unit));
    }
}

RtfDocument RtfFromTextDocument(const QTextDocument& document)
{
    RtfDocument out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RtfParagraph p;
        // The alignment flags can also hold vertical bits; the mask drops them, and what matches
        // none of the three tests below counts as left.
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        p.align = a & Qt::AlignHCenter ? RtfAlign::Centre
            : a & Qt::AlignRight       ? RtfAlign::Right
            : a & Qt::AlignJustify     ? RtfAlign::Justify
                                       : RtfAlign::Left;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat c = fragment.charFormat();
            RtfCharFormat f;
            const QStringList families = c.fontFamilies().toStringList();
            f.face = (families.isEmpty() ? c.font().family() : families.front()).toStdString();
            const double points = c.fontPointSize() > 0 ? c.fontPointSize() : c.font().pointSizeF();
            // 10.5 points become 21 half-points. When neither source gives a positive size, as for
            // a font sized in pixels, the run gets 24, which is 12 points.
            f.halfPoints = points > 0 ? std::clamp(int(std::lround(points * 2)), 1, 3276) : 24;
            f.bold = c.fontWeight() >= QFont::DemiBold;
            f.italic = c.fontItalic();
            f.underline = c.fontUnderline();
            f.strike = c.fontStrikeOut();
            f.vertical = c.verticalAlignment() == QTextCharFormat::AlignSubScript ? RtfVertical::Sub
                : c.verticalAlignment() == QTextCharFormat::AlignSuperScript      ? RtfVertical::Super
                                                                                  : RtfVertical::Normal;
            if (c.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor col = c.foreground().color();
                const uint32_t rgb
                    = uint32_t(col.red()) | uint32_t(col.green()) << 8 | uint32_t(col.blue()) << 16;
                // Black without the mark set by charFormatOf stays the automatic colour, so
                // f.colour is left empty.
                if (rgb != 0 || c.boolProperty(QTextFormat::UserProperty))
                    f.colour = rgb;
            }
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, QChar('\n'));
            text.replace(QChar::ParagraphSeparator, QChar('\n'));
            const std::string utf8 = text.toStdString();
            // Qt may split text where formats differ in something the model does not hold. Such
            // neighbours compare equal here and are joined into one run.
            if (!p.runs.empty() && p.runs.back().format == f)
                p.runs.back().text += utf8;
            else if (!utf8.empty())
                p.runs.push_back({ f, utf8 });
        }
        out.paragraphs.push_back(std::move(p));
    }
    // An empty editor is an empty text, not one empty paragraph.
    if (out.paragraphs.size() == 1 && out.paragraphs[0].runs.empty())
        out.paragraphs.clear();
    return out;
}

} // namespace kv
