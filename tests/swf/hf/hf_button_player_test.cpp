// Button movies played in the browser player, driven with the pointer: the
// button shows its up, over and down faces as the pointer hovers and
// presses, and its go-to runs when the button is released, also in a movie
// long enough to be split into clips.
#include "swf/hf/hf_button.h"

#include "hf_test_shapes.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_actions.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_tag.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using kvtest::ShareOf;

namespace {

using kvtest::kPlayerHeight;
using kvtest::kPlayerWidth;
using enum kvtest::PlayerColour;

// Pixel areas inside the button's faces and inside the frame marker.
const QRect kButtonArea(25, 25, 50, 50);
const QRect kMarkerArea(125, 25, 50, 50);

// A square of `size` pixels at (x, y) pixels.
std::shared_ptr<HFObject> Square(uint32_t rgb, int xPx, int yPx = 20, int sizePx = 60)
{
    return std::make_shared<kvtest::RectangleObject>(rgb, xPx * 20, yPx * 20, sizePx * 20, sizePx * 20);
}

using Faces = std::vector<std::shared_ptr<HFObject>>;

std::unique_ptr<HFButton> OneFacePerState()
{
    auto up = Square(kBlue, 20);
    return std::make_unique<HFButton>(up, Square(kGreen, 20), Square(kYellow, 20), up);
}

// `frames` frames: frame 0 places the button and a red marker; frame 1
// stops; frame `target` shows a magenta marker and stops. Releasing the
// button goes to `target`.
void WriteButtonMovie(const std::filesystem::path& path, uint32_t frames, uint32_t target,
    const std::function<std::unique_ptr<HFButton>()>& makeButton = OneFacePerState)
{
    ResetCharacterIds();
    HFStage stage;
    stage.width = kPlayerWidth * 20;
    stage.height = kPlayerHeight * 20;
    stage.rate = 12;
    stage.version = 7;
    HFStageFrame& first = stage.GetFrame(0);
    first.SetBackgroundColor(0xFFFFFF);
    auto marker = Square(kRed, 120);
    marker->depth = 1;
    first.AddObject(*marker);
    std::unique_ptr<HFButton> button = makeButton();
    HFActionGoToFrame go(target);
    button->AddAction(go, 6);
    button->depth = 2;
    first.AddObject(*button);
    HFActionStop stop;
    stage.GetFrame(1).AddAction(stop);

    stage.GetFrame(target).RemoveObject(*marker);
    auto reached = Square(kMagenta, 120);
    reached->depth = 1;
    stage.GetFrame(target).AddObject(*reached);
    stage.GetFrame(target).AddAction(stop);
    stage.GetFrame(frames - 1);
    ASSERT_TRUE(stage.WriteMovie(path));
}

std::string Colours(const QImage& shot, const QRect& area)
{
    std::string out;
    for (uint32_t rgb : { kRed, kMagenta, kBlue, kGreen, kYellow })
        out.append(" ").append(std::to_string(ShareOf(shot, rgb, area)));
    return "red, magenta, blue, green, yellow:" + out;
}

// Screenshots with the pointer away, hovering over the button, pressing it
// and after releasing it.
std::vector<QImage> PlayWithPointer(const std::filesystem::path& path)
{
    using P = kvtest::SwfClick;
    const std::vector<kvtest::SwfClick> pointer = {
        { 600, 50, 50, P::Move },
        { 1300, 50, 50, P::Press },
        { 2000, 50, 50, P::Release },
    };
    const kvtest::SwfPlayResult played
        = kvtest::playSwf(path, { kPlayerWidth, kPlayerHeight }, { 400, 1100, 1800, 2700 }, pointer);
    EXPECT_TRUE(played.ok) << played.error;
    if (played.images.size() != 4)
        return {};
    return played.images;
}

} // namespace

namespace {

// Plays the movie of WriteButtonMovie: the button's faces follow the pointer
// and releasing it shows the target frame's marker.
void CheckFacesAndGoto(uint32_t frames, uint32_t target)
{
    kvtest::TempDir dir;
    const auto path = dir / "button.swf";
    WriteButtonMovie(path, frames, target);
    const kvtest::SwfFile file = kvtest::readSwfFile(path.string());
    ASSERT_TRUE(file.ok()) << file.problems.front();
    const std::vector<QImage> shots = PlayWithPointer(path);
    ASSERT_EQ(shots.size(), 4u);
    const QImage& idle = shots[0];
    const QImage& hover = shots[1];
    const QImage& pressed = shots[2];
    const QImage& released = shots[3];
    EXPECT_GT(ShareOf(idle, kBlue, kButtonArea), 0.95) << "idle: " << Colours(idle, kButtonArea);
    EXPECT_GT(ShareOf(hover, kGreen, kButtonArea), 0.95) << "hover: " << Colours(hover, kButtonArea);
    EXPECT_GT(ShareOf(pressed, kYellow, kButtonArea), 0.95) << "pressed: " << Colours(pressed, kButtonArea);
    for (const QImage* before : { &idle, &hover, &pressed })
        EXPECT_GT(ShareOf(*before, kRed, kMarkerArea), 0.95)
            << "before release: " << Colours(*before, kMarkerArea);
    EXPECT_GT(ShareOf(released, kMagenta, kMarkerArea), 0.95)
        << "after release: " << Colours(released, kMarkerArea);
    // In a split movie the go-to shows another clip, which places the button
    // anew; its face there is not checked.
    if (frames < 16000) {
        EXPECT_GT(ShareOf(released, kGreen, kButtonArea), 0.95)
            << "released under the pointer: " << Colours(released, kButtonArea);
    }
}

} // namespace

TEST(HFButtonPlayer, FacesFollowThePointerAndReleaseRunsTheGoto)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    CheckFacesAndGoto(5, 3);
}

// The go-to, rewritten by the split, reaches into the clip that holds the
// target frame.
TEST(HFButtonPlayer, ReleaseRunsTheGotoInASplitMovie)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    CheckFacesAndGoto(16000, 12345);
}

// Two objects per state: the first at depth 0 below, the second at depth 1
// on top; both show in every state.
TEST(HFButtonPlayer, TwoObjectsPerStateShowInTheirOrder)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::TempDir dir;
    const auto path = dir / "eight.swf";
    WriteButtonMovie(path, 5, 3, [] {
        auto up = Square(kBlue, 20);
        auto upInner = Square(kYellow, 40, 40, 20);
        return std::make_unique<HFButton>(up, upInner, Square(kGreen, 20), Square(kMagenta, 40, 40, 20),
            Square(kYellow, 20), Square(kBlue, 40, 40, 20), up, upInner);
    });
    const std::vector<QImage> shots = PlayWithPointer(path);
    ASSERT_EQ(shots.size(), 4u);
    const QRect inner(45, 45, 10, 10), outer(22, 22, 12, 12);
    const struct {
        const char* state;
        uint32_t outer, inner;
    } expected[] = { { "idle", kBlue, kYellow }, { "hover", kGreen, kMagenta }, { "pressed", kYellow, kBlue },
        { "released", kGreen, kMagenta } };
    for (int i = 0; i < 4; ++i) {
        const auto& e = expected[i];
        EXPECT_GT(ShareOf(shots[i], e.outer, outer), 0.95) << e.state << ": " << Colours(shots[i], outer);
        EXPECT_GT(ShareOf(shots[i], e.inner, inner), 0.95) << e.state << ": " << Colours(shots[i], inner);
    }
    EXPECT_GT(ShareOf(shots[3], kMagenta, kMarkerArea), 0.95) << Colours(shots[3], kMarkerArea);
}
