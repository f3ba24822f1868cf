// Reading RTF bytes (from project files, the clipboard or the note editor)
// into an RtfDocument.
//
// Understood: the font and colour tables, \f, \fs, \b, \i, \ul/\ulnone,
// \strike, \sub/\super/\nosupersub, \cf, \plain, \pard, \ql/\qc/\qr/\qj,
// \par, \line, \tab, \'hh through the document's code page (\ansicpg, or the
// font's \fcharset), \uN with \ucN skipping, the symbols \\ \{ \} \~, and
// nested groups. Skipped with everything inside them: {\*...} destinations,
// pictures, objects, headers and footers, field instructions (the field's
// result text is kept), style sheets and the other known destinations.
// Other control words are ignored.
//
// The bytes are untrusted: numbers are clamped, groups deeper than 100 and
// tables beyond 1000 entries are refused, and reading stops where the
// outermost group closes. Never reads outside the given bytes.
#pragma once

#include "core/rtf/rtf_document.h"

#include <cstdint>
#include <span>
#include <string>

namespace kv {

struct RtfReadResult {
    RtfDocument document;
    // False when the bytes are not RTF or are damaged; error then says what
    // was wrong, and document holds what could be read before it.
    bool ok = true;
    std::string error;
};

RtfReadResult ReadRtf(std::span<const uint8_t> bytes);
RtfReadResult ReadRtf(std::string_view text);

} // namespace kv
