// JSON string literals for the program's own writers, byte for byte the same wherever a file is
// written by hand rather than through nlohmann's dump (to keep a fixed, diff-friendly layout).
#pragma once

#include <string>
#include <string_view>

namespace hvx_core::json {

// `text` as a JSON string with its quotes (RFC 8259 §7): '"' and '\' escaped, \b \f \n \r \t,
// "\u00xx" in lower-case hex for the other control characters, everything else as it stands. A
// byte that begins no well-formed UTF-8 sequence becomes U+FFFD, one for each such byte, so the
// file stays readable by a strict reader.
std::string quoted(std::string_view text);

}  // namespace hvx_core::json
