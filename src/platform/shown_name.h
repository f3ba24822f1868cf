// File names as the user reads them. A name is bytes: it may hold control
// characters, bytes that are no part of a UTF-8 character, and characters
// that turn the direction of the text after them, so that "report" U+202E
// "fdp.kvr" would read "reportrvk.pdf". Every text that shows a name or a
// path (titles, boxes, dialogs, the status bar, menus) shows it through
// ShownName, which writes such characters as escapes; the file itself is
// always reached by its exact path, never by this text.
#pragma once

#include <string>
#include <string_view>

namespace kv {

// The name as it reads: UTF-8 text as it is; each byte that is no part of a
// UTF-8 character and each control character (below 0x20, and 0x7F) as
// \xHH, as a shell lists such names; each character that turns the
// direction of the text (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
// to U+2069) as \uHHHH. Text shown so is shown so again unchanged.
std::string ShownName(std::string_view name);

// A whole message, which may hold a name that was put into it unshown (an
// error text from below): the characters that open or close a run of
// another direction (U+202A to U+202E, U+2066 to U+2069) as \uHHHH, all
// else as it is. The marks (U+061C, U+200E, U+200F) stay, since text of
// right-to-left languages carries them and they turn no run of letters
// around; line breaks stay, since messages have lines.
std::string WithDirectionRunsShown(std::string_view text);

} // namespace kv
