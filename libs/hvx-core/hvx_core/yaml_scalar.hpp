// Scalars of the YAML subset (hvx_core/yaml_reader.hpp) as files write and read them: the decimal
// number grammar the formats share, and the writer's rule for when a text may stand unquoted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hvx_core::yaml {

// The 64-bit float a text stands for: an optional sign, digits with an optional point and
// fraction, an optional exponent, or the words inf, infinity and nan in any case. No white space,
// no hexadecimal. A value too large for a double gives infinity, as the nearest value does.
std::optional<double> parse_float(std::string_view text);

// True when some YAML reader could take the text for a number: it parses as a float, or it starts
// with a digit and holds only hexadecimal digits and "+-.:_OoXx" (0x1F, 1_000, 12:30, 2024-01-31).
bool looks_like_number(std::string_view text);

// Appends `text` plain when it reads back as the same text, in block and in flow context (commas
// aside: a flow writer quotes those itself) and no YAML reader takes it for a number, a boolean or
// null; otherwise double-quoted with escapes.
void write_scalar(std::string& out, std::string_view text);

// Appends `text` double-quoted: \0 \t \n \r \" \\ by name, the other control characters, U+007F
// to U+009F, U+2028, U+2029 and U+FEFF as \uXXXX, everything else as it is.
void write_double_quoted(std::string& out, std::string_view text);

}  // namespace hvx_core::yaml
