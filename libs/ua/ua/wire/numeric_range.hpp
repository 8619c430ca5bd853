// NumericRange (OPC 10000-4 §7.22): the IndexRange text of Read, Write and HistoryRead that picks
// a part of an array or of a string. Per dimension one index or "first:last" (first below last),
// dimensions separated by commas, no blanks.
#pragma once

#include <ua/wire/error.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ua::wire {

struct IndexBounds {
    std::uint32_t first = 0;
    std::uint32_t last = 0;  // equal to first for a single index
    friend bool operator==(const IndexBounds&, const IndexBounds&) = default;
};

struct NumericRange {
    std::vector<IndexBounds> dimensions;
    friend bool operator==(const NumericRange&, const NumericRange&) = default;
};

// Fails with Bad_IndexRangeInvalid and the text "`{text}` is not a valid IndexRange".
Outcome<NumericRange> parse_numeric_range(std::string_view text);
// The canonical text, as the IndexRange field carries it.
std::string to_text(const NumericRange& range);

// The part of `value` the range selects, as a server applies it to a Read: a one-dimensional
// array takes one dimension, a matrix one per dimension; a String or ByteString (or an array of
// them with one dimension more) is cut by characters or bytes. A range that starts past the end
// selects nothing (Bad_IndexRangeNoData); one that ends past it is cut at the end. A range whose
// dimensions do not fit the value fails with Bad_IndexRangeInvalid.
Outcome<opc_core::Value> apply_numeric_range(const opc_core::Value& value, const NumericRange& range);

}  // namespace ua::wire
