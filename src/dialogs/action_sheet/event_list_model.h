// The event editor's list of actions without a window: the SEvents of one
// SAction as the list shows them (IF blocks indented by two blanks per
// level), the selected entry, and the edits the page offers (add, delete,
// move up and down, commit the typed text), plus the hotkey table of a
// button's actions. The page widget shows what this holds.
//
// The model edits the action it was given in place (not owned); the action
// must outlive it. GUI thread only.
#pragma once

#include "objects/s_action.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class glimpser;

// An event kind's name (translated); empty for an unknown kind.
std::string EventName(uint8_t kind);
// The list text of an event: Get URL and Goto Frame in the quoted form, IF
// and Set in the assignment form, the others their name.
std::string EventListText(const SEvent& event);
// The list texts of the events in order, indented by two blanks for every
// open IF or ELSE (an ELSE or END IF first closes one; never below 0).
std::vector<std::string> IndentedEventTexts(const std::vector<std::unique_ptr<SEvent>>& events);

// The quoted and assignment forms.
std::string QuotedForm(const std::string& name, const std::string& text);
std::string AssignmentForm(const std::string& name, const std::string& variable, const std::string& text);

// A Goto Frame number typed into the edit: its leading decimal integer (0
// for text that is no number); none when it lies outside 0 to 99998.
std::optional<int32_t> ParseGotoFrame(const std::string& text);
constexpr int32_t kMaxGotoFrame = 99998;

// The variables IF and Set can name: the variable names of the text fields
// among the document's objects, sorted; empty without a document.
std::vector<std::string> TextFieldVariables(const glimpser* document);

// The hotkey list: 14 named keys, then the characters from 32 to 125.
struct HotkeyChoice {
    std::string text; // translated
    uint16_t code = 0;
};
const std::vector<HotkeyChoice>& HotkeyChoices();
// The list position of a code; 0 ("left button") when no entry has it.
int HotkeyPosition(uint16_t code);

// The Get URL targets, by radio.
extern const char* const kUrlTargets[4];
// The default address of a new Get URL action.
extern const char* const kDefaultUrl;

class EventListModel {
public:
    explicit EventListModel(SAction& target);

    SAction& target() { return m_target; }
    const std::vector<std::unique_ptr<SEvent>>& events() const { return m_target.events; }
    std::vector<std::string> Texts() const { return IndentedEventTexts(m_target.events); }

    int selected() const { return m_selected; }
    void Select(int index); // -1: none
    SEvent* SelectedEvent();

    // Adds an event of the kind right after the selected entry (at the top
    // when none is selected) and selects it; an IF comes with its ELSE and
    // END IF after it, and stays selected. variable is the variable list's
    // current entry (IF and Set).
    void Add(uint8_t kind, const std::string& variable = {});
    // Removes the selected entry; the one above it becomes selected (the
    // first when it was the first). Nothing without a selection.
    void Delete();
    // Moves the selected entry one place; it stays selected.
    void MoveUp();
    void MoveDown();
    // Commits the editing controls into the selected event: Get URL takes the
    // text and the target (0 to 3, the radios), Goto Frame the number when it
    // is in range, IF and Set the text and the variable. False when nothing
    // was selected or the kind has nothing to commit.
    bool Update(const std::string& text, int targetRadio, const std::string& variable);

private:
    SAction& m_target;
    int m_selected = -1;
};

} // namespace kv
