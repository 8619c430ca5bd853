// Display texts of tag readings, and the form of a reading the gateway check compares.
#pragma once

#include <halvex/tag_reading.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace halvex::display {

// "offline", "—" for no value yet; a reading by its value: true/false, integers with thousands
// commas ("-1,234,567"), floats as number texts ("1,234.5", "5.0"), text as it stands, bytes as
// upper-case hex pairs separated by blanks ("0A FF").
std::string value_text(const TagReading& reading);

}  // namespace halvex::display

namespace halvex::fusion {

// The reading the gateway check compares: none for no value yet; a reading unchanged; offline as an
// idle reading of an empty text whose detail is the offline message, taken at `now_ms`.
std::optional<Reading> comparable_reading(const TagReading& reading, std::int64_t now_ms);

}  // namespace halvex::fusion
