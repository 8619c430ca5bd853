// The quoted form of a text in debug texts and logs, one for every store, engine and packet log.
#pragma once

#include <string>
#include <string_view>

namespace hvx_core {

// `text` in double quotes: '"' and '\' escaped, \n \r \t \0, other control characters as
// "\u{1f}" (lower-case hex), everything else as it stands.
std::string debug_quoted(std::string_view text);

}  // namespace hvx_core
