#include "export/loading_screen.h"

#include "core/document/glimpser.h"
#include "core/util/msglog.h"
#include "export/swf_export_state.h"
#include "objects/project_objects.h"
#include "objects/s_rect_bar.h"
#include "objects/shap_list.h"
#include "objects/shape_export.h"
#include "swf/hf/hf_shape.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_movie.h"
#include "swf/swf_place_tags.h"
#include "swf/swf_stream.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

namespace kv {

namespace {

using Tags = std::vector<std::unique_ptr<FObj>>;
using Records = std::vector<std::unique_ptr<FActionRecord>>;

constexpr int32_t kPropXScale = 2;
constexpr int32_t kPropTotalFrames = 5;
constexpr int32_t kPropVisible = 7;
constexpr int32_t kPropFramesLoaded = 12;

// Alphas of the fade's rectangles, one every second frame of the clip.
constexpr uint8_t kFadeAlphas[] = { 255, 204, 153, 102, 51 };
// The loading clip's frames at most (the loop, the fade), and the stage frame
// after them.
constexpr uint32_t kLoadingClipFrames = 2 + 2 * std::size(kFadeAlphas) + 1;
constexpr uint32_t kClipLeavesAt = kLoadingClipFrames + 1;

class FActionPrevFrame : public FActionCodeOnly {
public:
    FActionPrevFrame()
        : FActionCodeOnly(0x05)
    {
    }
};

// A clip (DefineSprite) that owns its timeline's tags.
class FDTOwnedClip : public FDT {
public:
    FDTOwnedClip()
        : FDT(NextCharacterId())
    {
    }
    void AddTag(std::unique_ptr<FObj> tag)
    {
        if (tag->IsShowFrame())
            ++m_frames;
        m_tags.push_back(std::move(tag));
    }
    void EndFrame() { AddTag(std::make_unique<FCTShowFrame>()); }
    uint16_t TagCode() const override { return 39; }
    void Write(SWFStream& stream) const override
    {
        SWFStream body;
        body.WriteWord(m_characterId);
        body.WriteWord(m_frames);
        for (const auto& tag : m_tags)
            tag->Write(body);
        body.WriteTag(0, 0, nullptr);
        WriteRecord(stream, TagCode(), body);
    }

private:
    Tags m_tags;
    uint16_t m_frames = 0;
};

// Definitions go to the main timeline (a clip may hold none), everything
// else to the clip's frame.
void SortTags(Tags tags, Tags& definitions, Tags& timeline)
{
    for (auto& tag : tags)
        (SWFMovie::IsTimelineTag(tag->TagCode()) ? timeline : definitions).push_back(std::move(tag));
}

// The object's tags as one frame would get them, sorted.
void AddSorted(HFObject& object, HFStage& stage, Tags& definitions, Tags& timeline)
{
    HFStageFrame scratch(stage);
    scratch.AddObject(object);
    SortTags(scratch.TakeTags(), definitions, timeline);
}

// A filled rectangle without outline, twips; colour 0x00BBGGRR.
std::unique_ptr<HFRectangle> FilledRectangle(
    int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint8_t alpha)
{
    auto shape = std::make_unique<HFRectangle>(x1, y1, x2, y2);
    shape->lineWidth = 0;
    shape->SetFillColor(uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), alpha);
    return shape;
}

// A small assembler of the loading scripts.
class Script {
public:
    using Value = std::variant<const char*, int32_t>;
    Script& push(std::initializer_list<Value> values)
    {
        auto record = std::make_unique<FActionPush2>();
        for (const Value& v : values)
            record->AddValue(std::holds_alternative<int32_t>(v)
                    ? std::make_unique<FActionPush>(std::get<int32_t>(v))
                    : std::make_unique<FActionPush>(std::get<const char*>(v)));
        return add(std::move(record));
    }
    template <class R, class... A> Script& op(A&&... args)
    {
        return add(std::make_unique<R>(std::forward<A>(args)...));
    }
    Script& add(std::unique_ptr<FActionRecord> record)
    {
        m_records.push_back(std::move(record));
        return *this;
    }
    // Appends the records of another script.
    Script& append(Script&& other)
    {
        for (auto& r : other.m_records)
            m_records.push_back(std::move(r));
        return *this;
    }
    size_t bytes() const { return ActionBytes(m_records); }
    Records take() { return std::move(m_records); }

private:
    Records m_records;
};

// Pushes true while fewer than `_root.loaded` percent of the main
// timeline's frames are there: framesloaded × 100 < loaded × totalframes.
void PushStillLoading(Script& s)
{
    s.push({ "_root", kPropFramesLoaded }).op<FActionGetProperty>().push({ 100 }).op<FActionMultiply>();
    s.push({ "_root" }).op<FActionGetVariable>().push({ "loaded" }).op<FActionGetMember>();
    s.push({ "_root", kPropTotalFrames }).op<FActionGetProperty>().op<FActionMultiply>();
    s.op<FActionLess>();
}

// if (still loading) { waiting } else { ready }
void IfLoading(Script& s, Script waiting, Script ready)
{
    PushStillLoading(s);
    ready.op<FActionJump>(int16_t(waiting.bytes()));
    s.op<FActionIf>(int16_t(ready.bytes()));
    s.append(std::move(ready)).append(std::move(waiting));
}

// Hides the current clip (target "") or a named one.
void Hide(Script& s, const char* target)
{
    s.push({ target, kPropVisible, 0 }).op<FActionSetProperty>();
}

bool FrameHasStop(const HFStageFrame& frame)
{
    for (const auto& tag : frame.Tags())
        if (const auto* script = dynamic_cast<const FCTDoAction*>(tag.get()))
            for (const auto& record : script->Actions())
                if (dynamic_cast<const FActionStop*>(record.get()))
                    return true;
    return false;
}

// Keeps the stage that the objects of the loading-screen scene are added to
// until the movie is written: a stage going away starts the character ids
// again.
class LoadingScreenHolder : public HFObject {
public:
    void AddToFrame(HFStageFrame&, HFStage&) override { }
    HFStage scratch;
};

bool LeftOut(const Shap& object)
{
    return object.type == SHAP_IMAGE || object.type == SHAP_BUTTON || object.type == SHAP_GROUP
        || object.type == SHAP_SOUND;
}

} // namespace

