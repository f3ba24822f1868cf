#include "swf/swf_movie_split.h"
#include "swf/swf_playbar_frames.h"

#include "support/swf_display_list.h"
#include "support/swf_reader.h"
#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_movie.h"
#include "swf/swf_place_tags.h"
#include "swf/swf_stream.h"
#include "swf_bytes.h"
#include "swf_test_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

using namespace kv;
using kvtest::Hex;

namespace {

// Stands for the play bar: three frames of its own, which the movie counts.
class BarFrame : public FObj {
public:
    void Write(SWFStream& s) const override { s.WriteTag(1, 0, nullptr); }
    uint16_t TagCode() const override { return kPseudoTagCode; }
    bool IsShowFrame() const override { return true; }
};

// A tag of a given code writing the given body.
class RawTag : public FCT {
public:
    RawTag(uint16_t code, std::vector<uint8_t> body)
        : m_code(code)
        , m_body(std::move(body))
    {
    }
    void Write(SWFStream& s) const override
    {
        SWFStream body;
        for (uint8_t b : m_body)
            body.WriteByte(b);
        WriteRecord(s, m_code, body);
    }
    uint16_t TagCode() const override { return m_code; }

private:
    uint16_t m_code;
    std::vector<uint8_t> m_body;
};

struct PushValue {
    bool isString = false;
    std::string text;
    int32_t number = 0;
};

std::vector<PushValue> PushValues(const kvtest::SwfAction& action)
{
    std::vector<PushValue> out;
    const auto& d = action.data;
    for (size_t i = 0; i < d.size();) {
        PushValue v;
        if (d[i] == 0) {
            v.isString = true;
            for (++i; i < d.size() && d[i]; ++i)
                v.text += char(d[i]);
            ++i;
        } else if (d[i] == 7 && i + 4 < d.size()) {
            v.number = int32_t(d[i + 1] | d[i + 2] << 8 | d[i + 3] << 16 | uint32_t(d[i + 4]) << 24);
            i += 5;
        } else {
            break;
        }
        out.push_back(v);
    }
    return out;
}

// Variables the movie's first script sets from pushed name/integer pairs.
std::map<std::string, int32_t> ScriptVariables(const kvtest::SwfDoAction& script)
{
    std::map<std::string, int32_t> out;
    for (const auto& action : script.actions) {
        const auto values = action.code == 0x96 ? PushValues(action) : std::vector<PushValue> {};
        if (values.size() == 2 && values[0].isString && !values[1].isString)
            out[values[0].text] = values[1].number;
    }
    return out;
}

struct SplitMovie {
    std::vector<uint8_t> bytes;
    kvtest::SwfFile file;
};

// A movie of `frames` timeline frames, each labelled "f<n>", with one
// definition placed in frame 0 before the movie's first script, a sound stream head in frame 0 and, in frame
// 1, a script that goes to each of `targets`. With a play bar its three
// frames come first and go-to targets are 5 frames later, as the export
// writes them.
SplitMovie WriteMovie(uint32_t frames, bool playBar, const std::vector<uint16_t>& targets)
{
    ResetCharacterIds();
    SWFMovie movie;
    movie.version = 7;
    movie.SetSplit(0, playBar ? 4 : 0);
    static const uint8_t data[4] = { 1, 2, 3, 4 };
    auto definition = std::make_unique<kvtest::FakeDefinition>(data, 4);
    const uint16_t id = definition->CharacterId();
    movie.AddTag(std::make_unique<FCTSetBackgroundColor>(SWFColor(0xFFFFFF, false)));
    movie.AddTag(std::move(definition));
    // A placement ahead of the first script: it goes into the first clip.
    movie.AddTag(std::make_unique<FCTPlaceObject2>(
        false, false, true, false, 1, id, std::nullopt, nullptr, 0, std::nullopt, 0));
    movie.AddTag(std::make_unique<FCTDoAction>());
    if (playBar)
        for (int i = 0; i < 3; ++i)
            movie.AddTag(std::make_unique<BarFrame>());
    movie.AddTag(std::make_unique<RawTag>(18, std::vector<uint8_t> { 0x06, 0x26, 0x80, 0x04, 0x00, 0x00 }));
    for (uint32_t f = 0; f < frames; ++f) {
        movie.AddTag(std::make_unique<FCTFrameLabel>(std::string("f").append(std::to_string(f))));
        if (f == 1) {
            auto script = std::make_unique<FCTDoAction>();
            for (uint16_t target : targets)
                // Stage frame t stands in file frame t + 3, after the bar's frames.
                script->AddAction(std::make_unique<FActionGotoFrame>(
                    uint16_t(playBar ? target + kv::kPlaybarOwnFrames : target)));
            movie.AddTag(std::move(script));
        }
        movie.AddTag(std::make_unique<FCTShowFrame>());
    }
    SWFStream out;
    movie.Write(out, 11000, 8000, 10);
    SplitMovie result;
    result.bytes = out.ToBytes();
    result.file = kvtest::readSwf(result.bytes);
    return result;
}

std::vector<const kvtest::SwfSprite*> Clips(const kvtest::SwfFile& file)
{
    std::vector<const kvtest::SwfSprite*> out;
    for (const kvtest::SwfTag* tag : file.tagsWithCode(kvtest::swfcode::DefineSprite))
        out.push_back(tag->as<kvtest::SwfSprite>());
    return out;
}

// The label of frame n of a clip.
std::string ClipFrameLabel(const kvtest::SwfSprite& clip, uint32_t n)
{
    uint32_t frame = 0;
    for (const kvtest::SwfTag& tag : clip.tags) {
        if (tag.code == kvtest::swfcode::ShowFrame)
            ++frame;
        else if (const auto* label = tag.as<kvtest::SwfFrameLabel>(); label && frame == n)
            return label->name;
    }
    return "";
}

// Follows each rewritten go-to of the script as a player would: the main
// timeline's frame it steps onto, the clip placed there under the name the
// script calls, and the frame of that clip it is sent to. Returns the label
// of the frame reached, one per go-to.
std::vector<std::string> FollowGotos(const kvtest::SwfFile& file, const kvtest::SwfDoAction& script)
{
    std::vector<std::string> reached;
    const auto& a = script.actions;
    for (size_t i = 0; i + 11 < a.size(); ++i) {
        if (a[i].code != 0x8B || a[i + 1].code != 0x81 || a[i + 2].code != 0x04)
            continue;
        const uint32_t mainFrame = uint32_t(a[i + 1].data.at(0) | a[i + 1].data.at(1) << 8) + 1;
        const int32_t inClip = PushValues(a[i + 3]).at(0).number;
        const std::string name = PushValues(a[i + 7]).at(0).text;
        EXPECT_EQ(PushValues(a[i + 9]).at(0).text, "gotoAndStop");

        kvtest::SwfDisplayList stage(file);
        for (uint32_t f = 0; f <= mainFrame; ++f)
            EXPECT_TRUE(stage.step()) << "main frame " << f;
        EXPECT_TRUE(stage.problems().empty()) << stage.problems().front();
        const auto clip = stage.items().find(kClipDepth);
        if (clip == stage.items().end() || clip->second.name != name) {
            reached.push_back("main frame " + std::to_string(mainFrame) + " does not show " + name);
            continue;
        }
        const kvtest::SwfTag* definition = file.definition(clip->second.characterId);
        const auto* sprite = definition ? definition->as<kvtest::SwfSprite>() : nullptr;
        // The clip's method counts frames from 1.
        reached.push_back(sprite && inClip >= 1 ? ClipFrameLabel(*sprite, uint32_t(inClip - 1)) : "no clip");
        i += 11;
    }
    return reached;
}

// The body of the clip's last script, which must stand in its last frame.
std::string ClosingScript(const kvtest::SwfSprite& clip)
{
    const auto& tags = clip.tags;
    auto script = std::find_if(tags.rbegin(), tags.rend(),
        [](const kvtest::SwfTag& t) { return t.code == kvtest::swfcode::DoAction; });
    if (script == tags.rend())
        return "none";
    const bool inLastFrame = std::none_of(tags.rbegin(), script, [](const kvtest::SwfTag& t) {
        return t.code != kvtest::swfcode::ShowFrame && t.code != kvtest::swfcode::End;
    }) && std::count_if(tags.rbegin(), script, [](const kvtest::SwfTag& t) {
        return t.code == kvtest::swfcode::ShowFrame;
    }) == 1;
    return inLastFrame ? Hex(script->body) : "not in the last frame";
}

const kvtest::SwfDoAction& FirstScript(const kvtest::SwfFile& file)
{
    return *file.tagsWithCode(kvtest::swfcode::DoAction).at(0)->as<kvtest::SwfDoAction>();
}

} // namespace

