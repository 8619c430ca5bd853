// Full Unicode case mapping of UTF-8 text, with the root locale's rules, so that a search or a
// comparison behaves the same whatever language the desktop is set to. The one place the program
// maps case through ICU; hvx_core/ascii.hpp folds only A to Z, for keywords.
#pragma once

#include <string>
#include <string_view>

namespace hvx_core {

// Full lower-casing ("ÀB" gives "àb"; "İ" gives "i̇"). Text that is not well-formed UTF-8, or that
// the case mapper refuses, comes back unchanged.
std::string to_lower(std::string_view text);

// Full upper-casing ("àb" gives "ÀB"; "ß" gives "SS", so a text may grow). Text that is not
// well-formed UTF-8, or that the case mapper refuses, comes back unchanged.
std::string to_upper(std::string_view text);

}  // namespace hvx_core