HRectClip::HRectClip(const SRectBar* bar, Point origin)
{
    if (!bar)
        return;
    const int64_t inset = int64_t(bar->lineWidth) + bar->barLineWidth;
    const int64_t x1 = std::min(bar->x1, bar->x2) + inset, x2 = std::max(bar->x1, bar->x2) - inset;
    const int64_t y1 = std::min(bar->y1, bar->y2) + inset, y2 = std::max(bar->y1, bar->y2) - inset;
    // The coordinates of a damaged file are held within 32 bits first.
    auto fit
        = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, int64_t(INT32_MIN), int64_t(INT32_MAX))); };
    if (x2 > x1 && y2 > y1) {
        left = ShapeTwips(fit(x1), origin.x);
        right = ShapeTwips(fit(x2), origin.x);
        top = ShapeTwips(fit(y1), origin.y);
        bottom = ShapeTwips(fit(y2), origin.y);
    }
    fillColour = bar->barFillColor;
    lineColour = bar->barLineColor;
    lineWidth = bar->barLineWidth;
}

void HRectClip::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    if (!defined) {
        Tags definitions, timeline;
        if (right > left && bottom > top) {
            // Drawn from the clip's own origin, so that its x scale grows
            // the bar from its left end.
            HFRectangle shape(0, 0, right - left - 1, bottom - top - 1);
            shape.lineWidth = std::clamp(lineWidth, 0, 4) * 20;
            SetShapeColours(shape, fillColour, lineColour);
            shape.depth = 1;
            AddSorted(shape, stage, definitions, timeline);
        }
        auto clip = std::make_unique<FDTOwnedClip>();
        for (auto& tag : timeline)
            clip->AddTag(std::move(tag));
        clip->EndFrame();
        for (auto& tag : definitions)
            frame.AddTag(std::move(tag));
        characterId = clip->CharacterId();
        frame.AddTag(std::move(clip));
        defined = true;
    }
    frame.AddTag(std::make_unique<FCTPlaceObject2>(false, false, true, false, depth, characterId,
        SWFMatrix(true, 0, 65536, false, 0, 0, left, top), nullptr, 0, std::string(kLoadingBarName), 0));
}