TEST(RewriteGotoActions, GotoAndPlayWithPlayBar)
{
    FActionList list;
    list.push_back(std::make_unique<FActionGotoFrame>(900));
    list.push_back(std::make_unique<FActionPlay>());
    RewriteGotoActions(list, 400, 4);
    // Target 900 is stage frame 897 behind the bar's three frames: SetTarget
    // "/", GotoFrame 5, NextFrame, Push 98 (frame 97 counted from 1), Push 1, Push "_root", GetVariable, Push
    // "c2", GetMember, Push "gotoAndPlay", CallMethod, Pop.
    EXPECT_EQ(kvtest::ActionsHex(list),
        "8B 02 00 2F 00 81 02 00 05 00 04 96 05 00 07 62 00 00 00 96 05 00 07 01 00 00 00 "
        "96 07 00 00 5F 72 6F 6F 74 00 1C 96 04 00 00 63 32 00 4E "
        "96 0D 00 00 67 6F 74 6F 41 6E 64 50 6C 61 79 00 52 17");
}

TEST(RewriteGotoActions, TargetsPerOffset)
{
    struct Case {
        uint16_t target;
        uint32_t offset;
        const char* gotoAndPush; // the GotoFrame record, NextFrame, the clip's frame from 1
        const char* clip;
    };
    const Case cases[] = {
        // Without a play bar clip k stands in main frame k + 1.
        { 0, 0, "81 02 00 00 00 04 96 05 00 07 01 00 00 00", "63 30" },
        { 399, 0, "81 02 00 00 00 04 96 05 00 07 90 01 00 00", "63 30" },
        { 400, 0, "81 02 00 01 00 04 96 05 00 07 01 00 00 00", "63 31" },
        // With a play bar clip k stands in main frame k + 4; stage frame s is
        // target s + 3, after the bar's three frames.
        { 3, 4, "81 02 00 03 00 04 96 05 00 07 01 00 00 00", "63 30" },
        { 5, 4, "81 02 00 03 00 04 96 05 00 07 03 00 00 00", "63 30" },
        { 406, 4, "81 02 00 04 00 04 96 05 00 07 04 00 00 00", "63 31" },
    };
    for (const Case& c : cases) {
        FActionList list;
        list.push_back(std::make_unique<FActionGotoFrame>(c.target));
        list.push_back(std::make_unique<FActionStop>());
        RewriteGotoActions(list, 400, c.offset);
        const std::string hex = kvtest::ActionsHex(list);
        EXPECT_EQ(hex.substr(15, std::string(c.gotoAndPush).size()), c.gotoAndPush) << c.target;
        EXPECT_NE(hex.find(std::string("00 00 ") + c.clip + " 00 4E"), std::string::npos) << c.target;
        EXPECT_NE(hex.find("67 6F 74 6F 41 6E 64 53 74 6F 70"), std::string::npos) << "gotoAndStop";
        EXPECT_EQ(hex.substr(hex.size() - 2), "07") << "the stop stays";
    }
}

