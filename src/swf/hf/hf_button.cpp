/*
 * Collects the objects of a button's states into slots and writes them as one DefineButton2.
 * AddToFrame has the slot objects define themselves without placement, turns the slots into button
 * records in the same order, attaches the condition and places the button. The transition, key and
 * action setters share one condition, created on first use, so they must be called before
 * AddToFrame moves it into the tag.
 */
#include "swf/hf/hf_button.h"

#include "swf/hf/hf_action.h"
#include "swf/hf/hf_stage.h"
#include "swf/swf_button_cond_action.h"
#include "swf/swf_button_tags.h"
#include "swf/swf_error.h"

namespace kv {

namespace {

constexpr size_t kMaxObjectsPerState = 5;

ButtonStates StatesOf(int state)
{
    ButtonStates states;
    states.up = state == 0;
    states.over = state == 1;
    states.down = state == 2;
    states.hitTest = state == 3;
    return states;
}

} // namespace

HFButton::HFButton(StateObject up, StateObject over, StateObject down, StateObject hit)
{
    int state = 0;
    for (StateObject* object : { &up, &over, &down, &hit })
        AddSlot(std::move(*object), state++, 1);
}

HFButton::HFButton(StateObject up1, StateObject up2, StateObject over1, StateObject over2, StateObject down1,
    StateObject down2, StateObject hit1, StateObject hit2)
{
    int i = 0;
    for (StateObject* object : { &up1, &up2, &over1, &over2, &down1, &down2, &hit1, &hit2 }) {
        // Neighbouring pairs share a state: index 5, down2, gets state 5 / 2 = 2 and depth 5 % 2 =
        // 1.
        AddSlot(std::move(*object), i / 2, i % 2);
        ++i;
    }
}

HFButton::HFButton(std::vector<StateObject> up, std::vector<StateObject> over, std::vector<StateObject> down)
{
    const size_t n = up.size();
    if (n == 0 || n > kMaxObjectsPerState || over.size() != n || down.size() != n)
        throw SWFError("a button needs the same number of objects, 1 to 5, in each state");
    const std::vector<StateObject>* states[4] = { &up, &over, &down, &up };
    for (int state = 0; state < 4; ++state)
        for (size_t i = 0; i < n; ++i)
            AddSlot((*states[state])[i], state, int(n - i));
}

HFButton::~HFButton() = default;

void HFButton::AddSlot(StateObject object, int state, int depth)
{
    if (!object)
        throw SWFError("a button state needs an object");
    m_slots.push_back({ std::move(object), state, depth });
}

ButtonCondAction& HFButton::Condition()
{
    if (!m_condition)
        m_condition = std::make_unique<ButtonCondAction>();
    return *m_condition;
}

void HFButton::SetTransition(int n)
{
    Condition().SetTransition(n);
}

void HFButton::AddAction(HFAction& action, int transition)
{
    SetTransition(transition);
    action.AddToList(Condition());
}

void HFButton::SetKeyPress(uint32_t key)
{
    Condition().SetKeyPress(key);
}

void HFButton::AddToFrame(HFStageFrame& frame, HFStage& stage)
{
    if (!defined) {
        // Definitions must stand in the frame before the button that refers to them. An object in
        // several slots comes by repeatedly; a shape's defined flag keeps it from being written
        // twice.
        for (const Slot& slot : m_slots) {
            // The flag stays set, so a shape used here is no longer placed when added to a frame
            // by itself.
            slot.object->defineOnly = true;
            slot.object->AddToFrame(frame, stage);
        }
        auto tag = std::make_unique<FDTDefineButton2>(false);
        for (const Slot& slot : m_slots) {
            const HFObject& object = *slot.object;
            if (object.characterId < 0)
                throw SWFError("a button state object did not define a character");
            const SWFMatrix matrix
                = object.HasMatrix() ? object.GetMatrix().value_or(SWFMatrix()) : SWFMatrix();
            tag->AddButtonRecord(std::make_unique<FButtonRecord2>(
                StatesOf(slot.state), object.characterId, slot.depth, matrix));
        }
        // Creates an empty condition when no setter ran, so the tag is not given a null one.
        Condition();
        tag->AddCondAction(std::move(m_condition));
        characterId = tag->CharacterId();
        frame.AddTag(std::move(tag));
        defined = true;
    }
    Place(frame, stage);
}

} // namespace kv
