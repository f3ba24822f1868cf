#include "views/ruler_scale.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const kv::RulerMark* MarkOf(const std::vector<kv::RulerMark>& marks, int value)
{
    const auto it = std::find_if(
        marks.begin(), marks.end(), [value](const kv::RulerMark& m) { return m.major && m.value == value; });
    return it == marks.end() ? nullptr : &*it;
}

// The labels name movie pixels at every zoom: the end of a 1600-pixel frame
// reads 1600 wherever the zoom puts it, and the labelled lines are round
// values at least kMinLabelSpacing apart.
TEST(RulerScale, LabelsNameMoviePixelsAtTheZoom)
{
    struct Case {
        int zoom;
        int step;
        int origin;
    };
    const Case cases[] = { { 100, 100, -32 }, { 50, 200, -32 }, { 200, 50, 300 }, { 25, 500, 0 },
        { 75, 100, -16 }, { 999, 10, 15000 }, { 1, 10000, -32 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(kv::RulerStep(c.zoom), c.step);
        EXPECT_GE(c.step * c.zoom, kv::kMinLabelSpacing * 100);
        const int end = 1600 * c.zoom / 100 - c.origin; // where the frame's edge shows
        const std::vector<kv::RulerMark> marks = kv::RulerMarks(c.origin, std::max(end, 0) + 200, c.zoom);
        ASSERT_FALSE(marks.empty());
        EXPECT_LE(marks.front().position, 0);
        if (c.step <= 1600 && 1600 % c.step == 0) {
            const kv::RulerMark* edge = MarkOf(marks, 1600);
            ASSERT_NE(edge, nullptr);
            EXPECT_EQ(edge->position, end);
        }
        for (size_t i = 1; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].value - marks[i - 1].value, c.step / 10);
            EXPECT_EQ(marks[i].major, marks[i].value % c.step == 0);
            EXPECT_EQ(marks[i].middle, (marks[i].value % c.step + c.step) % c.step == c.step / 2);
        }
    }
}

} // namespace