TEST(MovieSplit, ShorterMoviesStayAsTheyAre)
{
    const SplitMovie movie = WriteMovie(15999, false, { 3 });
    EXPECT_TRUE(movie.file.ok()) << movie.file.problems.front();
    EXPECT_EQ(movie.file.header.frameCount, 15999);
    EXPECT_TRUE(Clips(movie.file).empty());
}

// Every rewritten go-to, with and without a play bar, reaches the frame of
// the unsplit movie it names.
TEST(MovieSplit, GotosReachTheirFramesWithAndWithoutPlayBar)
{
    const std::vector<uint16_t> targets = { 0, 1, 399, 400, 801, 12345, 15999 };
    for (bool playBar : { false, true }) {
        SCOPED_TRACE(playBar ? "with play bar" : "without play bar");
        const SplitMovie movie = WriteMovie(16000, playBar, targets);
        ASSERT_TRUE(movie.file.ok()) << movie.file.problems.front();
        EXPECT_EQ(ClipLength(), 400);
        const auto clips = Clips(movie.file);
        ASSERT_EQ(clips.size(), 40u);
        EXPECT_EQ(movie.file.header.frameCount, 41 + (playBar ? 3 : 0));
        for (const auto* clip : clips)
            EXPECT_EQ(clip->frameCount, 400);

        const auto scripts = movie.file.all<kvtest::SwfDoAction>();
        const auto gotoScript
            = std::find_if(scripts.begin(), scripts.end(), [](const kvtest::SwfDoAction* s) {
                  return s->actions.size() > 12 && s->actions[0].code == 0x8B;
              });
        ASSERT_NE(gotoScript, scripts.end());
        std::vector<std::string> expected;
        for (uint16_t target : targets)
            expected.push_back(std::string("f").append(std::to_string(target)));
        EXPECT_EQ(FollowGotos(movie.file, **gotoScript), expected);

        const auto variables = ScriptVariables(FirstScript(movie.file));
        EXPECT_EQ(variables,
            (std::map<std::string, int32_t> {
                { "islarg", 1 }, { "framenum", 400 }, { "clipnum", 40 }, { "total", 16000 } }));
    }
}

