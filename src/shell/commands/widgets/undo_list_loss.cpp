/*
 * Asks at most one question: the command's own when both lists are empty, or the warning with that
 * question in front of it.
 */
#include "shell/commands/widgets/undo_list_loss.h"

#include "platform/app_services.h"
#include "views/widgets/cam_view.h"

#include <string>

namespace kv {

bool ConfirmUndoListLoss(const CCamView& view, const char* question)
{
    if (!view.CanUndo() && !view.CanRedo())
        return !question || appServices().ShowMainMessageBox(question, MB_YESNO) == IDYES;
    std::string text = question ? Translated(question) + "\n\n" : std::string();
    text += Translated("This cannot be undone: the Undo and Redo lists will be emptied.");
    // The warning alone asks nothing, so Yes and No need this question.
    if (!question)
        text += "\n\n" + Translated("Do you want to continue?");
    return appServices().ShowMainMessageBox(text, MB_YESNO) == IDYES;
}

} // namespace kv
