// Small pieces the text dialogs share: colour and font conversions between
// the objects' values and Qt's, our pictures of the three alignments, and
// the modal run that hands the edited values back.
#pragma once

#include "platform/logfont.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QIcon>

#include <cstdint>
#include <functional>

namespace kv {

// 0x00BBGGRR to a Qt colour and back (no alpha).
QColor qColourOf(uint32_t bgr);
uint32_t bgrOf(const QColor& c);
// A LogFont as a Qt font at its pixel height, and a Qt font back into the
// LogFont base (height, weight, italic, underline, strike-out and face set).
QFont qFontOf(const LogFont& lf);
LogFont logFontOf(const QFont& font, const LogFont& base);
// Four lines aligned left (0), centred (1) or right (2), 20 by 20 pixels.
QIcon alignPicture(int align);

// Shows `dialog` modally; on OK, `values` takes what `read` (a member of the
// dialog) returns. False when the dialog was cancelled; `values` then stays.
template <class Dialog, class Values, class Read>
bool ExecForValues(Dialog& dialog, Values& values, Read read)
{
    if (dialog.exec() != QDialog::Accepted)
        return false;
    values = std::invoke(read, dialog);
    return true;
}

} // namespace kv
