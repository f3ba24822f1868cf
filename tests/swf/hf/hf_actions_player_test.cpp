// Movies whose scripts decide what the stage shows, played in the browser
// player: each frame shows a rectangle of its own colour, so the colour on
// screen tells which frame the scripts left the movie on.
#include "swf/hf/hf_actions.h"

#include "hf_test_shapes.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_place_tags.h"
#include "swf/swf_rect.h"
#include "swf/swf_stream.h"

#include <gtest/gtest.h>

#include <QColor>

#include <map>

using namespace kv;
using kvtest::ShareOf;

namespace {

using kvtest::kPlayerHeight;
using kvtest::kPlayerWidth;
using enum kvtest::PlayerColour;

// frames frames; target T. Frame 0 sets v to "yes" and, if v is "yes", goes
// to T. Frame T tests v for "no" (it is not), so it skips a go-to to the last
// frame and plays on to T + 1, which stops on blue. Every wrong turn stops on
// another colour: frame 1 yellow (the IF or the Set failed), T green (Play
// failed), T + 2 magenta (Stop failed), the last frame yellow (the second IF
// failed). A script's IF skips over exactly one go-to, as its count says.
void WriteScriptedMovie(const std::filesystem::path& path, uint32_t frames, uint32_t target)
{
    HFStage stage;
    stage.width = kPlayerWidth * 20;
    stage.height = kPlayerHeight * 20;
    stage.rate = 12;
    stage.version = 7;
    std::map<uint32_t, uint16_t> shapes;
    HFStageFrame& first = stage.GetFrame(0);
    for (uint32_t rgb : { kRed, kGreen, kBlue, kYellow, kMagenta }) {
        auto shape = std::make_unique<kvtest::SolidRectangle>(rgb, kPlayerWidth * 20, kPlayerHeight * 20);
        shapes[rgb] = shape->CharacterId();
        first.AddTag(std::move(shape));
    }
    auto show = [&](uint32_t frame, uint32_t rgb) {
        HFStageFrame& f = stage.GetFrame(frame);
        if (frame != 0)
            f.AddTag(std::make_unique<FCTRemoveObject2>(1));
        f.AddTag(std::make_unique<FCTPlaceObject2>(
            false, false, true, false, 1, shapes[rgb], std::nullopt, nullptr, 0, std::nullopt, 0));
    };
    auto stopAt = [&](uint32_t frame, uint32_t rgb) {
        show(frame, rgb);
        HFActionStop stop;
        stage.GetFrame(frame).AddAction(stop);
    };

    HFActionSet set("v", "yes");
    HFActionGoToFrame toTarget(target);
    HFActionIF isYes("v", "yes", int32_t(ActionByteLength(toTarget)));
    auto script = std::make_unique<FCTDoAction>();
    for (HFAction* action : std::initializer_list<HFAction*> { &set, &isYes, &toTarget })
        action->AddToDoAction(*script);
    first.AddTag(std::move(script));
    show(0, kRed);
    stopAt(1, kYellow);

    show(target, kGreen);
    HFActionGoToFrame toLast(frames - 1);
    HFActionIF isNo("v", "no", int32_t(ActionByteLength(toLast)));
    auto targetScript = std::make_unique<FCTDoAction>();
    for (HFAction* action : std::initializer_list<HFAction*> { &isNo, &toLast })
        action->AddToDoAction(*targetScript);
    stage.GetFrame(target).AddTag(std::move(targetScript));
    // In a script of its own: the split folds a play that follows a go-to in
    // the same script into the go-to.
    HFActionPlay play;
    stage.GetFrame(target).AddAction(play);
    stopAt(target + 1, kBlue);
    stopAt(target + 2, kMagenta);
    stopAt(frames - 1, kYellow);
    ASSERT_TRUE(stage.WriteMovie(path));
}

} // namespace

// Set, IF (taken and not taken), Goto, Play and Stop in a short movie and, in
// a movie long enough to be split into clips (no play bar), the same scripts
// with the go-tos rewritten to reach into the clips.
TEST(HFActionsPlayer, ScriptsLeaveTheMovieOnTheFrameTheyName)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::TempDir dir;
    kvtest::ForShortAndSplitMovies(dir.path(), 7, WriteScriptedMovie, [&](const auto& path, uint32_t) {
        const kvtest::SwfPlayResult played
            = kvtest::playSwf(path, { kPlayerWidth, kPlayerHeight }, { 1500, 3000 });
        ASSERT_TRUE(played.ok) << played.error;
        ASSERT_EQ(played.images.size(), 2u);
        for (const QImage& shot : played.images) {
            EXPECT_GT(ShareOf(shot, kBlue), 0.95)
                << "red " << ShareOf(shot, kRed) << " green " << ShareOf(shot, kGreen) << " yellow "
                << ShareOf(shot, kYellow) << " magenta " << ShareOf(shot, kMagenta);
        }
    });
}
