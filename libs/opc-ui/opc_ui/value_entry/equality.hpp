// Whether two values say the same thing. Exact equality is the value model's own `==` (a Float or
// Double by its bit pattern: a NaN equals the same NaN, 0.0 and -0.0 differ); this adds the
// comparison across numeric types that a write's read-back uses.
#pragma once

#include <opc_core/value.hpp>

namespace opc_ui::value_entry {

// Equal exactly, or both numbers of any of the ten numeric types with the same value: two integer
// kinds by their exact values (UInt64 and Int64 past 2^53 stay apart from their neighbours), any
// other pair as doubles (0.0 equals -0.0, a NaN equals nothing). Int32 5 and Double 5.0 are equal,
// Float 0.1 and Double 0.1 are not.
bool numerically_equal(const opc_core::Variant& a, const opc_core::Variant& b);

}  // namespace opc_ui::value_entry
