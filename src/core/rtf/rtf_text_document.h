// Rich text between our RTF model and Qt's text documents: the note editor
// edits a QTextDocument, the note picture is laid out with one.
//
// Sizes: in point mode (the editor) a run's size is set as points, half the
// RTF half-points; in pixel mode (pictures) as pixels at a fixed 96 dpi, so
// the layout does not depend on the screen. Faces fall back to DejaVu Sans
// when the system lacks them (so "Tahoma" text may lay out a few pixels apart
// from files made on other systems). The automatic colour is black.
// GUI thread, or any thread with its own documents.
#pragma once

#include "core/rtf/rtf_document.h"

class QTextDocument;

namespace kv {

enum class RtfSizeUnit { Points, Pixels96 };

// Replaces the document's content.
void FillTextDocument(QTextDocument& document, const RtfDocument& rich, RtfSizeUnit unit);
// The document's text and formats in the model (sizes read as points).
RtfDocument RtfFromTextDocument(const QTextDocument& document);

} // namespace kv
