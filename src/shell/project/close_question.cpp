/*
 * Words the question asked before a project closes and maps its answer to the next step.
 */
#include "shell/project/close_question.h"

#include "platform/app_services.h"
#include "platform/shown_name.h"

namespace kv {

std::string CloseQuestionText(const std::string& translatedQuestion, const std::string& title)
{
    std::string text = translatedQuestion;
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, ShownName(title));
    return text;
}

CloseStep CloseStepFor(bool modified, int answer)
{
    if (!modified)
        return CloseStep::Close;
    switch (answer) {
    case IDYES:
        return CloseStep::SaveThenClose;
    case IDNO:
        return CloseStep::DiscardThenClose;
    // Any unknown answer keeps the window open, so unsaved changes are dropped only on a clear No.
    default:
        return CloseStep::Keep;
    }
}

} // namespace kv
