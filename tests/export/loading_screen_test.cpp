// The loading screen of exported movies: it leaves every frame of the movie
// as it was, its scripts wait for the loaded share and then let the movie
// play, and the browser player shows it while the movie is only partly there.
#include "export/loading_screen.h"

#include "core/imaging/act_palette.h"
#include "export_runs.h"
#include "export_test_project.h"
#include "objects/s_action.h"
#include "objects/s_rect_bar.h"
#include "objects/s_text.h"
#include "support/swf_oracles.h"
#include "support/swf_reader.h"
#include "support/temp_dir.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_playbar_tags.h"
#include "swf/swf_stream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <variant>

namespace kv {
namespace {

using kvtest::SwfFile;
using kvtest::SwfTag;
namespace code = kvtest::swfcode;

constexpr int kW = 160, kH = 120;
// Loading-screen colours, 0x00BBGGRR.
constexpr uint32_t kFill = 0x00FFFF; // yellow
constexpr uint32_t kBorder = 0xFF00FF; // magenta
constexpr uint32_t kBar = 0x00C000; // green

// A recorded project with a loading screen of the default kind: a loading
// bar and its caption in the loading-screen scene; a movie-scene rectangle
// besides.
kvtest::SyntheticProject projectWithLoadingScreen(int frames, int playbar, bool fade, uint32_t seed = 7)
{
    kvtest::SyntheticProject p(kW, kH, kvtest::paletteColours());
    p.addRandomFrames(frames, seed);
    p.doc->control_bar_style = uint8_t(playbar);
    p.doc->loading_screen_on = 1;
    p.doc->preload_percent = 60;
    p.doc->loading_screen.fill_colour = Colour { kFill }.toPopupValue(255);
    p.doc->loading_screen.border_colour = Colour { kBorder }.toPopupValue(255);
    p.doc->loading_screen.style = 3;
    p.doc->loading_screen.alpha = fade ? 1 : 0;
    const Rect& c = p.doc->canvas_rect;

    auto bar = std::make_unique<SRectBar>(0, 1000);
    bar->scene = SCENE_LOADING;
    bar->x1 = c.left + 20, bar->y1 = c.top + 60, bar->x2 = c.left + 140, bar->y2 = c.top + 80;
    bar->lineWidth = 2;
    bar->fillColor = 0xFFFFFFFF;
    bar->lineColor = 0x000000FF;
    bar->barFillColor = Colour { kBar }.toPopupValue(255);
    bar->barLineWidth = 0;
    auto caption = std::make_unique<SText>(0, 1000);
    caption->scene = SCENE_LOADING;
    caption->text = "Loading...";
    caption->x1 = c.left + 20, caption->y1 = c.top + 30, caption->x2 = c.left + 140, caption->y2 = c.top + 55;
    auto inMovie = std::make_unique<SRect>(0, 2000);
    inMovie->x1 = c.left + 5, inMovie->y1 = c.top + 5, inMovie->x2 = c.left + 30, inMovie->y2 = c.top + 30;
    auto& list = kvtest::testObjects(*p.doc).shapes.objects;
    list.push_back(std::move(caption));
    list.push_back(std::move(bar));
    list.push_back(std::move(inMovie));
    return p;
}

// The whole export (copy, stop flags, image pass, movie) with a default
// job's options, as recorded blocks or as a screen-video stream.
SwfFile exported(kvtest::SyntheticProject& p, const std::filesystem::path& out, bool screenVideo = false)
{
    WorkerJob job;
    job.project = p.doc.get();
    job.options.outputPath = out;
    job.options.palette = builtin_palette_windows();
    job.options.screenVideo = screenVideo;
    const ExportResult r = ExportSwf(job);
    EXPECT_TRUE(r.ok()) << r.error;
    SwfFile file = kvtest::readSwfFile(out.string());
    EXPECT_TRUE(file.ok()) << (file.problems.empty() ? "" : file.problems.front());
    return file;
}

bool SameTag(const SwfTag& a, const SwfTag& b)
{
    return a.code == b.code && a.body == b.body;
}

const kvtest::SwfSprite* SpriteOf(const SwfFile& file, uint16_t id)
{
    const SwfTag* def = file.definition(id);
    return def ? def->as<kvtest::SwfSprite>() : nullptr;
}

// Exported with and without the loading screen: the movie with it holds the
// other's tags unchanged and in order, the loading screen's own tags in one
// run in the first frame after the first script, and as many frames.
TEST(LoadingScreen, AddsNoFrameAndLeavesEveryTagOfTheMovieAsItWas)
{
    kvtest::ScopedTestObjects objects;
    act_palette_select("windows");
    kvtest::TempDir dir;
    struct Case {
        const char* name;
        int playbar;
        bool fade;
        bool video;
        int clipFrames;
    } cases[] = { { "no bar", 0, false, false, 2 }, { "bar 2, fade", 2, true, false, 13 },
        { "screen video, bar 1", 1, false, true, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::SyntheticProject p = projectWithLoadingScreen(12, c.playbar, c.fade);
        const SwfFile with = exported(p, dir.path() / "with.swf", c.video);
        p.doc->loading_screen_on = 0;
        const SwfFile without = exported(p, dir.path() / "without.swf", c.video);
        ASSERT_FALSE(without.tags.empty());
        EXPECT_EQ(with.header.frameCount, without.header.frameCount);
        EXPECT_EQ(with.frames().size(), without.frames().size());

        // The run: after the first DoAction, as long as the tags differ.
        size_t at = 0;
        while (at < without.tags.size() && without.tags[at].code != code::DoAction)
            ++at;
        ASSERT_LT(at, without.tags.size());
        ++at;
        const size_t added = with.tags.size() - without.tags.size();
        ASSERT_GT(added, 0u);
        for (size_t i = 0; i < without.tags.size(); ++i)
            ASSERT_TRUE(SameTag(with.tags[i < at ? i : i + added], without.tags[i])) << "tag " << i;
        std::vector<const SwfTag*> run;
        for (size_t i = at; i < at + added; ++i) {
            ASSERT_NE(with.tags[i].code, code::ShowFrame);
            run.push_back(&with.tags[i]);
        }
        // Its placement of the clip, above everything, and the frame's check last.
        ASSERT_GE(run.size(), 3u);
        EXPECT_EQ(run.back()->code, code::DoAction);
        const kvtest::SwfPlace* place = run[run.size() - 2]->as<kvtest::SwfPlace>();
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->name.value_or(""), kLoadingClipName);
        EXPECT_EQ(place->depth, kLoadingClipDepth);
        const kvtest::SwfSprite* clip = SpriteOf(with, place->characterId.value_or(0));
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frameCount, c.clipFrames);

        // In the clip: the backdrop, the bar's frame and caption, and "sbar"
        // at the bar's inner left, scaled to nothing; the loop script in its
        // second frame.
        std::vector<const kvtest::SwfPlace*> placed;
        std::vector<size_t> scriptsAtFrame;
        size_t frame = 0;
        for (const SwfTag& t : clip->tags) {
            if (t.code == code::ShowFrame)
                ++frame;
            if (t.code == code::DoAction)
                scriptsAtFrame.push_back(frame);
            if (const auto* pl = t.as<kvtest::SwfPlace>(); pl && frame == 0)
                placed.push_back(pl);
        }
        ASSERT_GE(placed.size(), 5u); // two backdrop rectangles, the bar, some words, sbar
        const kvtest::SwfPlace* sbar = placed.back();
        EXPECT_EQ(sbar->name.value_or(""), kLoadingBarName);
        ASSERT_TRUE(sbar->matrix.has_value());
        EXPECT_EQ(sbar->matrix->scaleX, 0);
        EXPECT_EQ(sbar->matrix->translateX, (20 + 2) * 20);
        EXPECT_EQ(sbar->matrix->translateY, (60 + 2) * 20);
        ASSERT_FALSE(scriptsAtFrame.empty());
        EXPECT_EQ(scriptsAtFrame.front(), 1u);
        if (c.fade) {
            EXPECT_EQ(scriptsAtFrame.back(), 12u);
        }
        // Every character the clip places is defined before the clip.
        const SwfTag* clipDefinition = with.definition(*place->characterId);
        for (const SwfTag& t : clip->tags)
            if (const auto* pl = t.as<kvtest::SwfPlace>(); pl && pl->characterId) {
                const SwfTag* def = with.definition(*pl->characterId);
                ASSERT_NE(def, nullptr);
                EXPECT_LT(def->offset, clipDefinition->offset);
            }
    }
}

// A movie long enough to be split into clips: the split places again, at a
// clip's start, what stood on stage at the end of the clip before; the
// loading screen stands in the first clip only.
TEST(LoadingScreen, InAMovieSplitIntoClipsStandsInTheFirstClipOnly)
{
    kvtest::ScopedTestObjects objects;
    act_palette_select("windows");
    kvtest::TempDir dir;
    kvtest::SyntheticProject p = projectWithLoadingScreen(20, 0, true);
    p.addFrame({ 1599900, { { { 0, 0, kW, kH }, 1000 } } });
    const SwfFile file = exported(p, dir.path() / "long.swf");
    const auto clips = file.all<kvtest::SwfSprite>();
    ASSERT_GE(clips.size(), 40u) << "not split";

    std::vector<const kvtest::SwfSprite*> holding;
    for (const kvtest::SwfSprite* clip : clips)
        for (const SwfTag& t : clip->tags)
            if (const auto* place = t.as<kvtest::SwfPlace>(); place && place->depth == kLoadingClipDepth)
                holding.push_back(clip);
    ASSERT_EQ(holding.size(), 1u);
    const kvtest::SwfSprite* first = nullptr;
    for (const kvtest::SwfPlace* place : file.all<kvtest::SwfPlace>())
        if (place->name.value_or("") == "c0")
            first = SpriteOf(file, place->characterId.value_or(0));
    EXPECT_EQ(holding[0], first);
    bool removed = false;
    for (const SwfTag& t : first->tags)
        if (const auto* remove = t.as<kvtest::SwfRemove>())
            removed |= remove->depth == kLoadingClipDepth;
    EXPECT_TRUE(removed);
}

// A project without a loading screen, or whose loading percentage is 0
// ("Add Loading screen" unticked), gets none.
TEST(LoadingScreen, OnlyWhenTheProjectHasOneAndALoadingPercentage)
{
    glimpser project;
    struct Case {
        uint8_t on;
        int32_t percent;
        bool wanted;
    } cases[] = { { 1, 60, true }, { 1, 100, true }, { 0, 60, false }, { 1, 0, false } };
    for (const Case& c : cases) {
        project.loading_screen_on = c.on;
        project.preload_percent = c.percent;
        EXPECT_EQ(WantsLoadingScreen(project), c.wanted) << int(c.on) << " " << c.percent;
    }
}

// ---- A small AVM1 machine for the loading scripts ------------------------

struct Machine {
    int framesLoaded = 0, totalFrames = 1, loaded = 0;
    std::vector<std::string> effects;

