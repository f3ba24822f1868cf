// Colorful Note (Ctrl+0): a colourful note set up in its dialog first, then
// placed with a drag on the active editing view, as notes are; the skin
// editor (Ctrl+Alt+Shift+F2, no menu). The skins are loaded when the frame
// is made.
#include "core/rtf/rtf_reader.h"
#include "dialogs/widgets/program_object_dialogs.h"
#include "dialogs/widgets/skin_editor/modif_dim2.h"
#include "objects/sdim2.h"
#include "objects/skins/dim_manager.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/command_views.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/widgets/main_frame.h"
#include "views/widgets/cam_view.h"

#include <QPointer>
#include <QTimer>

namespace kv {

namespace {

enum : int { ID_INSERT_COLOURFUL_NOTE = 32981, ID_SKIN_EDITOR = 32984 };

bool HasText(const Shap& s)
{
    return !ReadRtf(static_cast<const SDim2&>(s).rtfData).document.empty();
}

} // namespace

void InstallSkinCommands(CMainFrame& frame)
{
    LoadNoteSkins();
    CMainFrame* f = &frame;
    CommandTable& table = frame.commands();
    table.SetHandler(
        ID_INSERT_COLOURFUL_NOTE,
        [f] {
            if (CCamView* view = EditableView(f))
                view->editor().SetTool(kToolNote);
            // The dialog opens once the key or menu that asked for it is done.
            QTimer::singleShot(100, f, [frame = QPointer<CMainFrame>(f)] {
                CCamView* view = frame ? EditableView(frame.data()) : nullptr;
                if (!view)
                    return;
                ProgramObjectDialogs dialogs(frame.data());
                view->editor().BeginDialogInsert(std::make_unique<SDim2>(0, 0), kToolNote, dialogs, HasText);
                view->viewport()->setFocus();
            });
        },
        [f] {
            CCamView* view = EditableView(f);
            const bool placing = view && view->GetToolMode() == kToolNote
                && dynamic_cast<SDim2*>(view->editor().pendingObject());
            return CommandState { view != nullptr, placing };
        });
    table.SetHandler(ID_SKIN_EDITOR, [f] { RunSkinEditor(f); });
}

} // namespace kv
