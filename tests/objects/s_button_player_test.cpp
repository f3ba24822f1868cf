// Buttons and text fields in the browser player: clicks run the buttons'
// actions (play, stop, go to a frame, open a link: the test server sees the
// request), the Over and Down faces show under the pointer, and a typed
// entry reaches an IF action.
#include "objects/s_button.h"

#include "core/imaging/tga_file.h"
#include "objects/s_edit.h"
#include "objects/s_image_item.h"
#include "record_bytes.h"
#include "support/scoped_profile.h"
#include "support/swf_oracles.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"
#include "text_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace kv {
namespace {

using kvtest::eventRecord;

constexpr int kFrames = 40;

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

bool NearButtonColour(QRgb a, QRgb b)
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
        e.push_back(eventRecord(EVENT_PLAY));
        add(Button(10, "Play", std::move(e)));
    }
    {
        std::vector<std::unique_ptr<SEvent>> e;
        e.push_back(eventRecord(EVENT_STOP));
        add(Button(90, "Stop", std::move(e)));
    }
    {
        std::vector<std::unique_ptr<SEvent>> e;
        e.push_back(eventRecord(EVENT_GOTOFRAME, 35));
        add(Button(170, "Go", std::move(e)));
    }
    {
        std::vector<std::unique_ptr<SEvent>> e;
        e.push_back(eventRecord(EVENT_GETURL, 0, "link.html", "", "_blank"));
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
        e.push_back(eventRecord(EVENT_IF, 0, "yes", "answer"));
        e.push_back(eventRecord(EVENT_GETURL, 0, "yes.html", "", "_blank"));
        e.push_back(eventRecord(EVENT_ELSE));
        e.push_back(eventRecord(EVENT_GETURL, 0, "no.html", "", "_blank"));
        e.push_back(eventRecord(EVENT_ENDIF));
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
        { 4700, 190, 75, C::Click }, // Check, after "yes" was typed
    };
    const kvtest::SwfPlayResult run = kvtest::playSwfTyping(
        path, { 320, 240 }, { 200, 1100, 1500, 2500, 3300, 3400, 3700, 5200 }, clicks, { { 4200, "yes" } });
    ASSERT_TRUE(run.ok) << run.error;
    const auto& shot = run.images;
    // Stopped in frame 0 until Play; playing afterwards; Stop holds the frame.
    EXPECT_EQ(MarkerColumn(shot[0]), -1);
    const int playing = MarkerColumn(shot[1]);
    EXPECT_GT(playing, 0);
    const int stopped = MarkerColumn(shot[2]);
    EXPECT_GE(stopped, playing);
    EXPECT_EQ(MarkerColumn(shot[3]), stopped);
    // Frame 35 after Go.
    EXPECT_EQ(MarkerColumn(shot[4]), 35 * 6);
    // The Stop button: Up blue, Over green, Down red.
    EXPECT_TRUE(NearButtonColour(At(shot[0], 95, 14), qRgb(0, 0, 255)));
    EXPECT_TRUE(NearButtonColour(At(shot[5], 95, 14), qRgb(0, 255, 0)));
    EXPECT_TRUE(NearButtonColour(At(shot[6], 95, 14), qRgb(255, 0, 0)));
    // The link, then the IF that read the typed entry.
    EXPECT_EQ(run.requests, (std::vector<std::string> { "/link.html", "/yes.html" }));
}

// A 64 × 24 picture with alpha: a rounded body shaded top to bottom, its
// caps darker, so that stretched slices show where they went.
void WriteShadedTga(const std::filesystem::path& path, int shade)
{
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 64, bytes[14] = 24, bytes[16] = 32, bytes[17] = 0x28;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool cap = x < 16 || x >= 48;
            const bool corner = (x < 3 || x > 60) && (y < 3 || y > 20);
            bytes += std::string { char(40 + shade), char(cap ? 60 : 120 + 4 * y), char(200 - 3 * y),
                char(corner ? 0 : 255) };
        }
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ButtonsInThePlayer, EachFaceKindLooksAsInTheEditor)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::ScopedProfile profile;
    kvtest::TempDir dir;
    std::vector<std::unique_ptr<SImageItem>> items;
    for (int k = 0; k < 3; ++k) {
        WriteShadedTga(dir / ("face" + std::to_string(k) + ".tga"), 60 * k);
        items.push_back(std::make_unique<SImageItem>());
        items.back()->packedImage = tga_load_file(dir / ("face" + std::to_string(k) + ".tga"));
        ASSERT_FALSE(items.back()->packedImage.empty());
    }
    struct Case {
        uint8_t kind;
        Rect box;
    };
    const std::vector<Case> cases { { BUTTON_SQUARE, { 20, 20, 140, 60 } },
        { BUTTON_ROUNDED, { 170, 20, 300, 56 } }, { BUTTON_STYLE, { 20, 100, 180, 148 } },
        { BUTTON_CUSTOM, { 200, 100, 296, 148 } } };
    std::vector<std::unique_ptr<SButton>> buttons;
    HFStage stage;
    stage.width = 320 * 20;
    stage.height = 180 * 20;
    stage.rate = 10;
    stage.GetFrame(0).SetBackgroundColor(0xFFFFFF);
    int depth = 1;
    for (const Case& c : cases) {
        auto b = std::make_unique<SButton>(0, 1000);
        b->faceKind = c.kind;
        b->x1 = c.box.left, b->y1 = c.box.top, b->x2 = c.box.right, b->y2 = c.box.bottom;
        b->caption.clear(); // caption outlines are centred by their ink, the editor's text by its line
        b->font = LogFont::pointFont(120, "DejaVu Sans");
        b->fillColor = 0x3070D0FF;
        b->lineColor = 0x202020FF;
        b->lineWidth = 2;
        b->textColor = 0xFFFFFFFF;
        b->faceItems = { items[0].get(), items[1].get(), items[2].get(), nullptr };
        depth += b->AddToMovie(0, 0, stage, nullptr, depth, 0);
        buttons.push_back(std::move(b));
    }
    const auto path = dir / "faces.swf";
    ASSERT_TRUE(stage.WriteMovie(path));
    const kvtest::SwfPlayResult run = kvtest::playSwf(path, { 320, 180 }, { 500 });
    ASSERT_TRUE(run.ok) << run.error;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(int(cases[i].kind));
        const QImage editor = kvtest::EditorPicture(*buttons[i], { 320, 180 });
        // The rounded face's corners differ by design (3 pixels in the editor,
        // 10 in the movie): the ends are left out for every kind.
        const Rect b = cases[i].box;
        EXPECT_GE(
            kvtest::Psnr(editor, run.images[0], Rect { b.left + 10, b.top, b.right - 10, b.bottom }), 28.0);
        buttons[i]->faceItems = {};
    }
}

} // namespace
} // namespace kv