    using Value = std::variant<double, std::string>;
    std::vector<Value> stack;
    std::string target; // SetTarget's

    Value pop()
    {
        if (stack.empty()) {
            effects.push_back("stack underflow");
            return 0.0;
        }
        Value v = stack.back();
        stack.pop_back();
        return v;
    }
    double num(const Value& v)
    {
        if (const double* d = std::get_if<double>(&v))
            return *d;
        effects.push_back("not a number: " + std::get<std::string>(v));
        return NAN;
    }
    std::string str(const Value& v)
    {
        if (const std::string* s = std::get_if<std::string>(&v))
            return *s;
        return std::to_string(std::get<double>(v));
    }
    static std::string fmt(double v)
    {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return b;
    }

    void run(HFAction& action)
    {
        FCTDoAction script;
        action.AddToDoAction(script);
        SWFStream out;
        for (const auto& record : script.Actions())
            record->Write(out);
        const std::vector<uint8_t> b = out.ToBytes();
        size_t pc = 0;
        while (pc < b.size()) {
            const uint8_t op = b[pc++];
            uint16_t len = 0;
            if (op >= 0x80) {
                len = uint16_t(b[pc] | b[pc + 1] << 8);
                pc += 2;
            }
            const size_t next = pc + len;
            auto branch = [&] { return int16_t(uint16_t(b[pc] | b[pc + 1] << 8)); };
            auto self = [&] { return target.empty() ? std::string("this") : target; };
            switch (op) {
            case 0x96: // Push
                for (size_t i = pc; i < next;) {
                    const uint8_t type = b[i++];
                    if (type == 0) {
                        std::string s;
                        while (b[i])
                            s += char(b[i++]);
                        ++i;
                        stack.push_back(s);
                    } else if (type == 7) {
                        stack.push_back(double(
                            int32_t(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | uint32_t(b[i + 3]) << 24)));
                        i += 4;
                    } else {
                        effects.push_back("push type " + std::to_string(type));
                        return;
                    }
                }
                break;
            case 0x1C: { // GetVariable
                const std::string name = str(pop());
                stack.push_back(name == "_root" || name == "_parent" ? Value("obj:" + name) : Value(NAN));
                break;
            }
            case 0x4E: { // GetMember
                const std::string name = str(pop());
                const std::string object = str(pop());
                stack.push_back(
                    object == "obj:_root" && name == "loaded" ? Value(double(loaded)) : Value(NAN));
                break;
            }
            case 0x22: { // GetProperty
                const int index = int(num(pop()));
                const std::string t = str(pop());
                if (t != "_root")
                    effects.push_back("property of " + t);
                stack.push_back(index == 12 ? double(framesLoaded) : index == 5 ? double(totalFrames) : NAN);
                break;
            }
            case 0x23: { // SetProperty
                const double v = num(pop());
                const int index = int(num(pop()));
                effects.push_back("set " + str(pop()) + "." + std::to_string(index) + "=" + fmt(v));
                break;
            }
            case 0x0C:
                stack.push_back(num(pop()) * num(pop()));
                break;
            case 0x0D: { // Divide: b / a
                const double a = num(pop());
                stack.push_back(num(pop()) / a);
                break;
            }
            case 0x0F: { // Less: b < a
                const double a = num(pop());
                stack.push_back(num(pop()) < a ? 1.0 : 0.0);
                break;
            }
            case 0x9D: // If
                if (num(pop()) != 0)
                    pc = size_t(int64_t(next) + branch()), len = 0;
                break;
            case 0x99: // Jump
                pc = size_t(int64_t(next) + branch()), len = 0;
                break;
            case 0x8B: // SetTarget
                target = std::string(reinterpret_cast<const char*>(&b[pc]));
                break;
            case 0x06:
                effects.push_back("play " + self());
                break;
            case 0x07:
                effects.push_back("stop " + self());
                break;
            case 0x05:
                effects.push_back("prevFrame " + self());
                break;
            case 0x52: { // CallMethod
                const std::string method = str(pop());
                const std::string object = str(pop());
                const int args = int(num(pop()));
                for (int i = 0; i < args; ++i)
                    pop();
                effects.push_back("call " + object.substr(4) + "." + method);
                stack.push_back(NAN);
                break;
            }
            case 0x17:
                pop();
                break;
            default:
                effects.push_back("unknown action " + std::to_string(op));
                return;
            }
            if (len)
                pc = next;
        }
        if (!stack.empty())
            effects.push_back("left on the stack: " + std::to_string(stack.size()));
        if (!target.empty())
            effects.push_back("target left at " + target);
    }
};

using Form = HFActionLoadingScript::Form;

// What each script does at a share loaded: the same test as the play bar's
// wait (frames loaded × 100 against loaded × total frames, no rounding).
TEST(HFActionLoadingScript, WaitsForTheLoadedShareThenHidesTheScreenAndPlays)
{
    struct Case {
        const char* name;
        Form form;
        bool stopWhileLoading, resume, fade;
        int framesLoaded, totalFrames, loaded;
        std::vector<std::string> effects;
    } cases[] = {
        { "first frame, no bar, loading", Form::FrameEntry, true, false, false, 3, 10, 50, { "stop this" } },
        { "first frame, no bar, loaded", Form::FrameEntry, true, false, false, 5, 10, 50,
            { "set kvload.7=0", "stop kvload" } },
        { "first frame, bar, loading", Form::FrameEntry, false, false, false, 1, 3, 34, {} },
        { "first frame, bar, just not there", Form::FrameEntry, false, false, false, 99, 100, 100, {} },
        { "clip, loading", Form::ClipLoop, false, true, false, 1, 3, 34,
            { "set sbar.2=33.3333", "prevFrame this", "play this" } },
        { "clip, loaded, resumes", Form::ClipLoop, false, true, false, 6, 10, 60,
            { "set sbar.2=60", "set .7=0", "stop this", "call _parent.play" } },
        { "clip, loaded, bar plays on", Form::ClipLoop, false, false, false, 10, 10, 100,
            { "set sbar.2=100", "set .7=0", "stop this" } },
        { "clip, loaded, fades", Form::ClipLoop, false, true, true, 7, 10, 60,
            { "set sbar.2=70", "play this", "call _parent.play" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HFActionLoadingScript script(c.form, c.stopWhileLoading, c.resume, c.fade);
        Machine m;
        m.framesLoaded = c.framesLoaded;
        m.totalFrames = c.totalFrames;
        m.loaded = c.loaded;
        m.run(script);
        EXPECT_EQ(m.effects, c.effects);
    }
}

// ---- In the browser player ---------------------------------------------

QRgb Rgb(uint32_t bgr)
{
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

bool Near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24
        && std::abs(qBlue(a) - qBlue(b)) < 24;
}

struct LoadingRun {
    bool ok = false;
    std::string error;
    std::vector<QImage> shots, during;
    qint64 sentBeforeLoaded = 0, size = 0;
};

LoadingRun playSlowly(const std::filesystem::path& swf, int height, const std::vector<std::string>& extra,
    const std::filesystem::path& out)
{
    std::vector<std::string> args = { "--swf", swf.string(), "--width", std::to_string(kW), "--height",
        std::to_string(height), "--out", out.string() };
    args.insert(args.end(), extra.begin(), extra.end());
    // A browser that died or stopped loading the page (not a wrong
    // picture, which the caller checks) gets two more tries.
    kvtest::ProcessResult p = kvtest::runWebScript("loading_page.mjs", args);
    for (int retry = 0; retry < 2 && !p.ok() && p.started; ++retry)
        p = kvtest::runWebScript("loading_page.mjs", args);
    LoadingRun r;
    r.error = p.err;
    if (!p.ok())
        return r;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(p.out)).object();
    for (const QJsonValue& v : o["shots"].toArray())
        r.shots.push_back(QImage(v.toString()).convertToFormat(QImage::Format_RGB32));
    for (const QJsonValue& v : o["during"].toArray())
        r.during.push_back(QImage(v.toString()).convertToFormat(QImage::Format_RGB32));
    r.sentBeforeLoaded = o["sentBeforeLoaded"].toInteger();
    r.size = o["size"].toInteger();
    r.ok = true;
    return r;
}

// The bar's inner rectangle spans x 22..138 and y 62..78 of the canvas: the
// share that arrived is green from its left end, the rest shows the bar
// object's own white.
constexpr int kBarLeft = 22, kBarRight = 138;
int GreenBarLength(const QImage& shot)
{
    int n = 0;
    for (int x = kBarLeft; x < kBarRight; ++x)
        n += Near(shot.pixel(x, 70), Rgb(kBar));
    return n;
}

// Whether the loading screen's colours are gone from the canvas.
bool LoadingScreenGone(const QImage& shot)
{
    int loadingPixels = 0;
    for (int y = 0; y < kH; y += 4)
        for (int x = 0; x < kW; x += 4)
            loadingPixels += Near(shot.pixel(x, y), Rgb(kFill)) || Near(shot.pixel(x, y), Rgb(kBorder));
    return loadingPixels < 40;
}

// A movie whose transfer broke off part way stays on its loading screen,
// with the bar at the share that came; the whole movie sent slowly shows its
// recording once it is there. The player used here fetches the whole file
// before it starts a movie, so "part way" is a transfer that ended early.
// When the share is met only after the first frame (here a timeline action
// in that frame lowers `loaded` to 0), the screen's own loop fades it out
// and the movie plays.
TEST(LoadingScreen, ShowsInTheBrowserPlayerWhileTheMovieIsPartlyThereThenPlays)
{
    KV_SKIP_WITHOUT_WEB_CHECKS();
    kvtest::ScopedTestObjects objects;
    act_palette_select("windows");
    kvtest::TempDir dir;
    struct Case {
        const char* name;
        int playbar;
        bool lowerLoaded;
    } cases[] = { { "no-bar", 0, false }, { "bar1", 1, false }, { "met-later", 0, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case whose screen goes away fades it out.
        kvtest::SyntheticProject p = projectWithLoadingScreen(60, c.playbar, c.lowerLoaded, 11);
        if (c.lowerLoaded) {
            auto flag = std::make_unique<SAction>();
            flag->kind = ACTION_EVENTS;
            flag->time = 0;
            auto set = std::make_unique<SEvent>();
            set->kind = EVENT_SET;
            set->text1 = "0";
            set->text2 = "loaded";
            flag->events.push_back(std::move(set));
            kvtest::testObjects(*p.doc).markers.push_back(std::move(flag));
        }
        const std::filesystem::path swf = dir.path() / (std::string(c.name) + ".swf");
        exported(p, swf);
        const int size = int(std::filesystem::file_size(swf));
        const int height = kH + (c.playbar ? GetPlaybarHeight(c.playbar) : 0);
        const std::filesystem::path keep = kvtest::keptShots("loading-screen");
        const std::filesystem::path shots = keep.empty() ? dir.path() / "shots" : keep;

        // Cut after 40 % of the bytes.
        const LoadingRun cut = playSlowly(swf, height,
            { "--rate", std::to_string(size / 12), "--cut", std::to_string(size * 2 / 5), "--shot", "600",
                "--shot", "1800" },
            shots / ("cut-" + std::string(c.name)));
        ASSERT_TRUE(cut.ok) << cut.error;
        ASSERT_EQ(cut.shots.size(), 2u);
        if (c.lowerLoaded) {
            EXPECT_TRUE(LoadingScreenGone(cut.shots[1]));
            continue;
        }
        for (const QImage& shot : cut.shots) {
            EXPECT_TRUE(Near(shot.pixel(1, kH / 2), Rgb(kBorder))) << std::hex << shot.pixel(1, kH / 2);
            EXPECT_TRUE(Near(shot.pixel(8, kH / 2), Rgb(kFill))) << std::hex << shot.pixel(8, kH / 2);
            EXPECT_TRUE(Near(shot.pixel(80, 98), Rgb(kFill)));
            const int green = GreenBarLength(shot);
            EXPECT_GT(green, 5);
            EXPECT_LT(green, (kBarRight - kBarLeft) * 2 / 3);
        }

        // The whole movie, over about two seconds.
        const LoadingRun full = playSlowly(swf, height,
            { "--rate", std::to_string(size / 20 + 1), "--during", "900", "--shot", "1500" },
            shots / ("full-" + std::string(c.name)));
        ASSERT_TRUE(full.ok) << full.error;
        ASSERT_EQ(full.shots.size(), 1u);
        ASSERT_EQ(full.during.size(), 1u);
        EXPECT_EQ(full.sentBeforeLoaded, full.size);
        EXPECT_TRUE(LoadingScreenGone(full.shots[0]));
    }
}

} // namespace
} // namespace kv
