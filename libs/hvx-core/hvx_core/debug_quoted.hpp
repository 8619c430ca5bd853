// The quoted form of a text in debug texts and logs, one for every store, engine and packet log.
#pragma once

#include <string>
#include <string_view>

namespace hvx_core {

// `text` in double quotes, never holding a raw line break or control character: '"' and '\'
// escaped, \n \r \t \0; a character that is a control or format character, white space other than
// the plain space, private-use, unassigned, a surrogate or a combining (grapheme-extending) mark as
// "\u{1f}" (lower-case hex); each byte that is not part of well-formed UTF-8 as "\xFF"; everything
// else as it stands.
std::string debug_quoted(std::string_view text);

}  // namespace hvx_core