TEST(MovieSplit, PartialLastClipCarriesPlacementsAndSoundHead)
{
    const SplitMovie movie = WriteMovie(16039, false, {});
    ASSERT_TRUE(movie.file.ok()) << movie.file.problems.front();
    const auto clips = Clips(movie.file);
    ASSERT_EQ(clips.size(), 41u);
    EXPECT_EQ(clips.back()->frameCount, 39);
    const auto variables = ScriptVariables(FirstScript(movie.file));
    EXPECT_EQ(variables.at("clipnum"), 41);
    EXPECT_EQ(variables.at("total"), 400 * 40 + 39);

    // Main timeline: the first frame, then per clip its definition, the
    // swap at depth 65500 under the name c<k>, and a stop.
    const auto frames = movie.file.frames();
    ASSERT_EQ(frames.size(), 42u);
    for (size_t k = 0; k < clips.size(); ++k) {
        const auto& frame = frames[k + 1];
        const auto* place = frame.at(frame.size() - 2)->as<kvtest::SwfPlace>();
        ASSERT_TRUE(place);
        EXPECT_EQ(place->name, std::string("c").append(std::to_string(k)));
        EXPECT_EQ(place->characterId, clips[k]->id);
        EXPECT_EQ(Hex(frame.back()->body), "07 00") << "the main timeline stops";

        // Each clip starts by placing what is still on stage and every clip
        // after the first starts the sound stream again.
        const auto& tags = clips[k]->tags;
        ASSERT_GE(tags.size(), 3u);
        const auto* carried = tags[0].as<kvtest::SwfPlace>();
        ASSERT_TRUE(carried) << "clip " << k;
        EXPECT_EQ(carried->depth, 1);
        EXPECT_EQ(tags[1].code, kvtest::swfcode::SoundStreamHead);
        // Its last frame hands back to the main timeline, or stops the movie.
        EXPECT_EQ(ClosingScript(*clips[k]), k + 1 < clips.size() ? "8B 04 00 2E 2E 2F 00 06 00" : "07 00")
            << k;
    }
}

TEST(MovieSplit, LastClipCompletedByTheLastFrameStops)
{
    const SplitMovie movie = WriteMovie(16040, false, {});
    ASSERT_TRUE(movie.file.ok()) << movie.file.problems.front();
    const auto clips = Clips(movie.file);
    ASSERT_EQ(clips.size(), 40u);
    EXPECT_EQ(clips.back()->frameCount, 401);
    EXPECT_EQ(ClosingScript(*clips.back()), "07 00");
    EXPECT_EQ(ScriptVariables(FirstScript(movie.file)).at("total"), 16040);
}

// A video frame tag of a stream: its id is the stream's.
class VideoFrameTag : public FDT {
public:
    explicit VideoFrameTag(uint16_t stream)
        : FDT(stream)
    {
    }
    uint16_t TagCode() const override { return 61; }
    void Write(SWFStream&) const override { }
};

TEST(MovieSplit, VideoMovieIsSplitOnlyWhenItsStreamIsPlaced)
{
    for (bool placed : { false, true }) {
        ResetCharacterIds();
        SWFMovie movie;
        movie.SetSplit(1, 0);
        movie.AddTag(std::make_unique<VideoFrameTag>(9));
        auto place = std::make_unique<FCTPlaceObject2>(
            false, false, true, false, 1, placed ? 9 : 8, std::nullopt, nullptr, 0, std::nullopt, 0);
        FObj* placement = place.get();
        movie.AddTag(std::move(place));
        for (uint32_t f = 0; f < 16000; ++f)
            movie.AddTag(std::make_unique<FCTShowFrame>());
        EXPECT_EQ(movie.FindVideoPlacement(), placed ? placement : nullptr);
        movie.SplitVideoIntoClips();
        EXPECT_EQ(movie.FrameCount(), placed ? 41u : 16000u);
    }
    ResetCharacterIds();
}

// Branches over a rewritten go-to still land on the records they named.
TEST(RewriteGotoActions, BranchesKeepTheirTargets)
{
    FActionList alone;
    alone.push_back(std::make_unique<FActionGotoFrame>(10));
    RewriteGotoActions(alone, 400, 0);
    const int rewritten = int(ActionBytes(alone));

    FActionList list;
    list.push_back(std::make_unique<FActionNextFrame>());
    list.push_back(std::make_unique<FActionIf>(int16_t(6))); // over the go-to and the stop
    list.push_back(std::make_unique<FActionGotoFrame>(10));
    list.push_back(std::make_unique<FActionStop>());
    list.push_back(std::make_unique<FActionJump>(int16_t(-17))); // back to the first record
    list.push_back(std::make_unique<FActionJump>(int16_t(0)));
    RewriteGotoActions(list, 400, 0);
    ASSERT_EQ(list.size(), 17u);
    EXPECT_EQ(static_cast<FActionIf&>(*list[1]).Offset(), rewritten + 1);
    EXPECT_EQ(static_cast<FActionJump&>(*list[15]).Offset(), -(1 + 5 + rewritten + 1 + 5));
    EXPECT_EQ(static_cast<FActionJump&>(*list[16]).Offset(), 0);
}
