/*
 * Checks the objects that CreateLoadingScreenObjects adds for the loading screen: a progress bar
 * centred on the canvas and a caption above it. Both go on top of what is there, last 1000 ms from
 * the play time, and are added once only.
 */
#include "editor_fixture.h"
#include "objects/s_rect_bar.h"
#include "objects/s_text.h"
#include "objects/text_device.h"

namespace {

using LoadingScreen = kvtest::EditorTest;

TEST_F(LoadingScreen, TheBarAndItsCaptionSitInTheMiddleOfTheMovieOnceOnly)
{
    kv::Shap* before = add(0, 0, 10, 10);
    // 321 × 241, so the halves are 160 and 120.
    doc->canvas_rect = { 10, 20, 331, 261 }; // odd sizes: the halves round down
    core.scene = kv::kSceneLoading;
    ASSERT_TRUE(editor.CreateLoadingScreenObjects());

    ASSERT_EQ(order().size(), 3u);
    auto* text = dynamic_cast<kv::SText*>(order()[0]);
    auto* bar = dynamic_cast<kv::SRectBar*>(order()[1]);
    ASSERT_TRUE(text && bar);
    EXPECT_EQ(order()[2], before);
    const int32_t t = int32_t(editor.playTime());
    // Middle (10 + 160, 20 + 120).
    EXPECT_EQ((std::array { bar->x1, bar->y1, bar->x2, bar->y2 }), (std::array { 90, 132, 250, 148 }));
    EXPECT_EQ(text->text, "Loading...");
    ASSERT_TRUE(text->font);
    EXPECT_EQ(text->font->lfWeight, 1200);
    EXPECT_EQ(
        (std::array { text->fillColor, text->lineColor, text->textColor }), (std::array { 0u, 0u, 255u }));
    // The text size depends on the fonts installed, so it is measured with the caption's own font
    // instead of being written as numbers.
    const kv::Size size = kv::TextDevice(kv::OpenObjectFont(*text->font)).GetTextExtent("Loading...");
    ASSERT_GT(size.cx, 0);
    // The caption shares the bar's left edge, 90, and ends at 140 - 12 = 128, 4 above the bar's
    // top at 132.
    EXPECT_EQ((std::array { text->x1, text->y1, text->x2, text->y2 }),
        (std::array { 90, 140 - 12 - size.cy, 90 + size.cx, 140 - 12 }));
    for (const kv::Shap* s : { static_cast<kv::Shap*>(text), static_cast<kv::Shap*>(bar) })
        EXPECT_EQ((std::array { s->startTime, s->endTime, s->scene }), (std::array { t, t + 1000, 1 }));
    EXPECT_TRUE(host.modified);

    // A project that has its loading bar gets no second one.
    EXPECT_FALSE(editor.CreateLoadingScreenObjects());
    EXPECT_EQ(order().size(), 3u);
}

} // namespace
