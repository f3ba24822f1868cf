/*
 * Passes each shape dialog request of the ObjectDialogs interface on to the free function of the
 * same name, adding the stored parent widget.
 */
#include "dialogs/widgets/shapes/shape_object_dialogs.h"

#include "dialogs/widgets/shapes/shape_dialog.h"

namespace kv {

bool ShapeObjectDialogs::RunRectDialog(RectDialogValues& values)
{
    // The kv:: is needed: inside the class the plain name finds this one-argument member instead.
    return kv::RunRectDialog(m_parent, values);
}

bool ShapeObjectDialogs::RunLineDialog(LineDialogValues& values)
{
    return kv::RunLineDialog(m_parent, values);
}

bool ShapeObjectDialogs::RunEllipsDialog(EllipsDialogValues& values)
{
    return kv::RunEllipsDialog(m_parent, values);
}

bool ShapeObjectDialogs::RunLoadingBarDialog(LoadingBarDialogValues& values)
{
    return kv::RunLoadingBarDialog(m_parent, values);
}

} // namespace kv
