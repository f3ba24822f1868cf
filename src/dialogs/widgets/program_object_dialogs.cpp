#include "dialogs/widgets/program_object_dialogs.h"

#include "dialogs/widgets/text/text_field_dialog.h"
#include "dialogs/widgets/text/text_properties_dialog.h"

namespace kv {

bool ProgramObjectDialogs::RunTextDialog(TextDialogValues& values)
{
    return RunTextBoxDialog(m_parent, values);
}

bool ProgramObjectDialogs::RunNoteDialog(NoteDialogValues& values)
{
    return kv::RunNoteDialog(m_parent, values);
}

bool ProgramObjectDialogs::RunTextFieldDialog(TextFieldDialogValues& values)
{
    return kv::RunTextFieldDialog(m_parent, values);
}

} // namespace kv