HFActionLoadingScript::HFActionLoadingScript(Form form, bool stopWhileLoading, bool resume, bool fade)
    : m_form(form)
    , m_stopWhileLoading(stopWhileLoading)
    , m_resume(resume)
    , m_fade(fade)
{
}

void HFActionLoadingScript::AddToList(ButtonCondAction&) { }

void HFActionLoadingScript::AddToDoAction(FCTDoAction& doAction)
{
    Script s, waiting, ready;
    if (m_form == Form::FrameEntry) {
        if (m_stopWhileLoading)
            waiting.op<FActionStop>();
        Hide(ready, kLoadingClipName);
        ready.op<FActionSetTarget>(kLoadingClipName).op<FActionStop>().op<FActionSetTarget>("");
    } else {
        // sbar's x scale = framesloaded × 100 / totalframes
        s.push({ kLoadingBarName, kPropXScale, "_root", kPropFramesLoaded }).op<FActionGetProperty>();
        s.push({ 100 }).op<FActionMultiply>();
        s.push({ "_root", kPropTotalFrames }).op<FActionGetProperty>().op<FActionDivide>();
        s.op<FActionSetProperty>();
        waiting.op<FActionPrevFrame>().op<FActionPlay>();
        if (m_fade) {
            ready.op<FActionPlay>();
        } else {
            Hide(ready, "");
            ready.op<FActionStop>();
        }
        if (m_resume)
            ready.push({ 0, "_parent" })
                .op<FActionGetVariable>()
                .push({ "play" })
                .op<FActionCallMethod>()
                .op<FActionPop>();
    }
    IfLoading(s, std::move(waiting), std::move(ready));
    for (auto& record : s.take())
        doAction.AddAction(std::move(record));
}

bool WantsLoadingScreen(const glimpser& project)
{
    return project.loading_screen_on == 1 && project.preload_percent > 0;
}

