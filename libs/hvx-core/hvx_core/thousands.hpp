// Thousands grouping for the numbers the program shows: a comma before every group of three digits
// counted from the right, the same in every view ("1048576" -> "1,048,576").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hvx_core::thousands {

// `digits` (decimal digits alone, without sign or point) with the commas put in: "1000" -> "1,000".
std::string grouped_digits(std::string_view digits);

// `n` in decimal, grouped: 1000 -> "1,000".
std::string grouped(std::uint64_t n);

// `n` in decimal, grouped, with "-" before a negative one: -1000 -> "-1,000", the smallest int64 too.
std::string grouped_signed(std::int64_t n);

}  // namespace hvx_core::thousands
