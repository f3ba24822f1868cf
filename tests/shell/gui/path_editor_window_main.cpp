// The vector path editor's dialog on its own, for the GUI test that draws
// with it: no menu, toolbar or key of the program opens it, so the test
// starts it the way the program's command does. Ends when the dialog closes.
#include "dialogs/widgets/path_editor/canvas_dlg.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    kv::RunPathEditor(nullptr);
    return 0;
}
