// Shared look of dialogs.
#pragma once

class QWidget;

namespace kv {

// Gives the control the dialog's font in bold (weight 700); nothing when
// either is missing. GUI thread only.
void SetDialogItemBold(QWidget* dialog, QWidget* control);

} // namespace kv
