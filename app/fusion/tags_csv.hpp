// The tags CSV: a snapshot of the tags page's values for spreadsheets and reports, written once and
// never read back. UTF-8 without a byte-order mark, CR LF after every line, the header first.
#pragma once

#include "fusion/tags.hpp"

#include <span>
#include <string>
#include <string_view>

namespace halvex::fusion::tags {

inline constexpr std::string_view csv_header = "tag,connection,protocol,address,value,eu,quality,updated";

// The value column of one reading: booleans as 1 and 0, integers with every digit, floats as their
// shortest decimal without an exponent (NaN, inf, -inf, -0), text as it stands, bytes as spaced
// upper-case hex pairs. Empty without a value.
std::string csv_value_text(const TagReading& reading);

// The quality column: "offline", empty without a value, "stale" before the quality, else "good",
// "uncertain", "bad" or "idle".
std::string_view csv_quality_word(const TagReading& reading);

// The whole file. Text that came from outside (labels, names, addresses, units, text values) that a
// spreadsheet would run as a formula gets an apostrophe in front.
std::string tags_csv(std::span<const TagValueRow> rows);

}  // namespace halvex::fusion::tags
