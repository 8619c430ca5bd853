// What a typed write would send, worked out before anything is sent: the value, the IndexRange that
// goes with it, its OPC UA binary encoding, a type label, and either an error that blocks the write
// or a warning that does not. The write editor runs it every frame; the result travels with the
// write to the dialog and to the operation pass. Pure.
//
// Whether the value read back after a write says the same as the one written: exact equality is
// the value model's own `==` (a Float or Double by its bit pattern: a NaN equals the same NaN, 0.0
// and -0.0 differ); this adds the comparison across numeric types that a write's read-back uses.
#pragma once

#include <opc_ui/value_entry/entry.hpp>

#include <opc_core/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace opc_ui::value_entry {

// A node's EURange property, as the OPC UA Range structure holds it.
struct EngineeringRange {
    double low = 0;
    double high = 0;
    friend bool operator==(const EngineeringRange&, const EngineeringRange&) = default;
};

struct WriteInput {
    opc_core::BuiltinType kind = opc_core::BuiltinType::Double;
    bool array = false;  // a one-dimensional array of the kind
    std::string_view value_text;
    std::string_view index_range_text;  // read for an array only
    std::optional<EngineeringRange> eu_range;
    std::string_view unit;  // may be empty
};

struct PreparedWrite {
    std::vector<std::uint8_t> bytes;  // the whole Variant; empty when there is an error
    // "Int32"; for an array "Double[3]", or "Double[]" when the text or the IndexRange is refused.
    std::string type_label;
    std::optional<std::string> error;    // the write cannot be made
    std::optional<std::string> warning;  // shown, but the write stays possible
    std::optional<std::string> index_range;  // n or n:m per dimension without blanks, when not empty
    std::optional<opc_core::Value> value;    // none when there is an error
    friend bool operator==(const PreparedWrite&, const PreparedWrite&) = default;
};

// "n" gives (n, n), "n:m" gives (n, m) when n < m; each number a run of decimal digits that fits
// 64 bits, blanks allowed around the piece and around either side of the ":". Anything else: none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> parse_range_part(std::string_view piece);

// The first error met wins: the value text, then the IndexRange, then the encoding and its read back
// under the decoder's limits. A numeric value outside the EURange only warns.
PreparedWrite prepare_write(const WriteInput& input);

// The read-back's comparison.

// Equal exactly, or both numbers of any of the ten numeric types with the same value: two integer
// kinds by their exact values (UInt64 and Int64 past 2^53 stay apart from their neighbours), any
// other pair as doubles (0.0 equals -0.0, a NaN equals nothing). Int32 5 and Double 5.0 are equal,
// Float 0.1 and Double 0.1 are not.
bool numerically_equal(const opc_core::Variant& a, const opc_core::Variant& b);

}  // namespace opc_ui::value_entry
