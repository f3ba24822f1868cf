// HFAction: base of the high-level actions (play, stop, go to a frame, ...)
// that turn themselves into action records, either in a button condition or
// in a frame's DoAction tag. The creator owns an action object and may
// destroy it as soon as its records have been appended.
#pragma once

namespace kv {

class ButtonCondAction;
class FCTDoAction;

class HFAction {
public:
    virtual ~HFAction() = default;
    // Appends the action's records to a button condition's list.
    virtual void AddToList(ButtonCondAction& condition) = 0;
    // Appends the action's records to a frame script.
    virtual void AddToDoAction(FCTDoAction& doAction) = 0;
};

} // namespace kv
