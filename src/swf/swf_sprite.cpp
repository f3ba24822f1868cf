/*
 * Collects control tags into a clip, writes them as one nested record, and carries stage contents
 * from one clip to the next. The caller adds tags with AddTag, then calls FinishClip once per clip
 * in playing order with the same CarryList, and writes afterwards.
 */
#include "swf/swf_sprite.h"

#include "swf/swf_action_records.h"
#include "swf/swf_control_tags.h"
#include "swf/swf_error.h"
#include "swf/swf_place_tags.h"
#include "swf/swf_stream.h"

#include <algorithm>
#include <optional>

namespace kv {

namespace {

std::optional<uint16_t> PlacementDepth(const FObj& tag)
{
    if (auto* place = dynamic_cast<const FCTPlaceObject*>(&tag))
        return place->Depth();
    if (auto* place = dynamic_cast<const FCTPlaceObject2*>(&tag))
        return place->Depth();
    return std::nullopt;
}

std::optional<uint16_t> RemovalDepth(const FObj& tag)
{
    if (auto* remove = dynamic_cast<const FCTRemoveObject*>(&tag))
        return remove->Depth();
    if (auto* remove = dynamic_cast<const FCTRemoveObject2*>(&tag))
        return remove->Depth();
    return std::nullopt;
}

} // namespace

FDTSprite::FDTSprite()
    : FDT(NextCharacterId())
{
}

FDTSprite::~FDTSprite() = default;

void FDTSprite::AddTag(FObj* tag)
{
    if (tag->IsShowFrame())
        ++m_frameCount;
    m_tags.push_back(tag);
}

void FDTSprite::Write(SWFStream& stream) const
{
    // The count is kept in 32 bits so that this check can see an overflow; WriteWord would keep
    // just the low 16 bits.
    if (m_frameCount > 0xFFFF)
        throw SWFError("a clip of " + std::to_string(m_frameCount) + " frames is longer than 65535 frames");
    SWFStream body;
    body.WriteWord(m_characterId);
    body.WriteWord(m_frameCount);
    for (const FObj* tag : m_tags)
        tag->Write(body);
    // An End tag, code 0 without a body, closes the clip's tag list.
    body.WriteTag(0, 0, nullptr);
    WriteRecord(stream, TagCode(), body);
}

void FDTSprite::ForgetPlacement(CarryList& carry, const FObj& removal)
{
    const std::optional<uint16_t> depth = RemovalDepth(removal);
    if (!depth)
        return;
    // Tags that place nothing yield nullopt, which cannot equal the depth found above.
    auto placed = std::find_if(
        carry.begin(), carry.end(), [&](const FObj* tag) { return PlacementDepth(*tag) == depth; });
    if (placed != carry.end())
        carry.erase(placed);
}

void FDTSprite::FinishClip(CarryList& carry, bool last)
{
    if (m_closingScript)
        throw SWFError("a clip was finished twice");
    // The carried tags go in front and are then scanned with the rest, so carry must be emptied
    // first or they would be listed twice. If carry holds A at depth 1 and the clip removes depth
    // 1 and places B at depth 2, carry ends as just B.
    m_tags.insert(m_tags.begin(), carry.begin(), carry.end());
    carry.clear();
    for (FObj* tag : m_tags) {
        if (PlacementDepth(*tag))
            carry.push_back(tag);
        else
            ForgetPlacement(carry, *tag);
    }

    auto script = std::make_unique<FCTDoAction>();
    if (last) {
        script->AddAction(std::make_unique<FActionStop>());
    } else {
        // The target is switched to the parent first, so that Play acts on its timeline and not on
        // the clip's.
        script->AddAction(std::make_unique<FActionSetTarget>("../"));
        script->AddAction(std::make_unique<FActionPlay>());
    }
    auto lastFrame
        = std::find_if(m_tags.rbegin(), m_tags.rend(), [](const FObj* tag) { return tag->IsShowFrame(); });
    // base() points one past the ShowFrame found, so prev steps back onto it and the script lands
    // before it: P, S, Q, S becomes P, S, Q, script, S. A clip without a ShowFrame gets the script
    // at its start.
    const auto at = lastFrame == m_tags.rend() ? m_tags.begin() : std::prev(lastFrame.base());
    m_tags.insert(at, script.get());
    m_closingScript = std::move(script);
}

} // namespace kv
