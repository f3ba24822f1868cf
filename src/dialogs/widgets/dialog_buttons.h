// The OK (default) and Cancel buttons at the foot of a dialog, ending it
// through accept() and reject().
#pragma once

class QBoxLayout;
class QDialog;

namespace kv {

void AddOkCancelButtons(QDialog& dialog, QBoxLayout& layout);

} // namespace kv
