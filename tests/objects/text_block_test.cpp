// The shared text layout, on a device whose characters are all 10 pixels
// wide and whose lines are 20 high (30 for the empty-paragraph probe), so
// that where lines break and where words land can be read off a table.
#include "objects/text_block.h"

#include "objects/text_device.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct Drawn {
    int x, y;
    std::string word;
    bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Drawn& d)
{
    return os << "(" << d.x << ", " << d.y << ", \"" << d.word << "\")";
}

class GridDevice : public TextDevice {
public:
    GridDevice()
        : TextDevice(nullptr)
    {
    }
    Size GetTextExtent(std::string_view text) const override
    {
        return { int32_t(text.size()) * 10, text == "figFig" ? 30 : 20 };
    }
    void TextOut(int x, int y, std::string_view text) override
    {
        drawn.push_back({ x, y, std::string(text) });
    }
    void SelectClipRect(const std::optional<Rect>& clip) override { clips.push_back(clip); }

    std::vector<Drawn> drawn;
    std::vector<std::optional<Rect>> clips;
};

TEST(TextBlock, LinesBreakBeforeTheWordThatPassesTheWidth)
{
    struct Case {
        const char* name;
        int width;
        std::string text;
        int align;
        std::vector<Drawn> drawn;
    };
    const Case cases[] = {
        // "aa bb" fits 75, "aa bb cc" (80) does not: the third word wraps.
        { "three words", 75, "aa bb cc", TEXT_LEFT, { { 0, 0, "aa " }, { 30, 0, "bb" }, { 0, 20, "cc" } } },
        // The break is tested at the space after a word: "aa bb cc " (90)
        // passes 85, so the line ends after "bb".
        { "fourth word", 85, "aa bb cc dd", TEXT_LEFT,
            { { 0, 0, "aa " }, { 30, 0, "bb" }, { 0, 20, "cc " }, { 30, 20, "dd" } } },
        // A word wider than the box keeps a line of its own.
        { "overlong word", 50, "a longwordhere b", TEXT_LEFT,
            { { 0, 0, "a" }, { 0, 20, "longwordhere" }, { 0, 40, "b" } } },
        // Two line breaks: the empty paragraph takes the height of "figFig".
        { "empty paragraph", 100, "one\r\n\r\ntwo", TEXT_LEFT, { { 0, 0, "one" }, { 0, 50, "two" } } },
        // Line feeds, tabs and other controls are dropped; a final line break
        // adds no line.
        { "controls dropped", 100, "a\tb\r\n", TEXT_LEFT, { { 0, 0, "ab" } } },
        { "centred", 100, "abc", TEXT_CENTRE, { { 35, 0, "abc" } } },
        // Right alignment measures a trailing space too.
        { "right with space", 100, "ab ", TEXT_RIGHT, { { 70, 0, "ab " } } },
        { "centred wrap", 55, "aa bb cc", TEXT_CENTRE,
            { { 17, 0, "aa" }, { 2, 20, "bb " }, { 32, 20, "cc" } } },
        // Multi-byte characters are bytes of the paragraph like any other.
        { "utf-8", 100, "\xC3\xA9t\xC3\xA9", TEXT_LEFT, { { 0, 0, "\xC3\xA9t\xC3\xA9" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridDevice dc;
        DrawTextBlock(dc, 0, 0, c.width, 1000, c.text, c.align);
        EXPECT_EQ(dc.drawn, c.drawn);
        // The clip is the box, and it is lifted afterwards.
        ASSERT_EQ(dc.clips.size(), 2u);
        EXPECT_EQ(dc.clips[0], (Rect { 0, 0, c.width, 1000 }));
        EXPECT_FALSE(dc.clips[1].has_value());
    }
}

TEST(TextBlock, StopsAfterTheParagraphThatPassesTheBottom)
{
    GridDevice dc;
    // The first paragraph takes two lines (40 > 30): it is drawn, the rest is not.
    DrawTextBlock(dc, 5, 10, 45, 40, "aaa bbb\rccc\rddd", TEXT_LEFT);
    EXPECT_EQ(dc.drawn, (std::vector<Drawn> { { 5, 10, "aaa" }, { 5, 30, "bbb" } }));

    GridDevice one;
    EXPECT_EQ(DrawWrappedParagraph(one, 40, 0, "", TEXT_LEFT, 0), 30);
    EXPECT_EQ(DrawWrappedParagraph(one, 40, 0, "aaa bbb ccc", TEXT_LEFT, 0), 60);
}

} // namespace
} // namespace kv
