/*
 * Supplies the placing and removing shared by the high-level objects: both build a tag from the
 * object's current characterId and depth and append it to the frame.
 */
#include "swf/hf/hf_object.h"

#include "swf/hf/hf_stage.h"
#include "swf/swf_place_tags.h"

namespace kv {

HFObject::HFObject() = default;
HFObject::~HFObject() = default;

void HFObject::Place(HFStageFrame& frame, HFStage&)
{
    std::optional<SWFMatrix> matrix;
    if (HasMatrix())
        matrix = GetMatrix();
    frame.AddTag(std::make_unique<FCTPlaceObject2>(
        false, false, true, false, depth, characterId, std::move(matrix), nullptr, 0, std::nullopt, 0));
}

FCTRemoveObject* HFObject::RemoveFromFrame(HFStageFrame& frame, HFStage&)
{
    auto tag = std::make_unique<FCTRemoveObject>(characterId, depth);
    // Taken before the move, since the frame owns the tag afterwards.
    FCTRemoveObject* added = tag.get();
    frame.AddTag(std::move(tag));
    return added;
}

} // namespace kv
