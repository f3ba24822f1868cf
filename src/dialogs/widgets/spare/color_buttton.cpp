/*
 * Passes the parent on to QPushButton and adds nothing else.
 */
#include "dialogs/widgets/spare/color_buttton.h"

namespace kv {

CColorButtton::CColorButtton(QWidget* parent)
    : QPushButton(parent)
{
}

} // namespace kv
