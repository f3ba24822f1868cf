// The large-movie split: SWFMovie::SplitIntoClips and its helpers. See
// swf_movie_split.h for the layout of a split movie.
#include "swf/swf_movie_split.h"

#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_movie.h"
#include "swf/swf_place_tags.h"
#include "swf/swf_playbar_frames.h"
#include "swf/swf_sprite.h"
#include "swf/swf_stream.h"

#include <algorithm>
#include <string>

namespace kv {

namespace {

constexpr uint32_t kClipCount = 40;
constexpr uint16_t kShowFrameCode = 1;

uint16_t g_clipLength = 0;

std::string ClipName(uint32_t clip)
{
    std::string name = "c";
    name += std::to_string(clip);
    return name;
}

void RewriteScripts(FObj& tag, uint32_t clipLength, uint32_t frameOffset)
{
    if (auto* doAction = dynamic_cast<FCTDoAction*>(&tag))
        RewriteGotoActions(doAction->Actions(), clipLength, frameOffset);
    else if (auto* holder = dynamic_cast<FScriptHolder*>(&tag))
        for (FActionList* list : holder->ActionLists())
            RewriteGotoActions(*list, clipLength, frameOffset);
}

uint64_t RecordSize(const FActionRecord& record)
{
    SWFStream scratch;
    record.Write(scratch);
    return scratch.Size();
}

void AddVariable(FCTDoAction& script, const std::string& name, uint32_t value)
{
    script.AddAction(PushNameAndValue(name, int32_t(value)));
    script.AddAction(std::make_unique<FActionSetVariable>());
}

} // namespace

uint16_t ClipLength()
{
    return g_clipLength;
}

void RewriteGotoActions(FActionList& list, uint32_t clipLength, uint32_t frameOffset)
{
    if (clipLength == 0)
        throw SWFError("go-tos rewritten for clips of 0 frames");
    const auto isGoto = [](const auto& record) { return record->Kind() == FActionRecord::kGotoFrame; };
    const auto firstGoto = std::find_if(list.begin(), list.end(), isGoto);
    if (firstGoto == list.end())
        return;

    // Byte positions of the records before the rewrite, so that branches
    // over rewritten records can be made to land where they did.
    const size_t count = list.size();
    std::vector<uint64_t> before(count + 1, 0);
    for (size_t i = 0; i < count; ++i)
        before[i + 1] = before[i] + RecordSize(*list[i]);

    // A play after a go-to becomes part of the go-to: the clip plays on.
    bool playing = false;
    std::vector<bool> dropped(count, false);
    for (size_t i = size_t(firstGoto - list.begin()); i < count; ++i) {
        if (list[i]->Kind() == FActionRecord::kPlay) {
            dropped[i] = true;
            playing = true;
        }
    }

    // The main timeline's frame that places clip 0: after the first frame,
    // and after the play bar's three frames when there is one.
    const uint32_t firstClipFrame = frameOffset != 0 ? frameOffset : 1;
    FActionList old = std::move(list);
    list.clear();
    std::vector<uint64_t> after(count + 1, 0);
    std::vector<FActionBranch*> branches(count, nullptr);
    uint64_t position = 0;
    auto add = [&](std::unique_ptr<FActionRecord> record) {
        position += RecordSize(*record);
        list.push_back(std::move(record));
    };
    for (size_t i = 0; i < count; ++i) {
        after[i] = position;
        if (dropped[i])
            continue;
        const auto* gotoFrame = dynamic_cast<const FActionGotoFrame*>(old[i].get());
        if (!gotoFrame) {
            branches[i] = dynamic_cast<FActionBranch*>(old[i].get());
            add(std::move(old[i]));
            continue;
        }
        const uint32_t frame = StageFrameOfGotoTarget(gotoFrame->Frame(), frameOffset);
        const uint32_t clip = frame / clipLength;
        const uint32_t inClip = frame % clipLength;
        const uint32_t mainFrame = firstClipFrame + clip;
        if (mainFrame > 0xFFFF)
            throw SWFError("a go-to reaches beyond the main timeline's 65536 frames");
        // Step onto the clip's frame from the one before, so that the frame's
        // placements are made, then send the clip to the frame (the method
        // counts frames from 1).
        add(std::make_unique<FActionSetTarget>("/"));
        add(std::make_unique<FActionGotoFrame>(uint16_t(mainFrame - 1)));
        add(std::make_unique<FActionNextFrame>());
        add(std::make_unique<FActionPush>(int32_t(inClip + 1)));
        add(std::make_unique<FActionPush>(int32_t(1)));
        add(std::make_unique<FActionPush>("_root"));
        add(std::make_unique<FActionGetVariable>());
        add(std::make_unique<FActionPush>(ClipName(clip)));
        add(std::make_unique<FActionGetMember>());
        add(std::make_unique<FActionPush>(playing ? "gotoAndPlay" : "gotoAndStop"));
        add(std::make_unique<FActionCallMethod>());
        add(std::make_unique<FActionPop>());
    }
    after[count] = position;

    for (size_t i = 0; i < count; ++i) {
        FActionBranch* branch = branches[i];
        if (!branch)
            continue;
        const int64_t target = int64_t(before[i + 1]) + branch->Offset();
        const auto at
            = std::lower_bound(before.begin(), before.end(), uint64_t(std::max<int64_t>(target, 0)));
        if (target < 0 || at == before.end() || int64_t(*at) != target)
            continue; // not onto a record of this script: nothing to keep
        const int64_t offset = int64_t(after[size_t(at - before.begin())]) - int64_t(after[i] + 5);
        if (offset < -32768 || offset > 32767)
            throw SWFError("a branch over rewritten go-tos is longer than 32767 bytes");
        branch->SetOffset(int16_t(offset));
    }
}

bool SWFMovie::IsTimelineTag(uint16_t code)
{
    switch (code) {
    case 0: // End
    case 1: // ShowFrame
    case 4: // PlaceObject
    case 5: // RemoveObject
    case 12: // DoAction
    case 15: // StartSound
    case 18: // SoundStreamHead
    case 19: // SoundStreamBlock
    case 26: // PlaceObject2
    case 28: // RemoveObject2
    case 43: // FrameLabel
        return true;
    default:
        return false;
    }
}

FObj* SWFMovie::FindVideoPlacement() const
{
    constexpr uint16_t kVideoFrameCode = 61;
    std::optional<uint16_t> stream;
    for (FObj* tag : m_tags) {
        if (tag->TagCode() == kVideoFrameCode) {
            if (auto* frame = dynamic_cast<const FDT*>(tag))
                stream = frame->CharacterId();
        } else if (auto* place = dynamic_cast<const FCTPlaceObject2*>(tag)) {
            if (stream && place->HasCharacter() && place->CharacterId() == *stream)
                return tag;
        }
    }
    return nullptr;
}

void SWFMovie::SplitVideoIntoClips()
{
    if (m_frameCount >= kSplitFrameCount && FindVideoPlacement())
        SplitIntoClips();
}

template <class T> T* SWFMovie::Own(std::unique_ptr<T> tag)
{
    T* raw = tag.get();
    m_owned.push_back(std::move(tag));
    return raw;
}

void SWFMovie::SplitIntoClips()
{
    if (m_frameCount < kSplitFrameCount)
        return;
    if (m_frameCount > kMaxFrameCount)
        throw SWFError("a movie of " + std::to_string(m_frameCount) + " frames cannot be split into clips");
    const uint32_t clipLength = m_frameCount / kClipCount;
    g_clipLength = uint16_t(clipLength);

    const std::vector<FObj*> tags = std::move(m_tags);
    m_tags.clear();
    m_frameCount = 0;
    auto emit = [this](FObj* tag) {
        m_tags.push_back(tag);
        if (tag->IsShowFrame())
            ++m_frameCount;
    };

    // The first script is the first frame's DoAction; a movie without one
    // gets an empty one in front, so that every split movie has the same
    // layout and a script that receives the clip variables.
    FCTDoAction* firstScript = nullptr;
    for (FObj* tag : tags) {
        if (tag->TagCode() == kShowFrameCode)
            break;
        if ((firstScript = dynamic_cast<FCTDoAction*>(tag)))
            break;
    }

    auto* stop = Own(std::make_unique<FCTDoAction>());
    stop->AddAction(std::make_unique<FActionStop>());
    CarryList carry;
    FObj* streamHead = nullptr;
    uint32_t clipIndex = 0;
    uint32_t framesInClip = 0;
    FDTSprite* clip = Own(std::make_unique<FDTSprite>());
    size_t lastFrameAt = tags.size();
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i]->TagCode() == kShowFrameCode)
            lastFrameAt = i;

    // The first script's frame ends the main timeline's first frame. The
    // timeline tags met before it stay in the open clip, so clip 0 shows
    // them: nothing is placed in the first frame itself.
    auto startWithScript = [&](FCTDoAction& script) {
        AddVariable(script, "islarg", 1);
        AddVariable(script, "framenum", clipLength);
        emit(Own(std::make_unique<FCTShowFrame>()));
        emit(&script);
    };
    auto writeClip = [&](bool last) {
        clip->FinishClip(carry, last);
        emit(clip);
        if (clipIndex > 0)
            emit(Own(std::make_unique<FCTRemoveObject2>(kClipDepth)));
        emit(Own(std::make_unique<FCTPlaceObject2>(false, false, true, false, kClipDepth, clip->CharacterId(),
            std::nullopt, nullptr, 0, ClipName(clipIndex), 0)));
        emit(stop);
        emit(Own(std::make_unique<FCTShowFrame>()));
        ++clipIndex;
    };

    if (!firstScript) {
        firstScript = Own(std::make_unique<FCTDoAction>());
        startWithScript(*firstScript);
    }
    for (size_t i = 0; i < tags.size(); ++i) {
        FObj* tag = tags[i];
        const uint16_t code = tag->TagCode();
        RewriteScripts(*tag, clipLength, m_splitOffset);
        if (code == 18)
            streamHead = tag;
        if (tag == firstScript) {
            startWithScript(*firstScript);
            continue;
        }
        if (!IsTimelineTag(code)) {
            emit(tag);
            continue;
        }
        clip->AddTag(tag);
        if (code != kShowFrameCode || ++framesInClip < clipLength)
            continue;
        framesInClip = 0;
        const bool last = i == lastFrameAt;
        if (last) {
            AddVariable(*firstScript, "clipnum", clipIndex + 1);
            AddVariable(*firstScript, "total", clipLength * (clipIndex + 1));
        }
        writeClip(last);
        clip = Own(std::make_unique<FDTSprite>());
        if (streamHead)
            clip->AddTag(streamHead);
    }
    if (framesInClip > 0) {
        AddVariable(*firstScript, "clipnum", clipIndex + 1);
        AddVariable(*firstScript, "total", clipLength * clipIndex + framesInClip);
        writeClip(true);
    }
}

} // namespace kv
