/*
 * Turns IndexRange text into bounds and back, and cuts a Value down to the part those bounds name.
 * Parsing goes from commas to colons to digits, and bounds stay inclusive until they meet a real
 * length and become a half-open span. A single string or byte string is cut directly, an array of
 * any rank by walking its flat value list. When the range has one dimension more than the array,
 * both steps run in turn: first elements are chosen, then each is cut.
 */
#include <ua/wire/numeric_range.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <optional>

namespace ua::wire {

using opc_core::Value;
using opc_core::Variant;
using opc_core::VariantArray;

namespace {

std::optional<std::uint32_t> parse_index(std::string_view digits) {
    // The digit check turns away signs, blanks and the empty text. Overflow is left to from_chars:
    // `4294967296` is one past the uint32 maximum, sets ec and gives none.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<IndexBounds> parse_bounds(std::string_view part) {
    const auto colon = part.find(':');
    if (colon == std::string_view::npos) {
        auto index = parse_index(part);
        if (!index) return std::nullopt;
        return IndexBounds{*index, *index};
    }
    // Both sides must be plain indexes, so `:4`, `4:` and `1:2:3` fail, the last because `2:3`
    // holds a non-digit. `4:4` fails too: a single index is spelled `4`, which is also what
    // to_text writes.
    auto first = parse_index(part.substr(0, colon));
    auto last = parse_index(part.substr(colon + 1));
    if (!first || !last || *first >= *last) return std::nullopt;
    return IndexBounds{*first, *last};
}

// The selected span of a sequence of `length` items: [begin, end), or none when it starts past
// the end.
std::optional<std::pair<std::size_t, std::size_t>> span_of(const IndexBounds& bounds, std::size_t length) {
    if (bounds.first >= length) return std::nullopt;
    // `last` is widened before 1 is added, so the sum is not done in 32 bits where size_t is
    // larger. Bounds 2:9 on length 5 give min(10, 5), the span [2, 5).
    return std::pair{std::size_t{bounds.first}, std::min<std::size_t>(std::size_t{bounds.last} + 1, length)};
}

Outcome<Variant> cut_scalar(const Variant& scalar, const IndexBounds& bounds) {
    auto no_data = [] { return failure(status::Bad_IndexRangeNoData, "the IndexRange selects no data"); };
    if (const auto* text = std::get_if<opc_core::NullableString>(&scalar)) {
        if (!*text) return no_data();
        auto span = span_of(bounds, (*text)->size());
        if (!span) return no_data();
        return Variant{opc_core::NullableString{(*text)->substr(span->first, span->second - span->first)}};
    }
    if (const auto* bytes = std::get_if<opc_core::NullableByteString>(&scalar)) {
        if (!*bytes) return no_data();
        auto span = span_of(bounds, (*bytes)->size());
        if (!span) return no_data();
        return Variant{opc_core::NullableByteString{opc_core::ByteString(
            (*bytes)->begin() + static_cast<std::ptrdiff_t>(span->first),
            (*bytes)->begin() + static_cast<std::ptrdiff_t>(span->second))}};
    }
    return failure(status::Bad_IndexRangeInvalid, "an IndexRange applies to a String or ByteString scalar only");
}

// Row-major selection of a matrix: the last dimension varies fastest.
Outcome<VariantArray> cut_matrix(const VariantArray& array, const std::vector<std::int32_t>& dims,
                                 const std::vector<IndexBounds>& ranges) {
    // The caller has checked that `values` is not null and passes one range per dimension.
    const auto& values = *array.values;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<std::int32_t> out_dims;
    for (std::size_t d = 0; d < dims.size(); ++d) {
        // A negative dimension counts as 0, and a dimension of 0 yields no span. Past this loop
        // each span holds at least one index, which the selection loop relies on when it takes a
        // value before testing for the end.
        auto span = span_of(ranges[d], static_cast<std::size_t>(std::max(dims[d], 0)));
        if (!span) return failure(status::Bad_IndexRangeNoData, "the IndexRange selects no data");
        spans.push_back(*span);
        out_dims.push_back(static_cast<std::int32_t>(span->second - span->first));
    }
    std::vector<Variant> selected;
    std::vector<std::size_t> at(dims.size());
    for (std::size_t d = 0; d < dims.size(); ++d) at[d] = spans[d].first;
    for (;;) {
        std::size_t offset = 0;
        // With dims {2, 3} and the range `0:1,1`, `at` runs through {0,1} and {1,1}: offsets 0*3+1
        // = 1 and 1*3+1 = 4. The result has dimensions {2, 1}.
        for (std::size_t d = 0; d < dims.size(); ++d) offset = offset * static_cast<std::size_t>(dims[d]) + at[d];
        if (offset >= values.size()) return failure(status::Bad_IndexRangeNoData, "the array is shorter than its dimensions");
        selected.push_back(values[offset]);
        std::size_t d = dims.size();
        // Counts like an odometer: the last index goes up first, and one that reaches its end
        // returns to its start and carries to the left. A carry out of dimension 0 means the
        // selection is complete.
        while (d > 0) {
            --d;
            if (++at[d] < spans[d].second) break;
            at[d] = spans[d].first;
            if (d == 0) {
                VariantArray out{array.element_type, std::move(selected), std::nullopt};
                if (dims.size() > 1) out.dimensions = std::move(out_dims);
                return out;
            }
        }
    }
}

}  // namespace

Outcome<NumericRange> parse_numeric_range(std::string_view text) {
    NumericRange range;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        // An empty text or a trailing comma, as in `1,`, leaves an empty part that parse_bounds
        // refuses, so a returned range has at least one dimension.
        auto bounds = parse_bounds(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (!bounds) return failure(status::Bad_IndexRangeInvalid, fmt::format("`{}` is not a valid IndexRange", text));
        range.dimensions.push_back(*bounds);
        if (comma == std::string_view::npos) return range;
        start = comma + 1;
    }
}

std::string to_text(const NumericRange& range) {
    std::string text;
    for (const auto& bounds : range.dimensions) {
        if (!text.empty()) text += ',';
        text += bounds.first == bounds.last ? fmt::format("{}", bounds.first)
                                            : fmt::format("{}:{}", bounds.first, bounds.last);
    }
    return text;
}

Outcome<Value> apply_numeric_range(const Value& value, const NumericRange& range) {
    const auto& ranges = range.dimensions;
    if (ranges.empty()) return failure(status::Bad_IndexRangeInvalid, "an IndexRange needs at least one dimension");
    if (const auto* scalar = value.scalar()) {
        if (ranges.size() != 1) return failure(status::Bad_IndexRangeInvalid, "a scalar takes one dimension");
        auto cut = cut_scalar(*scalar, ranges[0]);
        if (!cut) return std::unexpected(cut.error());
        return Value{std::move(*cut)};
    }
    const auto* array = value.array();
    if (!array) return failure(status::Bad_IndexRangeNoData, "a null value holds no data");
    if (!array->values) return failure(status::Bad_IndexRangeNoData, "a null array holds no data");
    // A missing or one-entry dimension list is replaced by the real element count, so a flat array
    // passes through cut_matrix as a matrix of one dimension.
    const std::vector<std::int32_t> dims =
        array->dimensions && array->dimensions->size() > 1
            ? *array->dimensions
            : std::vector<std::int32_t>{static_cast<std::int32_t>(array->values->size())};
    // `0:1,2:3` on a flat string array takes the first two strings, then positions 2 to 3 of each.
    const bool cuts_elements = ranges.size() == dims.size() + 1;
    if (ranges.size() != dims.size() && !cuts_elements)
        return failure(status::Bad_IndexRangeInvalid,
                       fmt::format("the IndexRange has {} dimensions, the array {}", ranges.size(), dims.size()));
    const std::vector<IndexBounds> outer(ranges.begin(), ranges.begin() + static_cast<std::ptrdiff_t>(dims.size()));
    auto selected = cut_matrix(*array, dims, outer);
    if (!selected) return std::unexpected(selected.error());
    if (cuts_elements) {
        for (auto& element : *selected->values) {
            auto cut = cut_scalar(element, ranges.back());
            if (!cut) return std::unexpected(cut.error());
            element = std::move(*cut);
        }
    }
    return Value{std::move(*selected)};
}

}  // namespace ua::wire