bool AddLoadingScreen(SwfExportState& s, glimpser& project)
{
    if (!WantsLoadingScreen(project))
        return false;
    auto holder = std::make_unique<LoadingScreenHolder>();
    Tags definitions, frame1;
    const int64_t width = project.canvas_rect.width(), height = project.canvas_rect.height();
    const int32_t w = int32_t(std::clamp<int64_t>(width * 20, 1, int64_t(1) << 29));
    const int32_t h = int32_t(std::clamp<int64_t>(height * 20, 1, int64_t(1) << 29));
    const layout_block& look = project.loading_screen;
    const uint32_t fill = Colour::fromPopupValue(look.fill_colour).value;
    const uint32_t border = Colour::fromPopupValue(look.border_colour).value;
    const int32_t bw = std::clamp(look.style, 1, 6) * 20;
    int32_t depth = 1;

    // The backdrop, as the editing view shows it: the border colour, and the
    // fill colour inside the border.
    auto back = FilledRectangle(0, 0, w - 1, h - 1, border, 255);
    back->depth = depth++;
    AddSorted(*back, s.stage, definitions, frame1);
    if (w > 2 * bw && h > 2 * bw) {
        auto inner = FilledRectangle(bw, bw, w - bw - 1, h - bw - 1, fill, 255);
        inner->depth = depth++;
        AddSorted(*inner, s.stage, definitions, frame1);
    }

    // The scene's objects, from the bottom of the drawing order up, shown
    // from the clip's first frame on.
    const SRectBar* bar = nullptr;
    if (ProjectObjects* objects = projectObjectsOf(project)) {
        auto& list = objects->Shapes().objects;
        for (const auto& object : list)
            if (object->type == SHAP_RECTBAR) {
                bar = dynamic_cast<const SRectBar*>(object.get());
                break;
            }
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const Shap& object = **it;
            if (object.scene != SCENE_LOADING || !object.visible)
                continue;
            if (LeftOut(object)) {
                msglog_add(
                    "loading screen: an object of kind %d is left out of the movie\n", int(object.type));
                continue;
            }
            std::unique_ptr<Shap> copy = object.Clone();
            copy->startTime = copy->endTime = int32_t(std::min<uint32_t>(project.start_time, INT32_MAX));
            try {
                depth += std::max(
                    1, copy->AddToMovie(s.origin.x, s.origin.y, holder->scratch, &project, depth, 0));
                SortTags(holder->scratch.GetFrame(0).TakeTags(), definitions, frame1);
            } catch (const SWFError& error) {
                // The screen goes without it; the movie itself is not at stake.
                msglog_add("loading screen: an object of kind %d is left out of the movie: %s\n",
                    int(object.type), error.what());
                holder->scratch.GetFrame(0).TakeTags();
            }
        }
    }

    HRectClip sbar(bar, s.origin);
    sbar.depth = depth++;
    AddSorted(sbar, s.stage, definitions, frame1);

    const bool fade = look.alpha != 0;
    const bool resume = !s.playbar && !FrameHasStop(s.stage.GetFrame(0));
    auto clip = std::make_unique<FDTOwnedClip>();
    for (auto& tag : frame1)
        clip->AddTag(std::move(tag));
    clip->EndFrame();
    auto loop = std::make_unique<FCTDoAction>();
    HFActionLoadingScript(HFActionLoadingScript::Form::ClipLoop, false, resume, fade).AddToDoAction(*loop);
    clip->AddTag(std::move(loop));
    clip->EndFrame();
    if (fade) {
        // The screen gives way to rectangles of its fill colour over the
        // whole canvas, each more transparent, two frames each.
        for (int32_t d = 1; d < depth; ++d)
            clip->AddTag(std::make_unique<FCTRemoveObject2>(d));
        const int32_t fadeDepth = depth;
        for (size_t i = 0; i < std::size(kFadeAlphas); ++i) {
            if (i > 0)
                clip->AddTag(std::make_unique<FCTRemoveObject2>(fadeDepth));
            auto veil = FilledRectangle(0, 0, w - 1, h - 1, fill, kFadeAlphas[i]);
            veil->depth = fadeDepth;
            Tags placement;
            AddSorted(*veil, s.stage, definitions, placement);
            for (auto& tag : placement)
                clip->AddTag(std::move(tag));
            clip->EndFrame();
            clip->EndFrame();
        }
        clip->AddTag(std::make_unique<FCTRemoveObject2>(fadeDepth));
        auto end = std::make_unique<FCTDoAction>();
        Script last;
        Hide(last, "");
        last.op<FActionStop>();
        for (auto& record : last.take())
            end->AddAction(std::move(record));
        clip->AddTag(std::move(end));
        clip->EndFrame();
    }

    // Into stage frame 0 after the stage script (the first script of the
    // movie, which the large-movie split looks for) and before the play bar.
    Tags mine = std::move(definitions);
    const uint16_t clipId = clip->CharacterId();
    mine.push_back(std::move(clip));
    mine.push_back(std::make_unique<FCTPlaceObject2>(false, false, true, false, kLoadingClipDepth, clipId,
        std::nullopt, nullptr, 0, std::string(kLoadingClipName), 0));
    auto entry = std::make_unique<FCTDoAction>();
    HFActionLoadingScript(HFActionLoadingScript::Form::FrameEntry, !s.playbar, false, false)
        .AddToDoAction(*entry);
    mine.push_back(std::move(entry));

    // A movie long enough to be split into clips places again, at each
    // clip's start, what stands on stage at the end of the clip before: the
    // screen leaves the timeline once its clip has run to its end, so that
    // it stays in the first clip.
    if (s.stage.frameCount() >= SWFMovie::kSplitFrameCount)
        s.stage.GetFrame(kClipLeavesAt).AddTag(std::make_unique<FCTRemoveObject2>(kLoadingClipDepth));

    HFStageFrame& frame0 = s.stage.GetFrame(0);
    Tags tags = frame0.TakeTags();
    auto script = std::find_if(
        tags.begin(), tags.end(), [](const auto& tag) { return dynamic_cast<FCTDoAction*>(tag.get()); });
    const auto at = script == tags.end() ? tags.begin() : script + 1;
    for (auto it = tags.begin(); it != at; ++it)
        frame0.AddTag(std::move(*it));
    for (auto& tag : mine)
        frame0.AddTag(std::move(tag));
    for (auto it = at; it != tags.end(); ++it)
        frame0.AddTag(std::move(*it));
    s.owned.push_back(std::move(holder));
    return true;
}

} // namespace kv
