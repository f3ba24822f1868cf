// ButtonCondAction: one condition of a button's script (the transitions and
// key press that trigger it) with its action records, as DefineButton2
// writes it. The condition owns its records.
#pragma once

#include "swf/swf_action_record.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

class SWFStream;

// The action records of one script, in order; the list owns them.
using FActionList = std::vector<std::unique_ptr<FActionRecord>>;

class ButtonCondAction {
public:
    ButtonCondAction();
    ButtonCondAction(const ButtonCondAction&) = delete;
    ButtonCondAction& operator=(const ButtonCondAction&) = delete;
    ~ButtonCondAction();

    // ORs in the condition of transition n: 1 over-down to idle, 2 idle to
    // over-down, 3 out-down to idle, 4 out-down to over-down, 5 over-down to
    // out-down, 6 release, 7 press, 8 roll out, 9 roll over. Other n change
    // nothing.
    void SetTransition(int n);
    // ORs in a key press (key code 1..127; other codes change nothing).
    void SetKeyPress(uint32_t key);
    void AddAction(std::unique_ptr<FActionRecord> record);

    FActionList& Actions() { return m_actions; }
    const FActionList& Actions() const { return m_actions; }
    uint32_t Condition() const { return m_condition; }

    // An entry that another entry follows: its size, condition, records, end.
    void Write(SWFStream& stream) const;
    // The last entry: size 0, condition, records, end.
    void WriteLast(SWFStream& stream) const;

private:
    void WriteBody(SWFStream& stream) const;

    FActionList m_actions;
    uint32_t m_condition = 0;
};

} // namespace kv
