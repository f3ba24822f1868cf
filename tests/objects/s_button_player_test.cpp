// Buttons and text fields in the browser player: clicks run the buttons'
// actions (play, stop, go to a frame, open a link: the test server sees the
// request), the Over and Down faces show under the pointer, and a typed
// entry reaches an IF action.
#include "objects/s_button.h"

#include "objects/s_edit.h"
#include "record_bytes.h"
#include "support/scoped_profile.h"
#include "support/swf_oracles.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kv {
namespace {

constexpr int kFrames = 40;

std::unique_ptr<SEvent> Event(
    uint8_t kind, int32_t value = 0, std::string a = {}, std::string b = {}, std::string c = {})
{
    auto e = std::make_unique<SEvent>();
    e->kind = kind, e->value = value;
    e->text1 = std::move(a), e->text2 = std::move(b), e->text3 = std::move(c);
    return e;
}

std::unique_ptr<SButton> Button(int x, const char* caption, std::vector<std::unique_ptr<SEvent>> events)
{
    auto b = std::make_unique<SButton>(0, (kFrames - 1) * 100);
    b->x1 = x, b->y1 = 10, b->x2 = x + 70, b->y2 = 40;
    b->faceKind = BUTTON_SQUARE;
    b->caption = caption;
    b->font = LogFont::pointFont(90, "DejaVu Sans");
    b->fillColor = 0xFF0000FF; // blue
    b->overFaceColor = 0x00FF00FF; // green
    b->downFaceColor = 0x0000FFFF; // red
    b->actions.events = std::move(events);
    return b;
}

QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y);
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60;
}

// The column of the frame marker (a small black box that moves 6 pixels a
// frame along the bottom), or -1 when none shows.
int MarkerColumn(const QImage& image)
{
    for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, 225)) < 64)
            return x;
    return -1;
}

TEST(ButtonsInThePlayer, ClicksRunTheActionsAndTheFacesFollowThePointer)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    HFStage stage;
    stage.width = 320 * 20;
    stage.height = 240 * 20;
    stage.rate = 10;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    HFActionStop stop;
    stage.GetFrame(0).AddAction(stop);
    stage.GetFrame(35).AddAction(stop);
    // The frame marker: frame f shows a box at x = 6 f.
    std::vector<std::unique_ptr<HFRectangle>> markers;
    for (int f = 1; f < kFrames; ++f) {
        auto box = std::make_unique<HFRectangle>(f * 120, 220 * 20, f * 120 + 80, 230 * 20);
        box->lineWidth = 0;
        box->SetFillColor(0, 0, 0, 255);
        box->depth = 90;
        stage.GetFrame(uint32_t(f)).AddObject(*box);
        if (f + 1 < kFrames)
            stage.GetFrame(uint32_t(f + 1)).RemoveObject(*box);
        markers.push_back(std::move(box));
    }

    std::vector<std::unique_ptr<Shap>> objects;
    auto add = [&](std::unique_ptr<Shap> o) { objects.push_back(std::move(o)); };
    {
        std::vector<std::unique_ptr<SEvent>> e;
        e.push_back(Event(EVENT_PLAY));
        add(Button(10, "Play", std::move(e)));
    }
    {
        std::vector<std::unique_ptr<SEvent>> e;
        e.push_back(Event(EVENT_STOP));
        add(Button(90, "Stop", std::move(e)));
    }
    {
        std::vector<std::unique_ptr<SEvent>> e;
        e.push_back(Event(EVENT_GOTOFRAME, 35));
        add(Button(170, "Go", std::move(e)));
    }
    {
        std::vector<std::unique_ptr<SEvent>> e;
        e.push_back(Event(EVENT_GETURL, 0, "link.html", "", "_blank"));
        add(Button(250, "Link", std::move(e)));
    }
    auto field = std::make_unique<SEdit>(0, (kFrames - 1) * 100);
    field->x1 = 10, field->y1 = 60, field->x2 = 150, field->y2 = 85;
    field->text = "";
    field->variableName = "answer";
    field->font = LogFont::pointFont(100, "DejaVu Sans");
    add(std::move(field));
    {
        std::vector<std::unique_ptr<SEvent>> e;
        e.push_back(Event(EVENT_IF, 0, "yes", "answer"));
        e.push_back(Event(EVENT_GETURL, 0, "yes.html", "", "_blank"));
        e.push_back(Event(EVENT_ELSE));
        e.push_back(Event(EVENT_GETURL, 0, "no.html", "", "_blank"));
        e.push_back(Event(EVENT_ENDIF));
        auto check = Button(170, "Check", std::move(e));
        check->y1 = 60, check->y2 = 90;
        add(std::move(check));
    }
    int depth = 10;
    for (auto& o : objects)
        depth += o->AddToMovie(0, 0, stage, nullptr, depth, 0);
    const auto path = dir / "buttons.swf";
    ASSERT_TRUE(stage.WriteMovie(path));

    using C = kvtest::SwfClick;
    const std::vector<C> clicks {
        { 300, 30, 25, C::Click }, // Play
        { 1300, 110, 25, C::Click }, // Stop
        { 2600, 190, 25, C::Click }, // Go to frame 35, which stops
        { 2900, 270, 25, C::Click }, // the link
        { 3100, 110, 25, C::Move }, // over Stop
        { 3500, 110, 25, C::Press }, { 3900, 110, 25, C::Release },
        { 4000, 80, 72, C::Click }, // into the field
        { 4200, 0, 0, C::Type, "yes" }, { 4700, 190, 75, C::Click }, // Check
    };
    const kvtest::SwfPlayResult run
        = kvtest::playSwf(path, { 320, 240 }, { 200, 1100, 1500, 2500, 3300, 3400, 3700, 5200 }, clicks);
    ASSERT_TRUE(run.ok) << run.error;
    const auto& shot = run.images;
    // Stopped in frame 0 until Play; playing afterwards; Stop holds the frame.
    EXPECT_EQ(MarkerColumn(shot[0]), -1);
    const int playing = MarkerColumn(shot[1]);
    EXPECT_GT(playing, 0);
    const int stopped = MarkerColumn(shot[2]);
    EXPECT_GT(stopped, playing);
    EXPECT_EQ(MarkerColumn(shot[3]), stopped);
    // Frame 35 after Go.
    EXPECT_EQ(MarkerColumn(shot[4]), 35 * 6);
    // The Stop button: Up blue, Over green, Down red.
    EXPECT_TRUE(Near(At(shot[0], 95, 14), qRgb(0, 0, 255)));
    EXPECT_TRUE(Near(At(shot[5], 95, 14), qRgb(0, 255, 0)));
    EXPECT_TRUE(Near(At(shot[6], 95, 14), qRgb(255, 0, 0)));
    // The link, then the IF that read the typed entry.
    EXPECT_EQ(run.requests, (std::vector<std::string> { "/link.html", "/yes.html" }));
}

} // namespace
} // namespace kv
