// Writing an RtfDocument as RTF: a header with the Windows-1252 code page,
// one font-table entry per face used (the default "Tahoma" when none is), a
// colour table of the colours used, then each paragraph as \pard with its
// alignment, its runs with the format changes between them, and \par.
// Characters outside printable ASCII are written as \'hh when Windows-1252
// has them and as \uN? otherwise. ReadRtf gives the same document back.
#pragma once

#include "core/rtf/rtf_document.h"

#include <string>

namespace kv {

std::string WriteRtf(const RtfDocument& document);

} // namespace kv
