/*
 * Breaks a text into positioned lines and passes each one to a sink, which either draws it or
 * makes export objects of it. LayoutTextBlock splits the text into paragraphs and
 * LayoutWrappedParagraph splits those into lines; neither knows what the sink does. DrawTextBlock
 * and SwfTextBlock supply the sinks, and both place words through AlignedLineStart and
 * forEachWord. Drawing and export agree only as long as they share these steps and measure alike.
 */
#include "objects/text_block.h"

#include "objects/text_device.h"
#include "swf/hf/hf_font.h"
#include "swf/hf/hf_text.h"

#include <cmath>
#include <string>

namespace kv {

namespace {

// A line drawn after a break loses one trailing space.
std::string_view withoutTrailingSpace(std::string_view line)
{
    if (!line.empty() && line.back() == ' ')
        line.remove_suffix(1);
    return line;
}

// Splits a line into words, each with its trailing space.
template <class Word> void forEachWord(std::string_view line, Word&& word)
{
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == ' ') {
            word(line.substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < line.size())
        word(line.substr(start));
}

} // namespace

int LayoutWrappedParagraph(const TextDevice& measure, int width, int left, std::string_view paragraph, int y,
    const TextLineSink& sink)
{
    if (paragraph.empty())
        return measure.GetTextExtent("figFig").cy;
    const int y0 = y;
    // The view passed to the sink points into the local strings below, so a sink that keeps the
    // text must copy it.
    auto emit = [&](std::string_view line) {
        sink(left, y, width, line);
        y += measure.GetTextExtent(line).cy;
    };
    // committed holds the words known to fit, candidate the same words plus the one being read. At
    // 10 pixels a character and width 60, "aa bb cc" commits "aa bb " at exactly 60; the whole
    // text measures 80, so "aa bb" is emitted and "cc" starts the next line.
    std::string candidate, committed;
    for (char c : paragraph) {
        candidate += c;
        if (c != ' ')
            continue;
        // The word's trailing space counts toward the width. Without the check on committed, a
        // first word that is too wide would emit an empty line; instead it stays whole on a line
        // of its own.
        if (measure.GetTextExtent(candidate).cx > width && !committed.empty()) {
            emit(withoutTrailingSpace(committed));
            candidate.erase(0, committed.size());
        }
        committed = candidate;
    }
    if (!candidate.empty()) {
        if (measure.GetTextExtent(candidate).cx > width && !committed.empty()) {
            emit(withoutTrailingSpace(committed));
            candidate.erase(0, committed.size());
        }
        committed = candidate;
        if (!committed.empty())
            emit(committed);
    }
    return y - y0;
}

void LayoutTextBlock(const TextDevice& measure, int left, int top, int right, int bottom,
    std::string_view text, const TextLineSink& sink)
{
    const int width = right - left;
    int y = top;
    std::string paragraph;
    // The unsigned comparison keeps the bytes of multi-byte UTF-8 characters, which are negative
    // where char is signed.
    for (char c : text) {
        if (c == '\r') {
            y += LayoutWrappedParagraph(measure, width, left, paragraph, y, sink);
            if (y > bottom)
                return;
            paragraph.clear();
        } else if (uint8_t(c) >= 32)
            paragraph += c;
    }
    // The last paragraph needs no closing carriage return; an empty rest adds nothing.
    if (!paragraph.empty())
        LayoutWrappedParagraph(measure, width, left, paragraph, y, sink);
}

double AlignedLineStart(const TextDevice& measure, int width, int left, std::string_view line, int align)
{
    if (align != TEXT_CENTRE && align != TEXT_RIGHT)
        return left;
    const double w = measure.GetTextExtent(line).cx;
    // With left 10, width 100 and a line of 41, centring gives 39.5 and right alignment 69.
    return align == TEXT_CENTRE ? left + (width - w) * 0.5 : left + width - w;
}

void DrawAlignedLine(TextDevice& dc, int width, int left, int y, std::string_view line, int align)
{
    // x keeps its fraction from word to word and only the drawn position is cut: from 39.5, a word
    // 20 wide puts the next at 59.
    double x = AlignedLineStart(dc, width, left, line, align);
    forEachWord(line, [&](std::string_view word) {
        dc.TextOut(int(std::trunc(x)), y, word);
        x += dc.GetTextExtent(word).cx;
    });
}

int DrawWrappedParagraph(TextDevice& dc, int width, int left, std::string_view paragraph, int align, int y)
{
    return LayoutWrappedParagraph(dc, width, left, paragraph, y,
        [&](int l, int top, int w, std::string_view line) { DrawAlignedLine(dc, w, l, top, line, align); });
}

void DrawTextBlock(TextDevice& dc, int left, int top, int right, int bottom, std::string_view text, int align)
{
    dc.SelectClipRect(Rect { left, top, right, bottom });
    LayoutTextBlock(dc, left, top, right, bottom, text,
        [&](int l, int y, int w, std::string_view line) { DrawAlignedLine(dc, w, l, y, line, align); });
    // Lifts the clip altogether; one set by the caller before is not restored.
    dc.SelectClipRect(std::nullopt);
}

void SwfTextLine(std::vector<std::unique_ptr<HFText>>& list, int left, int y, int width,
    std::string_view line, HFFont& font, const SwfTextStyle& style, int align, const TextDevice& measure)
{
    const uint32_t c = style.textColor;
    // The red byte sits lowest in the colour, just above alpha: 0x336699FF gives red 0x99, green
    // 0x66, blue 0x33 and alpha 0xFF.
    const uint8_t red = uint8_t(c >> 8), green = uint8_t(c >> 16), blue = uint8_t(c >> 24),
                  alpha = uint8_t(c);
    // 16.16 fixed point: a scale of 1.5 becomes 98304.
    const int32_t scale = int32_t(float(style.textScale) * 65536.0);
    double x = AlignedLineStart(measure, width, left, line, align);
    forEachWord(line, [&](std::string_view word) {
        auto text = std::make_unique<HFText>(std::string(word), font);
        if (style.scaled)
            text->scaleX = text->scaleY = scale;
        // Each word starts on the pixel where the editor draws it.
        text->translateX = int32_t(std::trunc(x)) * 20;
        text->translateY = y * 20;
        text->SetFillColor(red, green, blue, alpha);
        list.push_back(std::move(text));
        x += measure.GetTextExtent(word).cx;
    });
}

void SwfTextBlock(const TextDevice& measure, std::vector<std::unique_ptr<HFText>>& list, int left, int top,
    int right, int bottom, std::string_view text, HFFont& font, const SwfTextStyle& style, int align)
{
    LayoutTextBlock(measure, left, top, right, bottom, text, [&](int l, int y, int w, std::string_view line) {
        SwfTextLine(list, l, y, w, line, font, style, align, measure);
    });
}

} // namespace kv
