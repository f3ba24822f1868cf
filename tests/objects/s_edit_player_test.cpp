// Text fields in the browser player look as the editor draws them: the box
// in the field's own fill and line colours and size, the entry starting in
// the same place.
#include "objects/s_edit.h"

#include "platform/font_engine.h"
#include "support/scoped_profile.h"
#include "support/swf_oracles.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"
#include "text_pictures.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

bool NearFieldColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 40;
}

TEST(TextFieldsInThePlayer, BoxAndEntryShowWhereAndAsTheEditorDrawsThem)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::ScopedProfile profile;
    const Size stageSize { 320, 200 };
    struct Case {
        Rect box;
        int32_t border, lineWidth;
        uint8_t align;
    };
    const Case cases[] = {
        { { 20, 20, 220, 56 }, 1, 1, 0 },
        { { 20, 80, 300, 120 }, 1, 3, 2 },
        { { 40, 140, 240, 176 }, 0, 1, 1 },
    };
    std::vector<std::unique_ptr<SEdit>> fields;
    HFStage stage;
    stage.width = stageSize.cx * 20;
    stage.height = stageSize.cy * 20;
    stage.rate = 10;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    int depth = 1;
    for (const Case& c : cases) {
        auto field = std::make_unique<SEdit>(0, 5000);
        field->x1 = c.box.left, field->y1 = c.box.top, field->x2 = c.box.right, field->y2 = c.box.bottom;
        field->text = "Field 42 quip";
        field->font = LogFont::pointFont(120, "DejaVu Sans");
        field->textColor = 0x000000FF;
        field->fillColor = 0xC0FFFFFF; // light yellow
        field->lineColor = 0x808080FF; // grey
        field->lineWidth = c.lineWidth;
        field->border = c.border;
        field->align = c.align;
        depth += field->AddToMovie(0, 0, stage, nullptr, depth, 0);
        fields.push_back(std::move(field));
    }
    kvtest::TempDir dir;
    const auto path = dir / "fields.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfPlayResult run = kvtest::playSwf(path, stageSize, { 800 });
    ASSERT_TRUE(run.ok) << run.error;
    const QImage& movie = run.images.at(0);
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const QImage editor = kvtest::EditorPicture(*fields[i], stageSize);
        // The entry, inside the line.
        const Rect inside = c.box.inflated(-(c.lineWidth + 1));
        const QRgb paper = editor.pixel(inside.left, inside.top);
        const Rect expected = kvtest::InkBox(editor, inside, paper);
        const Rect shown = kvtest::InkBox(movie, inside, paper);
        ASSERT_FALSE(expected.isEmpty());
        // The player sets the entry in a face of its own, a little narrower:
        // the line starts at the same place for its alignment.
        const int anchor[3] = { shown.left - expected.left,
            (shown.left + shown.right) / 2 - (expected.left + expected.right) / 2,
            shown.right - expected.right };
        EXPECT_NEAR(anchor[c.align], 0, 1);
        EXPECT_NEAR(shown.top, expected.top, 1);
        // The box: the same colours, and nothing drawn around it.
        const int middle = (c.box.top + c.box.bottom) / 2;
        for (const Point at :
            { Point { c.box.left, middle }, Point { inside.left, middle }, Point { c.box.left - 2, middle },
                Point { c.box.right + 1, middle }, Point { (c.box.left + c.box.right) / 2, c.box.top - 2 },
                Point { (c.box.left + c.box.right) / 2, c.box.bottom + 1 } }) {
            SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
            EXPECT_TRUE(NearFieldColour(movie.pixel(at.x, at.y), editor.pixel(at.x, at.y)))
                << std::hex << movie.pixel(at.x, at.y) << " " << editor.pixel(at.x, at.y);
        }
    }
}

} // namespace
} // namespace kv
