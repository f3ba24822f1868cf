// HFButton: a button made of high-level objects (shapes, bitmaps, caption
// outlines) shown in its up, over, down and hit-test states, with one
// condition (transitions and key) and its actions. It is written as one
// DefineButton2 and placed like any object.
//
// Three forms:
// - four objects, one per state, each at record depth 1;
// - eight objects, two per state, at depths 0 and 1;
// - n objects per state (1 to 5) for up, over and down, the up objects
//   serving again as the hit area; entry i of a state is at depth n - i, so
//   the first entry of every state is on top.
// One object may stand in several states (a shadow shared by all of them);
// the button shares ownership of its objects with whoever else holds them.
#pragma once

#include "swf/hf/hf_object.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class ButtonCondAction;
class HFAction;

class HFButton : public HFObject {
public:
    using StateObject = std::shared_ptr<HFObject>;

    // The constructors throw SWFError for a missing object or, in the third
    // form, for arrays of different sizes or a size outside 1..5.
    HFButton(StateObject up, StateObject over, StateObject down, StateObject hit);
    HFButton(StateObject up1, StateObject up2, StateObject over1, StateObject over2, StateObject down1,
        StateObject down2, StateObject hit1, StateObject hit2);
    HFButton(std::vector<StateObject> up, std::vector<StateObject> over, std::vector<StateObject> down);
    ~HFButton() override;

    // Adds transition n (1..9, see ButtonCondAction::SetTransition) to the
    // condition; other values change nothing.
    void SetTransition(int n);
    // SetTransition(transition), then appends the action's records.
    void AddAction(HFAction& action, int transition);
    // ORs a key press (1..127) into the condition.
    void SetKeyPress(uint32_t key);

    // Unless defined: defines every state object (without placing it), then
    // appends the DefineButton2 of the states and the condition, which the
    // tag takes over. Then places the button. Throws SWFError when a state
    // object did not define a character.
    void AddToFrame(HFStageFrame& frame, HFStage& stage) override;

private:
    struct Slot {
        StateObject object;
        int state; // 0 up, 1 over, 2 down, 3 hit test
        int depth;
    };

    void AddSlot(StateObject object, int state, int depth);
    ButtonCondAction& Condition();

    std::vector<Slot> m_slots;
    // Moves into the button's tag when it is defined; a later definition
    // starts with an empty condition.
    std::unique_ptr<ButtonCondAction> m_condition;
};

} // namespace kv
