// The result of decoding a pasted frame: an ordered list of named texts. The first row is always
// "result" and holds the verdict; the others follow in the order their bytes are read.
#pragma once

#include <halvex/demo/header_fields.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace halvex::demo::decode {

using Row = HeaderField;
using Rows = std::vector<Row>;

// Appends one row: the name is copied, the value taken.
void push_row(Rows& rows, std::string_view name, std::string value);

// A list holding only the verdict row.
Rows verdict_only(std::string verdict);

// Whether a verdict reports a failure. The rule reads the text alone: it holds "wrong" or "does not
// match", or it starts with "not", "truncated", "too short" or "unknown mode".
bool is_failure(std::string_view verdict);

}  // namespace halvex::demo::decode
