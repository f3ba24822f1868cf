// HFObject: base of the high-level objects (shapes, bitmaps, text, buttons,
// sounds, the video stream) that define themselves once in a stage frame and
// place themselves in every frame they are added to.
//
// The tags an object appends belong to the frame; the object itself stays
// with its creator and may be destroyed as soon as it has been added.
#pragma once

#include "swf/swf_matrix.h"

#include <cstdint>
#include <optional>

namespace kv {

class FCTRemoveObject;
class HFStage;
class HFStageFrame;

class HFObject {
public:
    HFObject();
    HFObject(const HFObject&) = delete;
    HFObject& operator=(const HFObject&) = delete;
    virtual ~HFObject();

    // Appends the definition tags unless already defined (dependencies
    // first; sets characterId and defined), then, unless defineOnly, Place.
    virtual void AddToFrame(HFStageFrame& frame, HFStage& stage) = 0;
    // Appends a RemoveObject for the object's id and depth and returns it
    // (owned by the frame).
    virtual FCTRemoveObject* RemoveFromFrame(HFStageFrame& frame, HFStage& stage);
    virtual bool HasMatrix() const { return false; }
    virtual std::optional<SWFMatrix> GetMatrix() const { return std::nullopt; }

    // Appends a PlaceObject2 of the object's character at its depth, with
    // its matrix when it has one. Throws SWFError when the object has no
    // character yet or the depth does not fit 16 bits.
    void Place(HFStageFrame& frame, HFStage& stage);

    // Depth the object is placed at; the export gives each object its own.
    int32_t depth = 1;
    // Set once the definition tags have been appended; an object whose look
    // changed clears it to be defined again.
    bool defined = false;
    // Define without placing (objects used as button states).
    bool defineOnly = false;
    // Id of the main definition tag; -1 until it exists.
    int32_t characterId = -1;
};

} // namespace kv
