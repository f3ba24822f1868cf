// The text layout that every text-bearing kind shares: a text in a rectangle,
// paragraphs at carriage returns, lines broken at spaces before the word that
// would pass the width, each line left-aligned, centred or right-aligned.
// The editor draws the lines (Draw*); the SWF export turns them into static
// text objects, one per word (Swf*). Both measure on a TextDevice with the
// same font, so lines break at the same words.
//
// Texts are UTF-8; line feeds, tabs and other control characters are
// dropped. Units are pixels (view pixels when drawing, movie pixels when
// exporting), top-down.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace kv {

class HFFont;
class HFText;
class TextDevice;

enum TextAlign : int { TEXT_LEFT = 0, TEXT_CENTRE = 1, TEXT_RIGHT = 2 };

// What a laid-out line becomes: the line's box left edge, top, width and text.
using TextLineSink = std::function<void(int left, int y, int width, std::string_view line)>;

// Lays out the text in the rectangle and hands each line to the sink. Stops
// after the first paragraph whose lines pass the bottom (that paragraph is
// still laid out).
void LayoutTextBlock(const TextDevice& measure, int left, int top, int right, int bottom,
    std::string_view text, const TextLineSink& sink);
// One paragraph from y; returns the height used: the measured heights of its
// lines, or the height of "figFig" for an empty paragraph.
int LayoutWrappedParagraph(const TextDevice& measure, int width, int left, std::string_view paragraph, int y,
    const TextLineSink& sink);
// Where a line starts: left, or centred or right-aligned in the width by its
// measured width (a trailing space included). Not rounded.
double AlignedLineStart(const TextDevice& measure, int width, int left, std::string_view line, int align);

// Draws the text clipped to the rectangle, with the device's font and colour.
void DrawTextBlock(
    TextDevice& dc, int left, int top, int right, int bottom, std::string_view text, int align);
int DrawWrappedParagraph(TextDevice& dc, int width, int left, std::string_view paragraph, int align, int y);
// Draws the line word by word (each word with its trailing space), each at
// the start cut toward zero, the start moving by each word's measured width.
void DrawAlignedLine(TextDevice& dc, int width, int left, int y, std::string_view line, int align);

// How the words of an exported text look: the owner's colour (colour × 256 +
// alpha) and, for text boxes and notes, the scale of the glyph font.
struct SwfTextStyle {
    uint32_t textColor = 0x000000FF;
    bool scaled = false;
    double textScale = 1.0;
};

// The exported form of the layout: one HFText per word (with its trailing
// space) set in the font and appended to list, at the pixel where the editor
// draws the word (x cut toward zero, in twips) and y × 20 twips; the pen
// moves by the word's width measured on the device, as the editor's does
// (the glyph font's advances are the device font's). A scaled style sets
// both scale fields to the text scale (16.16).
void SwfTextBlock(const TextDevice& measure, std::vector<std::unique_ptr<HFText>>& list, int left, int top,
    int right, int bottom, std::string_view text, HFFont& font, const SwfTextStyle& style, int align);
void SwfTextLine(std::vector<std::unique_ptr<HFText>>& list, int left, int y, int width,
    std::string_view line, HFFont& font, const SwfTextStyle& style, int align, const TextDevice& measure);

} // namespace kv
