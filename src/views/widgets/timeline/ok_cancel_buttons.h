// The OK and Cancel buttons of the timeline's dialogs, translated and bound
// to the dialog's accept and reject. GUI thread only.
#pragma once

class QDialog;
class QDialogButtonBox;

namespace kv {

QDialogButtonBox* MakeOkCancelButtons(QDialog& dialog);

} // namespace kv
