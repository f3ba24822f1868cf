// Writes the play bars of the program folder, playbar1.swf to playbar3.swf.
// An export pastes a bar's body (bytes 26 up to 4 before the end) into its
// movie's first frame, so every bar is built to fit that:
//   - "FWS", a 21-byte header (a 640 x 32 frame) and one 5-byte
//     SetBackgroundColor make up bytes 0..25;
//   - the body holds the definitions (ids 1..256), the bar placed at depth 1
//     under the name "kvbar", the scripts and three ShowFrames; a last
//     ShowFrame and End close the file;
//   - the bar sits below the canvas: its script moves it to the root's
//     `height` and stretches its track to the root's `width`.
// The bar clip loops over two frames and redraws the progress on each. Its
// buttons rewind (to the recording's first frame, stopped), play and pause
// the timeline that shows the recording: the root, or in a split movie
// (`islarg`) the clip that stands in the main timeline's current frame. The
// bar's last own frame waits until `loaded` percent of the movie is there.
// Frame numbers follow swf/swf_playbar_frames.h.
//
// The styles share the layout and differ in look: 1 dark with square keys,
// 2 light with round keys, 3 a thin black strip with green glyphs.
// Usage: make_playbars <output folder>
#include "swf/hf/hf_action.h"
#include "swf/hf/hf_button.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_action_record.h"
#include "swf/swf_button_cond_action.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_place_tags.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_playbar_tags.h"
#include "swf/swf_sprite.h"
#include "swf/swf_stream.h"

#include "platform/atomic_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kv;

// ---- A small assembler for the bar's scripts ----------------------------

