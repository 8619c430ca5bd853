// JSON for files people edit and programs exchange: stricter than nlohmann's defaults. A key given
// twice in one object, a byte order mark, invalid UTF-8 and anything but white space after the value
// are refused, and the document order of keys is kept.
#pragma once

#include <hvx_core/result.hpp>

#include <nlohmann/json.hpp>
#include <string_view>

namespace hvx_core::json {

// The parsed document, or a sentence saying what is wrong ("duplicate field `dark`").
Result<nlohmann::ordered_json> parse_strict(std::string_view text);

}  // namespace hvx_core::json
