// The Test Button of the wizard's appearance pages: the working copy drawn
// in a state (0 Up, 1 Over, 2 Down) into the sample rectangle of the page's
// frame, as the page's face drawing draws it. GUI thread only.
#pragma once

#include "dialogs/button/button_wizard_model.h"

#include <QImage>

namespace kv {

class SButton;

// A picture of the frame's size (background 0x00BBGGRR) with the sample
// drawn into it; the button's rectangle is restored afterwards.
QImage ButtonPreviewPicture(SButton& button, ButtonPage page, Size frame, int state, uint32_t background);

} // namespace kv
