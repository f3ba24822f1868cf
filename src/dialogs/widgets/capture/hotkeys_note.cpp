#include "dialogs/widgets/capture/hotkeys_note.h"

#include "platform/app_services.h"

#include <QLabel>
#include <QPushButton>

namespace kv {

QLabel* MakeNoHotkeysNote(QWidget* parent)
{
    // Two short lines, not wrapped, so that the page grows to show them whole.
    auto* note = new QLabel(TranslatedQ("The recording hotkeys are not available on this desktop.\n"
                                        "Start, pause and stop the recording in the recording window\n"
                                        "or the tray icon's menu."),
        parent);
    note->setObjectName(QStringLiteral("noHotkeys"));
    note->setVisible(false);
    return note;
}

void ShowHotkeysAvailable(bool available, QLabel* note, QPushButton* startStop, QPushButton* pauseResume)
{
    note->setVisible(!available);
    startStop->setEnabled(available);
    pauseResume->setEnabled(available);
}

} // namespace kv
