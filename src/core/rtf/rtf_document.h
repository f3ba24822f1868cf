// RtfDocument: rich text as the colourful notes keep it, in the RTF subset
// our reader understands and our writer produces: paragraphs with an
// alignment, each a list of runs of UTF-8 text with one character format.
//
// Within a run's text, '\t' is a tab and '\n' a line break inside the
// paragraph (Shift+Enter); paragraphs themselves carry no break character.
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum class RtfAlign : uint8_t { Left = 0, Centre = 1, Right = 2, Justify = 3 };
enum class RtfVertical : uint8_t { Normal = 0, Sub = 1, Super = 2 };

struct RtfCharFormat {
    // Font face name; empty when the text names no font of the font table.
    std::string face;
    // Size in half points (\fsN); 24 (12 pt) when the text sets none.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    RtfVertical vertical = RtfVertical::Normal;
    // 0x00BBGGRR; none means the automatic colour (black).
    std::optional<uint32_t> colour;

    friend bool operator==(const RtfCharFormat&, const RtfCharFormat&) = default;
};

struct RtfRun {
    RtfCharFormat format;
    std::string text;

    friend bool operator==(const RtfRun&, const RtfRun&) = default;
};

struct RtfParagraph {
    RtfAlign align = RtfAlign::Left;
    std::vector<RtfRun> runs;

    friend bool operator==(const RtfParagraph&, const RtfParagraph&) = default;
};

struct RtfDocument {
    std::vector<RtfParagraph> paragraphs;

    // The text of every paragraph, paragraphs joined by '\n'.
    std::string plainText() const;
    bool empty() const;

    friend bool operator==(const RtfDocument&, const RtfDocument&) = default;
};

} // namespace kv
