// What closing a project window does: the question asked when its project
// has unsaved changes, and what each answer leads to. Plain decisions; the
// project window carries them out.
#pragma once

#include <string>

namespace kv {

// The question's source text; "%s" stands for the window's title.
inline constexpr const char* kCloseQuestion = "Save changes to Kelvaro document \"%s\" before closing?";

// The translated question with the title in place of its first "%s" (the
// title is inserted as plain text, never read as a format).
std::string CloseQuestionText(const std::string& translatedQuestion, const std::string& title);

enum class CloseStep {
    Close, // nothing to save: the window closes
    SaveThenClose, // Yes: save the window's own project; it closes only when that succeeded
    DiscardThenClose, // No: forget the unsaved changes (and a new recording's files)
    Keep, // Cancel or the box closed: the window and every other one stay
};

// modified: the project has unsaved changes; answer: the box's IDYES, IDNO
// or anything else (ignored when nothing is modified).
CloseStep CloseStepFor(bool modified, int answer);

} // namespace kv
