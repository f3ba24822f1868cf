// The translation editor (Ctrl+Alt+Shift+F1, no menu). When it closes, the
// frame shows its texts again with the new translations.
#include "platform/app_services.h"
#include "shell/commands/main_frame_commands.h"
#include "shell/commands/widgets/frame_handlers.h"
#include "shell/translation/translation_table.h"
#include "shell/widgets/main_frame.h"
#include "shell/widgets/translate_dlg.h"

namespace kv {

void InstallTranslateCommands(CMainFrame& frame)
{
    CMainFrame* f = &frame;
    frame.commands().SetHandler(ID_RETRANSLATE, [f] {
        {
            CTranslateDlg dlg(translationTable(), appServices().GetDataFolder(), f);
            dlg.exec();
        }
        f->Retranslate();
    });
}

} // namespace kv
