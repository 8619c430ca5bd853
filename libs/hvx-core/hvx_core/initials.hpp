// Initials of a display name, for the avatars and badges of connections.
//
// A name's words are its runs of alphanumeric characters (ASCII letters and digits, and any character
// Unicode counts as alphabetic or numeric); everything else separates words. Upper-casing is full
// Unicode upper-casing, so one character may become two ("ß" gives "SS").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hvx_core::initials {

// "?" without words; the first two characters of a single word; else the first characters of the
// first and the second word. Upper-cased.
std::string initials(std::string_view name);

// Alternative initials, best first: the initials, then the first two characters of the first word,
// then those of the second word, each only when it upper-cases to exactly two characters and is new.
std::vector<std::string> candidates(std::string_view name);

}  // namespace hvx_core::initials
