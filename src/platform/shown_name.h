// File names as the user reads them. A name is bytes: it may hold control
// characters, bytes that are no part of a UTF-8 character, characters that
// draw nothing ("pay" U+200B "roll.kvr" reads "payroll.kvr") or break the
// line, and characters that turn the direction of the text after them, so
// that "report" U+202E "fdp.kvr" would read "reportrvk.pdf". Every text that shows a name or a
// path (titles, boxes, dialogs, the status bar, menus) shows it through
// ShownName, which writes such characters as escapes; the file itself is
// always reached by its exact path, never by this text.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The name as it reads: UTF-8 text as it is; each byte that is no part of a
// UTF-8 character and each control character (below 0x20, and 0x7F) as
// \xHH, as a shell lists such names; as \uHHHH (\UHHHHHHHH beyond U+FFFF)
// each character that turns the direction of the text, draws nothing or
// breaks the line: the C1 controls (U+0080 to U+009F), the line and
// paragraph separators (U+2028, U+2029), the format characters (U+200B,
// U+FEFF, U+061C, U+202A to U+202E, U+2066 to U+2069...) and the other
// characters Unicode marks as ignorable (U+034F, fillers, variation
// selectors). Text shown so is shown so again unchanged.
std::string ShownName(std::string_view name);

// A whole message, which may hold a name that was put into it unshown (an
// error text from below): the characters that open or close a run of
// another direction (U+202A to U+202E, U+2066 to U+2069) as \uHHHH, all
// else as it is. The marks (U+061C, U+200E, U+200F) stay, since text of
// right-to-left languages carries them and they turn no run of letters
// around; line breaks stay, since messages have lines.
std::string WithDirectionRunsShown(std::string_view text);

} // namespace kv