class RawActions : public FActionRecord {
public:
    explicit RawActions(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    void Write(SWFStream& stream) const override
    {
        for (uint8_t b : m_bytes)
            stream.WriteByte(b);
    }

private:
    std::vector<uint8_t> m_bytes;
};

enum Op : uint8_t {
    kPrevFrame = 0x05,
    kPlay = 0x06,
    kSubtract = 0x0B,
    kMultiply = 0x0C,
    kDivide = 0x0D,
    kNot = 0x12,
    kPop = 0x17,
    kGetVariable = 0x1C,
    kSetVariable = 0x1D,
    kSetProperty = 0x23,
    kAdd2 = 0x47,
    kLess2 = 0x48,
    kGetMember = 0x4E,
    kCallMethod = 0x52,
};

// Property numbers of SetProperty.
constexpr int kPropY = 1;
constexpr int kPropXScale = 2;

class Script {
public:
    Script& op(uint8_t code)
    {
        m_bytes.push_back(code);
        return *this;
    }
    Script& push(const std::string& text)
    {
        std::vector<uint8_t> value { 0 };
        value.insert(value.end(), text.begin(), text.end());
        value.push_back(0);
        return record(0x96, value);
    }
    Script& push(int32_t n)
    {
        const uint32_t u = uint32_t(n);
        return record(0x96, { 7, uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24) });
    }
    Script& root() { return push("_root").op(kGetVariable); }
    Script& member(const std::string& name) { return push(name).op(kGetMember); }
    Script& get(const std::string& name) { return push(name).op(kGetVariable); }
    // Branches to a label defined before or after.
    Script& jump(const std::string& label) { return branch(0x99, label); }
    Script& ifTrue(const std::string& label) { return branch(0x9D, label); }
    Script& label(const std::string& name)
    {
        m_labels[name] = m_bytes.size();
        return *this;
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out = m_bytes;
        for (const auto& [at, name] : m_fixups) {
            const int32_t offset = int32_t(m_labels.at(name)) - int32_t(at + 2);
            out[at] = uint8_t(offset);
            out[at + 1] = uint8_t(offset >> 8);
        }
        return out;
    }
    std::unique_ptr<FActionRecord> record() const { return std::make_unique<RawActions>(bytes()); }

private:
    Script& record(uint8_t code, const std::vector<uint8_t>& payload)
    {
        m_bytes.push_back(code);
        m_bytes.push_back(uint8_t(payload.size()));
        m_bytes.push_back(uint8_t(payload.size() >> 8));
        m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    Script& branch(uint8_t code, const std::string& label)
    {
        record(code, { 0, 0 });
        m_fixups.emplace_back(m_bytes.size() - 2, label);
        return *this;
    }

    std::vector<uint8_t> m_bytes;
    std::map<std::string, size_t> m_labels;
    std::vector<std::pair<size_t, std::string>> m_fixups;
};

// Layout in pixels.
constexpr int kKeySize = 24;
constexpr int kKeyStep = 28;
constexpr int kTrackLeft = 92; // after three keys
constexpr int kTrackRight = 8; // margin at the right end
constexpr int kShapeWidth = 100; // track, fill and background are 100 px wide, scaled by script
// The recording's first frame in the player's 1-based frame numbers.
constexpr int kFirstRecordingFrame = int(kPlaybarFramesBefore) + 1;
// The same in the 1-based frames of clip 0 of a split movie.
constexpr int kFirstRecordingClipFrame = int(StageFrameOffset(true)) + 1;

// The bar clip's frame script: position, stretch, and the progress of the
// recording's timeline (kept in "tl" for the keys).
std::vector<uint8_t> UpdateScript()
{
    Script s;
    // w = _root.width - margins, at least 10.
    s.push("w").root().member("width").push(kTrackLeft + kTrackRight).op(kSubtract).op(kSetVariable);
    s.get("w").push(10).op(kLess2).op(kNot).ifTrue("wideEnough").push("w").push(10).op(kSetVariable);
    s.label("wideEnough");
    s.push("").push(kPropY).root().member("height").op(kSetProperty);
    s.push("bg").push(kPropXScale).root().member("width").op(kSetProperty);
    s.push("track").push(kPropXScale).get("w").op(kSetProperty);

    // cur: the stage frame shown (1 = the recording's first), cnt: stage frames.
    s.root().member("islarg").op(kNot).ifTrue("unsplit");
    s.push("c")
        .root()
        .member("_currentframe")
        .push(int32_t(kPlaybarFramesBefore) + 1)
        .op(kSubtract)
        .op(kSetVariable);
    s.push("tl").root().push("c").get("c").op(kAdd2).op(kGetMember).op(kSetVariable);
    s.push("cur").get("c").root().member("framenum").op(kMultiply);
    s.get("tl").member("_currentframe").op(kAdd2).push(1).op(kSubtract).op(kSetVariable);
    s.push("cnt").root().member("total").op(kSetVariable);
    s.jump("known");
    s.label("unsplit");
    s.push("tl").root().op(kSetVariable);
    s.push("cur")
        .root()
        .member("_currentframe")
        .push(int32_t(kPlaybarFramesBefore))
        .op(kSubtract)
        .op(kSetVariable);
    s.push("cnt")
        .root()
        .member("_totalframes")
        .push(int32_t(kPlaybarOwnFrames))
        .op(kSubtract)
        .op(kSetVariable);
    s.label("known");

    // p = (cur - 1) / max(cnt - 2, 1), within 0..1.
    s.push("d").get("cnt").push(2).op(kSubtract).op(kSetVariable);
    s.get("d").push(1).op(kLess2).op(kNot).ifTrue("dOk").push("d").push(1).op(kSetVariable);
    s.label("dOk");
    s.push("p").get("cur").push(1).op(kSubtract).get("d").op(kDivide).op(kSetVariable);
    s.get("p").push(0).op(kLess2).op(kNot).ifTrue("pLow").push("p").push(0).op(kSetVariable);
    s.label("pLow");
    s.push(1).get("p").op(kLess2).op(kNot).ifTrue("pHigh").push("p").push(1).op(kSetVariable);
    s.label("pHigh");
    s.push("fill").push(kPropXScale).get("w").get("p").op(kMultiply).op(kSetProperty);
    return s.bytes();
}

// tl.<method>()
std::vector<uint8_t> CallOnTimeline(const char* method)
{
    Script s;
    s.push(0).get("tl").push(method).op(kCallMethod).op(kPop);
    return s.bytes();
}

// Back to the recording's first frame, stopped.
std::vector<uint8_t> RewindScript()
{
    Script s;
    s.push(kFirstRecordingFrame).push(1).root().push("gotoAndStop").op(kCallMethod).op(kPop);
    s.root().member("islarg").op(kNot).ifTrue("done");
    // In a split movie clip 0 holds the stage frames from stage frame 0 on.
    s.push(kFirstRecordingClipFrame).push(1).root().member("c0").push("gotoAndStop").op(kCallMethod).op(kPop);
    s.label("done");
    return s.bytes();
}

// In the bar's last own frame: until `loaded` percent of the frames are
// there, step back one frame and play on (a loop over the last two).
std::vector<uint8_t> PreloadScript()
{
    Script s;
    s.root().member("_framesloaded").push(100).op(kMultiply);
    s.root().member("loaded").root().member("_totalframes").op(kMultiply).op(kLess2).op(kNot).ifTrue("ready");
    s.op(kPrevFrame).op(kPlay);
    s.label("ready");
    return s.bytes();
}

// ---- Looks ---------------------------------------------------------------

struct Rgba {
    uint8_t r, g, b, a = 255;
};

struct Style {
    Rgba background;
    Rgba key, keyOver, keyDown; // key faces (alpha 0: none)
    bool roundKeys;
    Rgba glyph, glyphOver;
    Rgba track, fill;
    int trackHeight;
};

const Style kStyles[3] = {
    { { 43, 43, 43 }, { 69, 69, 69 }, { 90, 90, 90 }, { 30, 30, 30 }, false, { 240, 240, 240 },
        { 255, 255, 255 }, { 16, 16, 16 }, { 60, 140, 230 }, 8 },
    { { 220, 220, 230 }, { 45, 90, 160 }, { 70, 120, 200 }, { 25, 55, 110 }, true, { 255, 255, 255 },
        { 255, 240, 200 }, { 160, 160, 170 }, { 240, 140, 30 }, 10 },
    { { 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, false, { 80, 210, 90 }, { 170, 255, 170 },
        { 40, 40, 40 }, { 80, 210, 90 }, 4 },
};

constexpr int32_t Tw(int px)
{
    return px * 20;
}

template <class S> std::shared_ptr<S> Filled(std::shared_ptr<S> shape, Rgba c)
{
    shape->lineWidth = 0;
    shape->SetFillColor(c.r, c.g, c.b, c.a);
    return shape;
}

std::shared_ptr<HFShape> Rectangle(int x1, int y1, int x2, int y2, Rgba c)
{
    return Filled(std::make_shared<HFRectangle>(Tw(x1), Tw(y1), Tw(x2) - 1, Tw(y2) - 1), c);
}

std::shared_ptr<HFShape> Polygon(std::vector<Point> px, Rgba c)
{
    for (Point& p : px)
        p = { Tw(p.x), Tw(p.y) };
    return Filled(std::make_shared<HFPolygon>(std::span<const Point>(px)), c);
}

std::shared_ptr<HFShape> KeyFace(const Style& st, Rgba c)
{
    if (st.roundKeys)
        return Filled(std::make_shared<HFCircle>(Tw(kKeySize / 2), Tw(kKeySize / 2), Tw(kKeySize / 2)), c);
    return Rectangle(0, 0, kKeySize, kKeySize, c);
}

enum class Glyph { Rewind, Play, Pause };

std::vector<std::shared_ptr<HFObject>> GlyphShapes(Glyph g, Rgba c)
{
    switch (g) {
    case Glyph::Rewind:
        return { Rectangle(6, 6, 8, 18, c), Polygon({ { 18, 6 }, { 18, 18 }, { 9, 12 } }, c) };
    case Glyph::Play:
        return { Polygon({ { 9, 6 }, { 9, 18 }, { 19, 12 } }, c) };
    case Glyph::Pause:
        return { Rectangle(7, 6, 10, 18, c), Rectangle(14, 6, 17, 18, c) };
    }
    return {};
}

std::shared_ptr<HFButton> Key(const Style& st, Glyph g, std::vector<uint8_t> script)
{
    auto glyph = GlyphShapes(g, st.glyph);
    auto glyphOver = GlyphShapes(g, st.glyphOver);
    auto state = [&](std::vector<std::shared_ptr<HFObject>> glyphs, Rgba face) {
        glyphs.push_back(KeyFace(st, face));
        return glyphs;
    };
    auto key = std::make_shared<HFButton>(
        state(glyph, st.key), state(glyphOver, st.keyOver), state(glyph, st.keyDown));
    struct Raw : HFAction {
        std::vector<uint8_t> bytes;
        void AddToList(ButtonCondAction& c) override { c.AddAction(std::make_unique<RawActions>(bytes)); }
        void AddToDoAction(FCTDoAction&) override { }
    } action;
    action.bytes = std::move(script);
    key->AddAction(action, 6); // on release
    return key;
}

// ---- The bar movie -------------------------------------------------------

// Places a character at (x, y) pixels under a name.
std::unique_ptr<FObj> Place(int depth, int32_t id, int x, int y, const char* name)
{
    return std::make_unique<FCTPlaceObject2>(false, false, true, false, depth, id,
        SWFMatrix(false, 0x10000, 0x10000, false, 0, 0, Tw(x), Tw(y)), nullptr, 0, std::string(name), 0);
}

// `height`: the bar's height in pixels, as the export reserves it below the movie.
bool WriteBar(const std::filesystem::path& path, const Style& st, int height)
{
    HFStage stage;
    stage.rate = 10;
    stage.version = 7;
    stage.width = Tw(640);
    stage.height = Tw(height);
    HFStageFrame& first = stage.GetFrame(0);
    first.SetBackgroundColor(0x000000);

    const int keyTop = (height - kKeySize) / 2;
    const int trackTop = (height - st.trackHeight) / 2;
    auto background = Rectangle(0, 0, kShapeWidth, height, st.background);
    auto track = Rectangle(0, 0, kShapeWidth, st.trackHeight, st.track);
    auto fill = Rectangle(0, 0, kShapeWidth, st.trackHeight, st.fill);
    auto rewind = Key(st, Glyph::Rewind, RewindScript());
    auto play = Key(st, Glyph::Play, CallOnTimeline("play"));
    auto pause = Key(st, Glyph::Pause, CallOnTimeline("stop"));
    const std::vector<std::shared_ptr<HFObject>> parts { background, track, fill, rewind, play, pause };
    for (const auto& part : parts) {
        part->defineOnly = true;
        const size_t before = first.Tags().size();
        first.AddObject(*part);
        // A button places itself whatever defineOnly says: take that
        // placement back, the bar clip places the keys.
        auto tags = first.TakeTags();
        if (tags.size() > before && dynamic_cast<FCTPlaceObject2*>(tags.back().get()))
            tags.pop_back();
        for (auto& tag : tags)
            first.AddTag(std::move(tag));
    }

    std::vector<std::unique_ptr<FObj>> clipTags; // a clip does not own its tags
    auto add = [&](std::unique_ptr<FObj> tag) {
        clipTags.push_back(std::move(tag));
        return clipTags.back().get();
    };
    // Scripts reach clips, not shapes: the parts they stretch are wrapped in
    // one-frame clips.
    auto wrap = [&](const HFShape& shape) {
        auto wrapper = std::make_unique<FDTSprite>();
        wrapper->AddTag(add(Place(1, shape.characterId, 0, 0, "s")));
        wrapper->AddTag(add(std::make_unique<FCTShowFrame>()));
        const int32_t id = wrapper->CharacterId();
        first.AddTag(std::move(wrapper));
        return id;
    };
    const int32_t backgroundClip = wrap(*background);
    const int32_t trackClip = wrap(*track);
    const int32_t fillClip = wrap(*fill);

    // The bar clip: two frames, each redrawing the progress.
    auto clip = std::make_unique<FDTSprite>();
    clip->AddTag(add(Place(1, backgroundClip, 0, 0, "bg")));
    clip->AddTag(add(Place(2, trackClip, kTrackLeft, trackTop, "track")));
    clip->AddTag(add(Place(3, fillClip, kTrackLeft, trackTop, "fill")));
    clip->AddTag(add(Place(4, rewind->characterId, 4, keyTop, "rewind")));
    clip->AddTag(add(Place(5, play->characterId, 4 + kKeyStep, keyTop, "play")));
    clip->AddTag(add(Place(6, pause->characterId, 4 + 2 * kKeyStep, keyTop, "pause")));
    auto update = std::make_unique<FCTDoAction>();
    update->AddAction(std::make_unique<RawActions>(UpdateScript()));
    FObj* updateTag = add(std::move(update));
    for (int frame = 0; frame < 2; ++frame) {
        clip->AddTag(updateTag);
        clip->AddTag(add(std::make_unique<FCTShowFrame>()));
    }
    const int32_t clipId = clip->CharacterId();
    first.AddTag(std::move(clip));
    first.AddTag(Place(1, clipId, 0, 0, "kvbar"));

    // Frames 1 and 2 of the bar hold nothing more; the third waits for the
    // movie to load. Frame 3 of the stage is the file's closing frame.
    auto preload = std::make_unique<FCTDoAction>();
    preload->AddAction(std::make_unique<RawActions>(PreloadScript()));
    stage.GetFrame(2).AddTag(std::move(preload));
    stage.GetFrame(kPlaybarOwnFrames);

    const FileResult written = stage.WriteMovie(path);
    if (!written) {
        std::fprintf(stderr, "make_playbars: %s\n", written.error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_playbars <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (int style = 1; style <= kv::GetPlaybarCount(); ++style) {
        const auto path = folder / kv::GetPlaybarFileName(style);
        if (!WriteBar(path, kStyles[style - 1], kv::GetPlaybarHeight(style)))
            return 1;
        // Every bar must be one the export accepts.
        if (!kv::LoadPlaybarBody(folder, style)) {
            std::fprintf(stderr, "make_playbars: %s does not have the layout of a play bar\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
